/*
 * Gathers a reply's framing headers: header() is fed each Transfer-Encoding and Content-Length
 * line, noBodyFor() marks replies without a body, and expected() then yields zero, a length, or
 * nothing.
 */
#include "https/BodyLength.h"

#include <QList>

namespace kelvane::plexant {

namespace {

std::optional<qint64> decimal(const QByteArray& text)
{
    const QByteArray digits = text.trimmed();
    // At most 18 digits, so the value stays below 10^18 and cannot overflow qint64.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void BodyLength::header(const QByteArray& field, const QByteArray& value)
{
    if (field.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        m_coded = true;
        const QList<QByteArray> codings = value.split(',');
        for (const QByteArray& coding : codings) {
            const QByteArray name = coding.trimmed();
            if (name.compare("chunked", Qt::CaseInsensitive) != 0 && name.compare("identity", Qt::CaseInsensitive) != 0)
                m_codedOtherwise = true;
        }
        // Only the last coding decides: "chunked, gzip" is not chunked.
        m_chunked = codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
        return;
    }
    if (field.compare("Content-Length", Qt::CaseInsensitive) != 0)
        return;
    const auto length = decimal(value);
    // Repeats must agree: "5" then "5" passes, "5" then "6" breaks; an unreadable value also
    // breaks.
    if (!length || (m_length && *m_length != *length))
        m_lengthBroken = true;
    m_length = length;
}

void BodyLength::noBodyFor(bool head, const QByteArray& status)
{
    if (head || status.startsWith("204") || status.startsWith("304"))
        m_noBody = true;
}

std::optional<qint64> BodyLength::expected() const
{
    if (m_noBody)
        return 0;
    // Any transfer coding makes Content-Length moot.
    if (m_coded || m_lengthBroken)
        return std::nullopt;
    return m_length;
}

} // namespace kelvane::plexant
