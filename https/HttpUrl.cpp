/*
 * Takes URL text apart by hand into scheme, port, authority, user, password, server and path, and
 * leaves request targets and the resolving of Location values to small helpers, the latter built
 * on QUrl. parse scans from the first ":" onwards and fills a value that starts from the default
 * scheme and port, so every early return still answers a usable URL.
 */
#include "https/HttpUrl.h"

#include <QUrl>
#include <algorithm>

namespace kelvane::plexant {

namespace {

bool sameText(const QByteArray& a, const char* b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

std::optional<HttpUrl> HttpUrl::parse(const QByteArray& text, const QByteArray& defaultScheme, quint16 defaultPort,
                                      QByteArray& problem)
{
    if (!mayHold(text)) {
        problem = kForbiddenText;
        return std::nullopt;
    }
    HttpUrl url;
    url.scheme = defaultScheme;
    url.port = defaultPort;
    // Without a ":" the answer keeps the default scheme and port, an empty path and no authority.
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return url;
    url.scheme = text.left(colon);
    if (sameText(url.scheme, "http"))
        url.port = 80;
    else if (sameText(url.scheme, "https"))
        url.port = 443;
    const QByteArray rest = text.mid(colon + 1);
    if (!rest.startsWith("//"))
        return url;

    QByteArray authority = rest.mid(2);
    // The path starts at the first "/", or at "?" when there is none, so "//h?q=1" gives server
    // "h" and path "?q=1".
    qsizetype pathStart = authority.indexOf('/');
    if (pathStart < 0)
        pathStart = authority.indexOf('?');
    if (pathStart >= 0) {
        url.path = authority.mid(pathStart);
        authority.truncate(pathStart);
    }
    qsizetype portColon = authority.indexOf(':');
    // A ":" with an "@" after it belongs to "user:password"; for "u:p@h:81" the first ":" is at 1,
    // "@" at 3, so the port colon is the one at 5.
    if (portColon >= 0 && authority.indexOf('@', portColon) > portColon)
        portColon = authority.indexOf(':', portColon + 1);
    if (portColon >= 0) {
        qsizetype end = portColon + 1;
        quint32 port = 0;
        // Digits are read up to the first non-digit, and whatever follows is cut with the port; a
        // ":" with no digits gives port 0.
        while (end < authority.size() && authority.at(end) >= '0' && authority.at(end) <= '9') {
            port = port * 10 + quint32(authority.at(end) - '0');
            // The check after each digit stops "70000" at its fifth digit, before the value could
            // pass the quint16 cast.
            if (port > 65535) {
                problem = "The URL's port is above 65535.";
                return std::nullopt;
            }
            ++end;
        }
        url.port = quint16(port);
        authority.truncate(portColon);
    }
    url.authority = authority;
    const qsizetype at = authority.indexOf('@');
    url.server = at >= 0 ? authority.mid(at + 1) : authority;
    if (at >= 0) {
        const QByteArray userPart = authority.left(at);
        const qsizetype separator = userPart.indexOf(':');
        url.user = separator >= 0 ? userPart.left(separator) : userPart;
        url.password = separator >= 0 ? userPart.mid(separator + 1) : QByteArray();
    }
    return url;
}

bool HttpUrl::mayHold(const QByteArray& text)
{
    // The cast makes bytes 0x00 to 0x20 fall under the test, while bytes above 0x7f pass.
    return std::none_of(text.cbegin(), text.cend(), [](char c) { return quint8(c) <= ' ' || c == '\x7f'; });
}

QByteArray HttpUrl::requestTarget(const QByteArray& path)
{
    const qsizetype fragment = path.indexOf('#');
    const QByteArrayView sent = QByteArrayView(path).first(fragment < 0 ? path.size() : fragment);
    QByteArray target;
    target.reserve(sent.size());
    for (const char c : sent) {
        if (quint8(c) < 0x80) {
            target += c;
            continue;
        }
        target += '%';
        // Bytes here are 0x80 or above, so the number always has two hex digits: 0xC3 becomes
        // "%C3".
        target += QByteArray::number(quint8(c), 16).toUpper();
    }
    // A path that is empty or only a fragment, such as "#top", is sent as "/".
    return target.isEmpty() ? QByteArray("/") : target;
}

QByteArray HttpUrl::resolve(const QByteArray& base, const QByteArray& location)
{
    const QUrl reference = QUrl::fromEncoded(location, QUrl::TolerantMode);
    // A location with a scheme of its own is answered byte for byte, without going through QUrl.
    if (!reference.scheme().isEmpty())
        return location;
    return QUrl::fromEncoded(base, QUrl::TolerantMode).resolved(reference).toEncoded();
}

} // namespace kelvane::plexant
