#include "platform/IniText.h"

namespace platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// A character that goes into a text as its one byte.
bool isPlain(char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; }

void appendHex(QByteArray& out, char16_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xF];
}

// A name part as the reader unescapes it: letters, digits, "_", "-" and "." as they are, "/"
// as "\", any other character as "%" and its code in two hexadecimal digits, or "%U" and four.
void appendName(QByteArray& out, QStringView name)
{
    for (const QChar character : name) {
        const char16_t c = character.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
                   || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            appendHex(out, c, 2);
        } else {
            out += "%U";
            appendHex(out, c, 4);
        }
    }
}

void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// A text between quotes, where the reader takes no character as a separator or a comment. A
// text that starts with "@" gets another, which the reader drops. Quotes and backslashes are
// escaped; control characters and unpaired surrogates go as hexadecimal escapes, and a
// hexadecimal digit right after such an escape as one too (it would continue it); the rest is
// UTF-8.
void appendText(QByteArray& out, QStringView text)
{
    out += '"';
    if (text.startsWith(u'@'))
        out += '@';
    bool afterHexEscape = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool escaped = afterHexEscape;
        afterHexEscape = false;
        switch (c) {
        case u'"': out += "\\\""; continue;
        case u'\\': out += "\\\\"; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x80 && !(escaped && isHexDigit(c))) {
            // A run of plain characters, one byte each.
            qsizetype end = i + 1;
            while (end < text.size() && isPlain(text[end].unicode()))
                ++end;
            const qsizetype at = out.size();
            out.resize(at + (end - i));
            char* byte = out.data() + at;
            for (; i < end; ++i)
                *byte++ = char(text[i].unicode());
            --i;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (c < 0x20 || QChar::isSurrogate(c) || (escaped && isHexDigit(c))) {
            out += "\\x";
            appendHex(out, c, c <= 0xFF ? 2 : 4);
            afterHexEscape = true;
        } else {
            appendUtf8(out, c);
        }
    }
    out += '"';
}

} // namespace

QByteArray iniText(const QMap<QString, QString>& entries)
{
    qsizetype estimate = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        estimate += it.key().size() + it.value().size() + 8;
    QByteArray out;
    out.reserve(estimate + estimate / 8);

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
            if (!first)
                out += '\n';
            out += '[';
            if (itsSection.isEmpty())
                out += "General";
            else if (itsSection.compare(u"General", Qt::CaseInsensitive) == 0)
                out += '%';
            appendName(out, itsSection);
            out += "]\n";
            section = itsSection;
            first = false;
        }
        appendName(out, slash < 0 ? name : name.sliced(slash + 1));
        out += '=';
        appendText(out, it.value());
        out += '\n';
    }
    return out;
}

} // namespace platform
