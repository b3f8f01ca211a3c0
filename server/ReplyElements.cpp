#include "server/ReplyElements.h"

namespace kelvane::server::replyelements {

// One piece of markup: a start tag, an end tag, an empty-element tag, or anything else
// (comment, character data section, processing instruction, document type).
struct Reader::Tag {
    enum Kind { Start, End, Empty, Other } kind = Other;
    QStringView name;
    qsizetype begin = 0; // the "<"
    qsizetype end = 0;   // just past the ">"
};

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The elements directly inside a text, one at a time, until `visit` returns false.
template <class Visit>
class ChildVisitor : public ElementVisitor {
public:
    explicit ChildVisitor(Visit& visit) : m_visit(visit) {}
    bool closed(const ReplyElement& element, int depth) override { return depth > 0 || m_visit(element); }

private:
    Visit& m_visit;
};

// Calls `visit(element)` for each element directly inside `content` until it returns false.
// False when the level is not well formed up to where the walk stopped.
template <class Visit>
bool forEachChild(const Reader& reader, QStringView content, Visit&& visit)
{
    ChildVisitor<Visit> children(visit);
    return reader.walk(content, children);
}

// Finds the elements that paths of names reach, as a walk tells of them. The paths are kept
// as a tree of steps, the steps that share a beginning shared: step 0 is the text itself, each
// other step an element name below its parent step. The first element of a step's name
// directly inside the element found for its parent step is taken for it, as select() takes it.
class PathsVisitor : public ElementVisitor {
public:
    static constexpr std::size_t kNone = std::size_t(-1);

    explicit PathsVisitor(const std::vector<QStringView>& paths) : m_steps(1)
    {
        for (const QStringView path : paths) {
            std::size_t at = 0;
            for (const QStringView name : path.tokenize(u'/'))
                at = stepBelow(at, name);
            m_ends.push_back(at);
        }
    }

    void opened(QStringView name, int depth) override
    {
        const std::size_t parent = depth == 0 ? 0 : m_open.back();
        std::size_t taken = kNone;
        if (parent != kNone) {
            for (const std::size_t step : m_steps[parent].below) {
                if (!m_steps[step].taken && m_steps[step].name == name) {
                    m_steps[step].taken = true;
                    taken = step;
                    break;
                }
            }
        }
        m_open.push_back(taken);
    }

    bool closed(const ReplyElement& element, int /*depth*/) override
    {
        if (const std::size_t step = m_open.back(); step != kNone)
            m_steps[step].found = element;
        m_open.pop_back();
        return true;
    }

    std::vector<std::optional<ReplyElement>> found() const
    {
        std::vector<std::optional<ReplyElement>> elements;
        elements.reserve(m_ends.size());
        for (const std::size_t end : m_ends)
            elements.push_back(m_steps[end].found);
        return elements;
    }

private:
    struct Step {
        QStringView name;
        std::vector<std::size_t> below;
        bool taken = false; // an element was taken for it
        std::optional<ReplyElement> found;
    };

    std::size_t stepBelow(std::size_t parent, QStringView name)
    {
        for (const std::size_t step : m_steps[parent].below) {
            if (m_steps[step].name == name)
                return step;
        }
        m_steps.push_back(Step {name, {}, false, std::nullopt});
        m_steps[parent].below.push_back(m_steps.size() - 1);
        return m_steps.size() - 1;
    }

    std::vector<Step> m_steps;
    std::vector<std::size_t> m_ends;  // the step each path ends at
    std::vector<std::size_t> m_open;  // the step of each open element (kNone: none)
};

// The character a reference names ("lt", "#60", "#x3C"); none for any other name.
std::optional<char32_t> referencedCharacter(QStringView name)
{
    if (name == u"lt")
        return U'<';
    if (name == u"gt")
        return U'>';
    if (name == u"amp")
        return U'&';
    if (name == u"quot")
        return U'"';
    if (name == u"apos")
        return U'\'';
    if (!name.startsWith(u'#') || name.size() < 2)
        return std::nullopt;
    const bool hex = name[1] == u'x' || name[1] == u'X';
    bool ok = false;
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return char32_t(code);
}

} // namespace

// The first `what` in `text` at or after `from` (-1 when none), counted as looked at.
template <class What>
qsizetype Reader::find(QStringView text, What what, qsizetype from) const
{
    const qsizetype at = text.indexOf(what, from);
    looked((at < 0 ? text.size() : at + 1) - from);
    return at;
}

// The piece of markup that ends at the first `terminator` after `from`.
std::optional<Reader::Tag> Reader::otherUpTo(QStringView text, qsizetype begin, qsizetype from, QStringView terminator) const
{
    const qsizetype at = find(text, terminator, from);
    if (at < 0)
        return std::nullopt;
    return Tag {Tag::Other, {}, begin, at + terminator.size()};
}

// A document type declaration ends at the first ">" outside its internal subset.
std::optional<Reader::Tag> Reader::documentType(QStringView text, qsizetype begin) const
{
    bool inSubset = false;
    for (qsizetype i = begin + 2; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'[')
            inSubset = true;
        else if (c == u']')
            inSubset = false;
        else if (c == u'>' && !inSubset) {
            looked(i + 1 - begin);
            return Tag {Tag::Other, {}, begin, i + 1};
        }
    }
    looked(text.size() - begin);
    return std::nullopt;
}

