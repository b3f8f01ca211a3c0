#pragma once

#include <QByteArray>
#include <optional>

namespace kelvane::plexant {

// What a reply tells of the length of its body: the Content-Length, when its headers give
// one value (or the same value more than once) and no transfer coding; chunks, when the
// last transfer coding is "chunked"; none for a reply that has no body at all. Without
// either the body runs until the connection closes. Lengths that cannot be read, or that
// contradict each other, leave the reply broken unless a transfer coding makes them moot.
class BodyLength {
public:
    void reset() { *this = BodyLength(); }
    // Each header of the reply, as it arrives.
    void header(const QByteArray& field, const QByteArray& value);
    // The reply has no body, whatever its headers say: the answer to HEAD, or a status
    // (code and reason) of 204 or 304.
    void noBodyFor(bool head, const QByteArray& status);
    std::optional<qint64> expected() const;
    bool chunked() const { return m_chunked && !m_noBody; }
    // The body runs until the connection closes.
    bool untilClose() const { return !expected() && !chunked(); }
    bool broken() const { return m_lengthBroken && !m_coded; }
    // The body carries a transfer coding besides chunks (gzip, deflate, ...): nothing here undoes
    // it, so what arrives is not the content.
    bool codedOtherwise() const { return m_codedOtherwise && !m_noBody; }

private:
    std::optional<qint64> m_length;
    bool m_lengthBroken = false; // an unreadable or contradicting length
    bool m_coded = false;        // a transfer coding
    bool m_chunked = false;      // whose last coding is chunked
    bool m_codedOtherwise = false; // a coding besides chunked
    bool m_noBody = false;
};

} // namespace kelvane::plexant
