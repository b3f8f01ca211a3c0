#include "platform/IniText.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The bytes written so far, in a buffer that grows ahead of them: each piece asks for room for
// as many bytes as it may take, writes them, and says where it ended.
class Output {
public:
    explicit Output(qsizetype expected) { m_bytes.resize(expected); }

    char* room(qsizetype most)
    {
        if (m_used + most > m_bytes.size())
            m_bytes.resize(std::max(m_used + most, 2 * m_bytes.size()));
        return m_bytes.data() + m_used;
    }
    void wrote(const char* end) { m_used = end - m_bytes.constData(); }
    void put(const char* text)
    {
        char* at = room(qsizetype(std::char_traits<char>::length(text)));
        while (*text)
            *at++ = *text++;
        wrote(at);
    }

    QByteArray take()
    {
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

// The most bytes one character takes in a name or a text ("%UXXXX", "\xHHHH").
constexpr qsizetype kMostPerCharacter = 6;

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

char* putHex(char* at, char16_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        *at++ = kHexDigits[(value >> shift) & 0xF];
    return at;
}

char* putUtf8(char* at, char32_t code)
{
    if (code < 0x80) {
        *at++ = char(code);
    } else if (code < 0x800) {
        *at++ = char(0xC0 | (code >> 6));
        *at++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *at++ = char(0xE0 | (code >> 12));
        *at++ = char(0x80 | ((code >> 6) & 0x3F));
        *at++ = char(0x80 | (code & 0x3F));
    } else {
        *at++ = char(0xF0 | (code >> 18));
        *at++ = char(0x80 | ((code >> 12) & 0x3F));
        *at++ = char(0x80 | ((code >> 6) & 0x3F));
        *at++ = char(0x80 | (code & 0x3F));
    }
    return at;
}

// A name part as the reader unescapes it: letters, digits, "_", "-" and "." as they are, "/"
// as "\", any other character as "%" and its code in two hexadecimal digits, or "%U" and four.
void putName(Output& out, QStringView name)
{
    char* at = out.room(kMostPerCharacter * name.size());
    for (const QChar character : name) {
        const char16_t c = character.unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'
            || c == u'.') {
            *at++ = char(c);
        } else if (c == u'/') {
            *at++ = '\\';
        } else if (c <= 0xFF) {
            *at++ = '%';
            at = putHex(at, c, 2);
        } else {
            *at++ = '%';
            *at++ = 'U';
            at = putHex(at, c, 4);
        }
    }
    out.wrote(at);
}

// A text between quotes, where the reader takes no character as a separator or a comment. A
// text that starts with "@" gets another, which the reader drops. Quotes and backslashes are
// escaped; control characters and unpaired surrogates go as hexadecimal escapes, and a
// hexadecimal digit right after such an escape as one too (it would continue it); the rest is
// UTF-8.
void putText(Output& out, QStringView text)
{
    char* at = out.room(kMostPerCharacter * text.size() + 3);
    *at++ = '"';
    if (text.startsWith(u'@'))
        *at++ = '@';
    bool afterHexEscape = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool escapeHexDigit = afterHexEscape;
        afterHexEscape = false;
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\' && !(escapeHexDigit && isHexDigit(c))) {
            *at++ = char(c);
            continue;
        }
        switch (c) {
        case u'"':
        case u'\\':
            *at++ = '\\';
            *at++ = char(c);
            continue;
        case u'\n':
            *at++ = '\\';
            *at++ = 'n';
            continue;
        case u'\r':
            *at++ = '\\';
            *at++ = 'r';
            continue;
        case u'\t':
            *at++ = '\\';
            *at++ = 't';
            continue;
        default:
            break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            at = putUtf8(at, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (c < 0x20 || QChar::isSurrogate(c) || escapeHexDigit) {
            *at++ = '\\';
            *at++ = 'x';
            at = putHex(at, c, c <= 0xFF ? 2 : 4);
            afterHexEscape = true;
        } else {
            at = putUtf8(at, c);
        }
    }
    *at++ = '"';
    out.wrote(at);
}

} // namespace

QByteArray iniText(const QMap<QString, QString>& entries)
{
    qsizetype expected = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        expected += it.key().size() + it.value().size() + 8;
    Output out(expected + expected / 8);

    // Names in order keep each section's entries together: those in no section under the
    // reader's "[General]", each other section under its own name ("%" before one the reader
    // would take for "General").
    bool first = true;
    QStringView section;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QStringView name = it.key();
        const qsizetype slash = name.indexOf(u'/');
        const QStringView itsSection = slash < 0 ? QStringView() : name.first(slash);
        if (first || itsSection != section) {
            out.put(first ? "[" : "\n[");
            if (itsSection.isEmpty())
                out.put("General");
            else if (itsSection.compare(u"General", Qt::CaseInsensitive) == 0)
                out.put("%");
            putName(out, itsSection);
            out.put("]\n");
            section = itsSection;
            first = false;
        }
        putName(out, slash < 0 ? name : name.sliced(slash + 1));
        out.put("=");
        putText(out, it.value());
        out.put("\n");
    }
    return out.take();
}

} // namespace platform