// The markup that starts at `begin` (a "<"); none when it does not end or has no name.
std::optional<Reader::Tag> Reader::readTag(QStringView text, qsizetype begin) const
{
    const qsizetype size = text.size();
    const QChar second = begin + 1 < size ? text[begin + 1] : QChar();
    if (second == u'!' || second == u'?') {
        const QStringView rest = text.sliced(begin);
        if (rest.startsWith(u"<!--"))
            return otherUpTo(text, begin, begin + 4, u"-->");
        if (rest.startsWith(u"<![CDATA["))
            return otherUpTo(text, begin, begin + 9, u"]]>");
        if (second == u'?')
            return otherUpTo(text, begin, begin + 2, u"?>");
        return documentType(text, begin);
    }

    const bool closing = second == u'/';
    qsizetype i = begin + (closing ? 2 : 1);
    const qsizetype nameStart = i;
    while (i < size) {
        const QChar c = text[i];
        if (isBlank(c) || c == u'>' || c == u'/' || c == u'<')
            break;
        ++i;
    }
    if (i == nameStart)
        return std::nullopt;
    const QStringView name = text.sliced(nameStart, i - nameStart);

    QChar quote;
    for (; i < size; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'>') {
            break;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'<') {
            looked(i - begin);
            return std::nullopt;
        }
    }
    looked(std::min(i + 1, size) - begin);
    if (i >= size)
        return std::nullopt;
    const Tag::Kind kind = closing ? Tag::End : (text[i - 1] == u'/' ? Tag::Empty : Tag::Start);
    return Tag {kind, name, begin, i + 1};
}

bool Reader::walk(QStringView text, ElementVisitor& visitor) const
{
    struct Open {
        QStringView name;
        qsizetype begin;        // of the start tag
        qsizetype contentBegin; // just past it
    };
    std::vector<Open> open;
    qsizetype at = 0;
    while ((at = find(text, u'<', at)) >= 0) {
        const std::optional<Tag> tag = readTag(text, at);
        if (!tag)
            return false;
        at = tag->end;
        const int depth = int(open.size());
        switch (tag->kind) {
        case Tag::Other:
            break;
        case Tag::Start:
            visitor.opened(tag->name, depth);
            open.push_back({tag->name, tag->begin, tag->end});
            break;
        case Tag::Empty:
            visitor.opened(tag->name, depth);
            if (!visitor.closed({tag->name, text.sliced(tag->begin, tag->end - tag->begin), {}}, depth))
                return true;
            break;
        case Tag::End: {
            if (open.empty() || open.back().name != tag->name)
                return false;
            const Open element = open.back();
            open.pop_back();
            const ReplyElement closed {element.name, text.sliced(element.begin, tag->end - element.begin),
                                       text.sliced(element.contentBegin, tag->begin - element.contentBegin)};
            if (!visitor.closed(closed, depth - 1))
                return true;
            break;
        }
        }
    }
    return open.empty();
}

QList<ReplyElement> Reader::children(QStringView content) const
{
    QList<ReplyElement> found;
    if (!forEachChild(*this, content, [&](const ReplyElement& element) {
            found.append(element);
            return true;
        }))
        return {};
    return found;
}

std::optional<ReplyElement> Reader::child(QStringView content, QStringView name) const
{
    std::optional<ReplyElement> found;
    forEachChild(*this, content, [&](const ReplyElement& element) {
        if (element.name != name)
            return true;
        found = element;
        return false;
    });
    return found;
}

std::optional<ReplyElement> Reader::select(QStringView text, QStringView path) const
{
    std::optional<ReplyElement> current;
    QStringView level = text;
    for (const QStringView name : path.tokenize(u'/')) {
        current = child(level, name);
        if (!current)
            return std::nullopt;
        level = current->content;
    }
    return current;
}

std::vector<std::optional<ReplyElement>> Reader::selectEach(QStringView text, const std::vector<QStringView>& paths) const
{
    PathsVisitor visitor(paths);
    walk(text, visitor);
    return visitor.found();
}

QString Reader::text(const ReplyElement& element) const { return unescapeOnce(element.content); }

QString Reader::trimmedText(const ReplyElement& element) const
{
    QStringView content = element.content;
    while (!content.isEmpty() && isBlank(content.front()))
        content = content.sliced(1);
    while (!content.isEmpty() && isBlank(content.back()))
        content.chop(1);
    return unescapeOnce(content);
}

QString Reader::unescapeOnce(QStringView text) const
{
    constexpr qsizetype kLongestReference = 10; // "&#x10FFFF;"
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    qsizetype amp;
    while ((amp = find(text, u'&', from)) >= 0) {
        result.append(text.sliced(from, amp - from));
        // The reference's end: a ";" no further than the longest reference would reach, and
        // before the next "&".
        const qsizetype reach = std::min(text.size(), amp + kLongestReference + 1);
        qsizetype semicolon = amp + 1;
        while (semicolon < reach && text[semicolon] != u';' && text[semicolon] != u'&')
            ++semicolon;
        looked(semicolon - amp);
        std::optional<char32_t> character;
        if (semicolon < reach && text[semicolon] == u';' && semicolon > amp + 1)
            character = referencedCharacter(text.sliced(amp + 1, semicolon - amp - 1));
        if (character) {
            result.append(QString::fromUcs4(&*character, 1));
            from = semicolon + 1;
        } else {
            result.append(u'&');
            from = amp + 1;
        }
    }
    result.append(text.sliced(from));
    return result;
}

} // namespace kelvane::server::replyelements
