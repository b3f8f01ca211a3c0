#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace kelvane::server {

// One element found in a reply: views into the reply text, which must outlive it.
struct ReplyElement {
    QStringView name;    // as written, prefix included ("m:LogonResponse")
    QStringView markup;  // from the start tag to the end tag, as the reply has it
    QStringView content; // between the tags; empty for an empty-element tag
};

namespace replyelements {

// What a walk over the elements of a text is told, in document order.
class ElementVisitor {
public:
    virtual ~ElementVisitor() = default;
    // A start tag or an empty-element tag, `depth` elements deep (0: directly in the text).
    virtual void opened(QStringView /*name*/, int /*depth*/) {}
    // The element is whole (its end tag read, or an empty-element tag); false ends the walk.
    virtual bool closed(const ReplyElement& element, int depth) = 0;
};

// Told of the characters a reader looks at, as it looks at them: given to a reader, it lets
// the reader's caller hold the work of reading to the size of what is read.
class ReadObserver {
public:
    virtual ~ReadObserver() = default;
    virtual void looked(qsizetype characters) = 0;
};

// Reads the elements of a server reply. Element names are matched literally, prefix
// included, and end tags are matched by nesting. Entity references are not checked, so a
// knowledge-base document carried in a reply, with its own "&quote;", passes through as it
// stands. Text that is not well formed where it is read yields no element.
class Reader {
public:
    explicit Reader(ReadObserver* observer = nullptr) : m_observer(observer) {}

    // Reads the elements of `text` in one pass, however deep they nest, telling the visitor of
    // each. False when the text is not well formed up to where the walk ended: markup that does
    // not end or has no name, an end tag that closes no open element, or an element left open.
    bool walk(QStringView text, ElementVisitor& visitor) const;

    // The elements directly inside `content`, in order; none when that level is not well formed.
    QList<ReplyElement> children(QStringView content) const;

    // The first element named `name` directly inside `content`.
    std::optional<ReplyElement> child(QStringView content, QStringView name) const;

    // The element reached from the top level of `text` by the names of `path`, separated by "/".
    std::optional<ReplyElement> select(QStringView text, QStringView path) const;

    // The element each of `paths` reaches, as select() finds it, all of them found in one pass
    // over `text`.
    std::vector<std::optional<ReplyElement>> selectEach(QStringView text, const std::vector<QStringView>& paths) const;

    // The text of an element: its content with the character and entity references undone once
    // (the five predefined entities and numeric references; any other reference stays as it is).
    QString text(const ReplyElement& element) const;

    // The same without the white space (blanks, tabs, line breaks) before and after the content.
    QString trimmedText(const ReplyElement& element) const;

    // The same for a piece of text.
    QString unescapeOnce(QStringView text) const;

private:
    struct Tag;

    std::optional<Tag> readTag(QStringView text, qsizetype begin) const;
    std::optional<Tag> otherUpTo(QStringView text, qsizetype begin, qsizetype from, QStringView terminator) const;
    std::optional<Tag> documentType(QStringView text, qsizetype begin) const;
    template <class What>
    qsizetype find(QStringView text, What what, qsizetype from) const;
    void looked(qsizetype characters) const
    {
        if (m_observer)
            m_observer->looked(characters);
    }

    ReadObserver* m_observer;
};

} // namespace replyelements
} // namespace kelvane::server
