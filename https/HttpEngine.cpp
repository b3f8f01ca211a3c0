/*
 * Runs one HTTP request (GET, HEAD, POST or PUT) at a time over a socket engine, with TLS chosen
 * per connection by m_tls, and follows redirects that the redirects helpers allow. RunAction calls
 * exchange, which for each hop runs prepareConnection, connectAndWait, requestHead,
 * sendAll/sendBody, waitForReply, closeConnection and finish in that order. Meanwhile the
 * onConnected, onDisconnected and onDataIn callbacks set the flags that the wait predicates test.
 * onDataIn also drives a reply state machine (FirstLine, Interim, Headers, RedirectHeaders, Body,
 * Ignoring). Parse and write failures land in m_replyFailure and m_bodyFailure, which finish turns
 * into the returned code. Body bytes go to m_data, an optional local file and the transfer events.
 */
#include "https/HttpEngine.h"

#include "https/BasicAuthorization.h"
#include "https/HeaderLine.h"
#include "https/HttpUrl.h"
#include "https/ResultCodes.h"
#include "platform/TextEncoding.h"
#include "platform/sockets/SocketErrors.h"

#include <utility>

namespace kelvane::plexant {

namespace {

// Case-insensitive match, used for header field names, schemes and cookie attribute keys.
bool sameText(const QByteArray& a, const char* b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray withoutTrailingCr(const QByteArray& line) { return line.endsWith('\r') ? line.chopped(1) : line; }

// The status code and reason: the text after the first blank of the status line.
QByteArray statusText(const QByteArray& statusLine)
{
    // For "HTTP/1.1 404 Not Found" this gives "404 Not Found"; a line with no blank gives an empty
    // text, which finish does not count as a 2xx status.
    const qsizetype blank = statusLine.indexOf(' ');
    return blank < 0 ? QByteArray() : statusLine.mid(blank + 1);
}

// Other headers end in exactly one line end.
QByteArray normalisedOtherHeaders(QByteArray headers)
{
    // For example "X-A: 1\r\n\r\n" is cut to "X-A: 1" and then gets one "\r\n". Without this, a
    // trailing blank line here would end the request head before the blank line that exchange
    // appends.
    while (headers.endsWith("\r\n"))
        headers.chop(2);
    if (headers.endsWith('\n'))
        headers.chop(1);
    return headers + "\r\n";
}

// AttachedFile and LocalFile hold byte strings, so they are decoded with the platform's ANSI
// encoding before being used as file names.
QString localPath(const QByteArray& path) { return platform::encoding::fromAnsi(path); }

} // namespace

// The current scheme and port start as the defaults; ResetRequestHeaders restores them the same
// way.
HttpEngine::HttpEngine(EngineEvents& events, QByteArray defaultScheme, quint16 defaultPort)
    : m_events(events)
    , m_tls(*this, events)
    , m_defaultScheme(std::move(defaultScheme))
    , m_defaultPort(defaultPort)
    , m_scheme(m_defaultScheme)
    , m_port(defaultPort)
{
}

HttpEngine::~HttpEngine() = default;

// Each credential setter rebuilds the header from both parts, so setting user and password in
// either order ends in the same Authorization value.
void HttpEngine::setUser(const QByteArray& user)
{
    m_user = user;
    Authorization = basicAuthorization(m_user, m_password);
}

void HttpEngine::setPassword(const QByteArray& password)
{
    m_password = password;
    Authorization = basicAuthorization(m_user, m_password);
}

void HttpEngine::setProxyUser(const QByteArray& user)
{
    m_proxyUser = user;
    ProxyAuthorization = basicAuthorization(m_proxyUser, m_proxyPassword);
}

void HttpEngine::setProxyPassword(const QByteArray& password)
{
    m_proxyPassword = password;
    ProxyAuthorization = basicAuthorization(m_proxyUser, m_proxyPassword);
}

// On a failed parse nothing is changed and the parser's problem text is reported. A URL without an
// authority keeps the current server and credentials.
int HttpEngine::ParseUrl(const QByteArray& text)
{
    QByteArray problem;
    const auto url = HttpUrl::parse(text, m_defaultScheme, m_defaultPort, problem);
    if (!url)
        return fail(code::InvalidUrl, problem);
    m_url = text;
    m_scheme = url->scheme;
    m_port = url->port;
    m_path = url->path;
    if (url->authority) {
        // When the URL names another server, the stored credentials are dropped so they are not
        // sent to it.
        if (!m_server.isEmpty() && *url->authority != m_server) {
            m_user.clear();
            m_password.clear();
            Authorization.clear();
        }
        m_server = url->server;
        if (url->user) {
            // The password is stored before setUser so that its single rebuild of Authorization
            // sees both parts.
            m_password = url->password;
            setUser(*url->user);
        }
    }
    if (m_path.isEmpty())
        m_path = "/";
    return code::Ok;
}

void HttpEngine::ResetRequestHeaders()
{
    // Only the fields listed here are cleared. UserAgent, HTTPVersion, the proxy settings,
    // FollowRedirects and MaxTransferredData keep their values.
    for (QByteArray* field : {&m_url, &m_server, &PostData, &ContentType, &m_user, &m_password, &Authorization,
                              &m_proxyUser, &m_proxyPassword, &ProxyAuthorization, &Accept, &From, &IfModifiedSince,
                              &Referer, &Pragma, &OtherHeaders, &m_statusLine, &AttachedFile, &LocalFile})
        field->clear();
    m_path.clear();
    Cookies.clear();
    m_scheme = m_defaultScheme;
    m_port = m_defaultPort;
}

int HttpEngine::RunAction(int action)
{
    // While an action runs, only Idle is accepted, and it interrupts that action; any other action
    // gets Busy.
    if (m_action != Idle && action != Idle)
        return fail(code::Busy, "Busy performing current action.");
    SocketEngine& engine = socket();
    engine.armTimeout();
    engine.clearInterrupt();
    engine.clearMessage();
    m_statusLine.clear();
    m_location.clear();

    if (action == Idle) {
        if (m_action != Idle) {
            engine.requestInterrupt();
            // The interrupted exchange's wait sees the request and ends, and the Ignoring state
            // keeps late data from reaching the events.
            m_state = Ignoring; // nothing more of the reply is reported
        }
        m_action = Idle;
        m_tls.disconnect(code::Ok);
        return code::Ok;
    }
    m_action = action;
    int result = code::Ok;
    switch (action) {
    case Get:
    case Head:
    case Post:
    case Put: result = exchange(action); break;
    case ResetHeaders:
        m_data.clear();
        ResetRequestHeaders();
        break;
    default: break;
    }
    // Notifications still queued for this exchange are delivered before it ends; the
    // time allowed for it is over.
    engine.disarmTimeout();
    // One hundred zero-length wait passes deliver notifications still queued. The timeout is
    // disarmed first so these passes cannot fail by time.
    for (int pass = 0; pass < 100; ++pass)
        engine.waitPass(0);
    // An interrupt requested at any point of the run overrides the exchange's own result.
    if (engine.takeInterrupted())
        result = engine.fail(code::Interrupted);
    // The local file is settled last so that its failure is reported even after an otherwise
    // successful run.
    result = settleLocalFile(result);
    m_action = Idle;
    return result;
}

int HttpEngine::settleLocalFile(int result)
{
    // When settling leaves the result as it was, nothing more is reported. Otherwise the new code
    // is raised as an error event and returned with the write-failure text.
    const int settled = m_localFile.settle(result);
    if (settled == result)
        return result;
    m_events.error(settled, LocalFileWriter::kWriteFailedText);
    return fail(settled, LocalFileWriter::kWriteFailedText);
}

// Each of these values is written into a request line, where a CR, LF or zero byte would end that
// line early. OtherHeaders is not checked here, since it holds whole lines.
int HttpEngine::refuseBrokenHeaderValues()
{
    const auto breaksItsLine = [](const QByteArray& value) {
        return value.contains('\r') || value.contains('\n') || value.contains('\0');
    };
    const auto refuse = [this](const char* name) {
        return fail(code::InvalidUrl, QByteArray(name) + " holds a line break or a zero byte.");
    };
    const std::pair<const char*, const QByteArray*> fields[] = {
        {"Accept", &Accept},
        {"From", &From},
        {"UserAgent", &UserAgent},
        {"IfModifiedSince", &IfModifiedSince},
        {"Referer", &Referer},
        {"Pragma", &Pragma},
        {"ContentType", &ContentType},
        {"Authorization", &Authorization},
        {"ProxyAuthorization", &ProxyAuthorization},
        {"HTTPVersion", &HTTPVersion},
    };
    for (const auto& [name, value] : fields) {
        if (breaksItsLine(*value))
            return refuse(name);
    }
    // Cookies are indexed from 1 to count.
    for (int index = 1; index <= Cookies.count(); ++index) {
        if (breaksItsLine(Cookies.name(index)))
            return refuse("CookieName");
        if (breaksItsLine(Cookies.value(index)))
            return refuse("CookieValue");
    }
    return code::Ok;
}

int HttpEngine::exchange(int action)
{
    // The first origin is taken once per action, and m_wentSecure remembers whether any hop used
    // TLS. redirects::hop judges every later hop against both, and its result decides whether
    // credentials and cookies go out on that hop.
    m_firstOrigin = origin();
    m_wentSecure = false;
    for (int hops = 0;; ++hops) {
        const int prepared = prepareConnection();
        if (prepared != code::Ok)
            return prepared;
        const int connected = connectAndWait();
        if (connected != code::Ok)
            return connected;
        // Computed after connecting, since m_tls.tls() tells whether this connection is actually
        // TLS.
        m_hop = redirects::hop(m_firstOrigin, m_wentSecure, origin(), m_tls.tls());
        m_wentSecure = m_wentSecure || m_tls.tls();

        QByteArray head = requestHead(action == Get ? "GET" : action == Head ? "HEAD" : action == Post ? "POST" : "PUT");
        std::unique_ptr<QFile> attached;
        if (action == Post || action == Put) {
            // Content-Length counts PostData plus the attached file, which sendBody sends in that
            // order; 10 bytes of data and a 2048-byte file give 2058.
            qint64 length = PostData.size();
            if (!ContentType.isEmpty())
                head += "Content-Type: " + ContentType + "\r\n";
            if (!AttachedFile.isEmpty()) {
                attached = std::make_unique<QFile>(localPath(AttachedFile));
                if (!attached->open(QIODevice::ReadOnly)) {
                    // A failure code passed to closeConnection also puts the reply state into
                    // Ignoring.
                    closeConnection(code::FileFailed);
                    return fail(code::FileFailed, "Can't open attached file for reading.");
                }
                length += attached->size();
            }
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        int result = sendAll(head + "\r\n");
        // A POST or PUT with neither data nor file sends only the head, with Content-Length 0.
        if (result == code::Ok && (action == Post || action == Put) && (!PostData.isEmpty() || attached))
            result = sendBody(attached.get());
        if (result != code::Ok) {
            closeConnection(result);
            return result;
        }
        const int waited = waitForReply();
        // The connection is closed after every wait, so each hop uses a fresh connection; a wait
        // or reply failure also stops further reporting.
        closeConnection(waited != code::Ok ? waited : m_replyFailure);
        bool redirect = false;
        result = finish(waited, redirect);
        if (!redirect)
            return result;
        // Hops count from 0, so with a limit of N, N redirects are followed and the next redirect
        // fails with its own status text.
        if (hops >= kMaxRedirects)
            return fail(code::ServerStatus, statusText(m_statusLine));
        // The Location is resolved against the current URL. ParseUrl then moves scheme, server,
        // port and path, and drops credentials if the server changed.
        const int parsed = ParseUrl(HttpUrl::resolve(m_url, m_location));
        if (parsed != code::Ok)
            return parsed;
        // The next hop starts afresh, as a new run of the same action, within the time left.
        socket().clearMessage();
        m_statusLine.clear();
        m_location.clear();
    }
}

int HttpEngine::prepareConnection()
{
    // One exchange per connection: whatever is left of an earlier one goes first.
    closeConnection(code::Ok);
    // All per-reply state is reset here because each hop reuses the same members.
    m_state = FirstLine;
    m_bodyLength.reset();
    m_headerBytes = 0;
    m_transferStarted = false;
    m_replyComplete = false;
    m_replyFailure = code::Ok;
    m_bodyFailure = code::Ok;
    m_localFile.discard();
    m_localFileFailed = false;
    // Headers are read line by line; endOfHeaders clears the delimiter so the body arrives as raw
    // pieces.
    m_tls.setDelimiter("\n");
    if (m_server.isEmpty())
        return fail(code::NoServer, "No server specified in URL");
    if (const int refused = refuseBrokenHeaderValues(); refused != code::Ok)
        return refused;
    // Parts set one by one are held to what a URL may hold, as a whole URL is.
    if (!HttpUrl::mayHold(m_scheme) || !HttpUrl::mayHold(m_server) || !HttpUrl::mayHold(m_path))
        return fail(code::InvalidUrl, HttpUrl::kForbiddenText);
    const bool viaTunnel = !ProxyServer.isEmpty() && ProxySSL == Tunnel;
    // Without a proxy the scheme must be the default scheme or http, case-insensitively.
    if (!viaProxy() && m_scheme.compare(m_defaultScheme, Qt::CaseInsensitive) != 0 && !sameText(m_scheme, "http"))
        return fail(code::InvalidUrl, "Specified URLScheme is invalid.");

    // Through a tunnel, TLS follows the scheme. Through a plain proxy, ProxySSL Always or Never
    // overrides it, and any other setting leaves the scheme's choice.
    bool tlsOn = sameText(m_scheme, "https");
    FirewallNegotiator& firewall = socket().firewall();
    if (viaTunnel) {
        firewall.setType(FirewallNegotiator::Tunnel);
        const int result = firewall.setHost(ProxyServer);
        if (result != code::Ok)
            return result;
        firewall.setPort(ProxyPort);
    } else if (viaProxy()) {
        tlsOn = ProxySSL == Always ? true : ProxySSL == Never ? false : tlsOn;
    }
    m_tls.setTls(tlsOn);
    // The socket connects to the proxy when one is used, otherwise to the server from the URL.
    const int hostResult = socket().setRemoteHost(viaProxy() ? ProxyServer : m_server);
    if (hostResult != code::Ok)
        return hostResult;
    return socket().setRemotePort(viaProxy() ? ProxyPort : m_port);
}

QByteArray HttpEngine::requestHead(const QByteArray& method) const
{
    QByteArray head = method + ' ';
    if (viaProxy()) {
        head += m_scheme + "://" + m_server;
        // The default port of https goes without saying; every other port is written.
        if (!(m_port == 443 && sameText(m_scheme, "https")))
            head += ':' + QByteArray::number(m_port);
    }
    head += HttpUrl::requestTarget(m_path) + ' ' + HTTPVersion;
    const auto line = [&head](const char* name, const QByteArray& value) {
        if (!value.isEmpty())
            head += QByteArray("\r\n") + name + value;
    };
    // The Host line is left out only when OtherHeaders begins with a Host line,
    // case-insensitively.
    if (!OtherHeaders.left(5).toLower().startsWith("host:"))
        line("Host: ", m_server);
    if (m_hop.credentials)
        line("Authorization: ", Authorization);
    // Proxy credentials go to a proxy only, never through a tunnel to the server.
    if (viaProxy())
        line("Proxy-Authorization: ", ProxyAuthorization);
    line("Accept: ", Accept);
    line("From: ", From);
    line("User-Agent: ", UserAgent);
    line("If-Modified-Since: ", IfModifiedSince);
    line("Referer: ", Referer);
    line("Pragma: ", Pragma);
    if (m_hop.cookies)
        line("Cookie: ", Cookies.headerValue());
    // Ends the last generated line; OtherHeaders follows, and exchange appends the blank line that
    // ends the head.
    head += "\r\n";
    // When the hop may not carry credentials, credential lines are also taken out of the caller's
    // own headers.
    const QByteArray other = m_hop.credentials ? OtherHeaders : redirects::withoutCredentialLines(OtherHeaders);
    if (!other.isEmpty())
        head += normalisedOtherHeaders(other);
    return head;
}

int HttpEngine::connectAndWait()
{
    m_connectDone = false;
    m_connectCode = code::Ok;
    m_closeCode = code::Ok;
    // connect only starts the connection; onConnected sets m_connectDone, which ends the wait
    // below.
    const int started = m_tls.connect();
    if (started != code::Ok)
        return started;
    const int waited = socket().waitWhile([this] { return !m_connectDone; });
    // On a failed wait or a failed connect, the half-open connection is torn down before the code
    // is recorded on the socket.
    if (waited != code::Ok) {
        m_tls.disconnect(waited);
        return socket().fail(waited);
    }
    if (m_connectCode != code::Ok) {
        m_tls.disconnect(m_connectCode);
        return socket().fail(m_connectCode);
    }
    return code::Ok;
}

int HttpEngine::sendAll(const QByteArray& bytes, const std::function<void(qint64)>& progress)
{
    qsizetype offset = 0;
    // m_tls.send may take only part of the bytes, so the loop resends the rest from offset. On
    // WouldBlock it waits one pass of 10 and tries again.
    while (offset < bytes.size()) {
        int sent = 0;
        const int result = m_tls.send(bytes.constData() + offset, int(bytes.size() - offset), sent);
        offset += sent;
        if (progress && sent > 0)
            progress(sent);
        if (result == code::Ok)
            continue;
        if (result != platform::sockets::error::WouldBlock)
            return result;
        // A false return from waitPass is taken as an interruption.
        if (!socket().waitPass(10))
            return socket().fail(code::Interrupted);
    }
    return code::Ok;
}

int HttpEngine::sendBody(QFile* attached)
{
    // Transfer 0 is the upload. Only the attached file's bytes go through progress, so fileSent
    // counts file bytes and leaves PostData out.
    m_events.startTransfer(0);
    int result = sendAll(PostData);
    qint64 fileSent = 0;
    const auto progress = [&](qint64 sent) {
        fileSent += sent;
        m_events.transfer(0, fileSent, {});
    };
    while (result == code::Ok && attached && !attached->atEnd()) {
        const QByteArray block = attached->read(kFileBlock);
        // An empty block counts as a failure only when the file reports an error; otherwise the
        // loop goes on until atEnd.
        if (block.isEmpty() && attached->error() != QFileDevice::NoError)
            return fail(code::ReadFailed, "Can't read attached file.");
        result = sendAll(block, progress);
    }
    // endTransfer(0) is sent only when the whole body went out.
    if (result == code::Ok)
        m_events.endTransfer(0);
    return result;
}

int HttpEngine::waitForReply()
{
    // The wait ends when the connection closes, the reply is complete, a reply failure is
    // recorded, or the wait itself fails.
    return socket().waitWhile([this] { return m_open && !m_replyComplete && m_replyFailure == code::Ok; });
}

void HttpEngine::closeConnection(int code)
{
    // After a failure nothing more of the reply is read or reported.
    if (code != code::Ok)
        m_state = Ignoring;
    if (socket().hasSocket())
        m_tls.disconnect(code);
}

bool HttpEngine::followable(const QByteArray& location) const
{
    // Redirects are followable only while the action is GET or HEAD; the redirects helper judges
    // the rest.
    return redirects::followable(FollowRedirects, m_action == Get || m_action == Head, m_statusLine, m_scheme, m_url,
                                 location);
}

int HttpEngine::finish(int waitResult, bool& redirect)
{
    redirect = false;
    // The checks run in a fixed order: interruption, reply failure, broken connection, cut-off
    // headers, cut-off body, local file failure, then the status.
    if (waitResult == code::Interrupted)
        return socket().fail(waitResult);
    if (m_replyFailure != code::Ok)
        return m_replyFailure;
    // A connection that broke before the reply was complete fails the exchange.
    if (m_closeCode != code::Ok && !m_replyComplete)
        return socket().fail(m_closeCode);
    // Headers without the blank line that ends them are a reply cut off, whatever they said.
    // So is an interim reply that the real one never followed, and a reply that never began.
    if (m_state == FirstLine || m_state == Headers || m_state == RedirectHeaders || m_state == Interim)
        return fail(code::Truncated, "The connection closed before the end of the reply's headers.");
    const auto expected = m_bodyLength.expected();
    // For a Content-Length of 1000 and a close after 600 bytes, the text reads "closed after 600
    // of the 1000 bytes".
    if (m_state == Body && expected && m_received < *expected)
        return fail(code::Truncated, "The connection closed after " + QByteArray::number(m_received) + " of the "
                                         + QByteArray::number(*expected) + " bytes the server announced.");
    if (m_state == Body && m_bodyLength.chunked())
        return fail(code::Truncated, "The connection closed before the reply's last chunk.");
    if (m_bodyFailure != code::Ok)
        return m_bodyFailure;
    // A reply with no status line was taken as plain body in onDataIn and is accepted as it came.
    if (m_statusLine.isEmpty())
        return waitResult;
    const QByteArray status = statusText(m_statusLine);
    if (status.startsWith('2'))
        return waitResult;
    // headerLine sets a Location only for a followable redirect, so a non-2xx reply without one
    // fails with its status text, such as "404 Not Found".
    if (!m_location.isEmpty()) {
        redirect = true;
        return code::Ok;
    }
    return fail(code::ServerStatus, status);
}

void HttpEngine::onConnected(int code)
{
    // Called from m_tls; m_connectDone ends connectAndWait's wait, and m_open keeps waitForReply
    // going.
    m_connectDone = true;
    m_connectCode = code;
    m_open = code == code::Ok;
    if (code != code::Ok)
        socket().fail(code);
    m_events.connected(code, code == code::Ok ? QByteArray("OK") : socket().message());
}

void HttpEngine::onDisconnected(int code)
{
    const bool wasOpen = m_open;
    m_open = false;
    m_closeCode = code;
    // A close reported while no connection is open only records its code.
    if (!wasOpen)
        return;
    // The reply's transfer ends only where it started.
    if (std::exchange(m_transferStarted, false))
        m_events.endTransfer(1);
    QByteArray text = "OK";
    // A code with known socket error text is described in that text; any other failure uses the
    // socket's current message.
    if (code != code::Ok && !platform::sockets::socketErrorText(code).isNull())
        text = platform::encoding::toAnsi(platform::sockets::describeSocketError(code));
    else if (code != code::Ok)
        text = socket().message();
    m_events.disconnected(code, text);
}

void HttpEngine::onError(int code, const QByteArray& text) { m_events.error(code, text); }

void HttpEngine::onDataIn(const QByteArray& piece, bool complete)
{
    switch (m_state) {
    case FirstLine:
        m_received = 0;
        m_statusLine.clear();
        m_headers.clear();
        m_data.clear();
        // A first line that starts with 'H' is taken as a status line. Any other first line makes
        // the whole reply body.
        if (piece.startsWith('H')) {
            if (acceptHeaderPiece(piece)) {
                m_statusLine = withoutTrailingCr(piece);
                // An interim reply (100 Continue and the like) goes before the real one; one
                // that switches protocols is an answer of its own.
                const QByteArray status = statusText(m_statusLine).left(3);
                // "HTTP/1.1 100 Continue" goes to Interim, while "101 Switching Protocols" and
                // "200 OK" go to Headers.
                m_state = status.startsWith('1') && status != "101" ? Interim : Headers;
            }
            return;
        }
        // No status line: everything is body, as it came.
        m_state = Body;
        m_tls.setDelimiter({});
        // When the piece was a complete line, the '\n' that the line split took off is put back,
        // so the body keeps its bytes.
        bodyChunk(complete ? piece + '\n' : piece);
        return;
    case Headers: {
        if (!acceptHeaderPiece(piece))
            return;
        const QByteArray line = withoutTrailingCr(piece);
        if (line.isEmpty())
            endOfHeaders();
        else
            headerLine(line);
        return;
    }
    case Interim:
        // Nothing of an interim reply is reported; its blank line ends it.
        if (acceptHeaderPiece(piece) && withoutTrailingCr(piece).isEmpty())
            m_state = FirstLine;
        return;
    case RedirectHeaders:
        // The redirect is complete with its headers; its body is of no use.
        if (acceptHeaderPiece(piece) && withoutTrailingCr(piece).isEmpty())
            completeReply();
        return;
    case Body: bodyChunk(piece); return;
    case Ignoring: return;
    }
}

bool HttpEngine::acceptHeaderPiece(const QByteArray& piece)
{
    // Each line counts one byte more for the '\n' taken off it. The count is reset only per
    // connection, so interim replies, the status line and the headers share the limit.
    m_headerBytes += piece.size() + 1;
    if (m_headerBytes > HeaderLine::kMaxReplyBytes) {
        abandonReply(platform::sockets::error::NoBufferSpace, "Received headers are too long.");
        return false;
    }
    if (piece.contains('\0')) {
        abandonReply(code::BadReply, "The reply's headers hold a zero byte.");
        return false;
    }
    return true;
}

void HttpEngine::headerLine(const QByteArray& line)
{
    // m_headers keeps every header line in CRLF form, continuation lines included.
    m_headers += line + "\r\n";
    const auto [field, value] = HeaderLine::split(line);
    // A Location is followed only where the reply is a redirect this engine may follow;
    // the rest of such a reply is not reported.
    if (sameText(field, "Location") && followable(value)) {
        m_location = value;
        m_state = RedirectHeaders;
        return;
    }
    // A continuation line arrives with an empty field and is passed on as such.
    m_bodyLength.header(field, value);
    m_events.header(field, value);
    if (sameText(field, "Set-Cookie"))
        reportSetCookie(value);
}

void HttpEngine::endOfHeaders()
{
    // HEAD replies and the statuses that carry no body are handled by m_bodyLength before the
    // checks below.
    m_bodyLength.noBodyFor(m_action == Head, statusText(m_statusLine));
    if (m_bodyLength.broken()) {
        abandonReply(code::BadReply, "The reply's length cannot be told from its headers.");
        return;
    }
    if (m_bodyLength.codedOtherwise()) {
        abandonReply(code::BadReply, "The reply's body is in a transfer coding that is not read here.");
        return;
    }
    // Chunk decoding starts afresh for each reply.
    m_chunks = ChunkedBody();
    m_state = Body;
    m_tls.setDelimiter({});
    m_transferStarted = true;
    m_events.startTransfer(1);
    // When the length is known to be zero, the reply is complete at its blank line without waiting
    // for body bytes.
    if (m_state == Body && m_bodyLength.expected() == 0)
        completeReply();
}

void HttpEngine::reportSetCookie(const QByteArray& text)
{
    // For "id=7; Path=/; Secure" this gives name "id", value "7", path "/" and secure. Text
    // without '=' is all name with an empty value.
    const qsizetype equals = text.indexOf('=');
    const QByteArray name = equals < 0 ? text : text.left(equals);
    qsizetype at = equals < 0 ? text.size() : equals + 1;
    qsizetype end = text.indexOf(';', at);
    const QByteArray value = text.mid(at, end < 0 ? -1 : end - at);
    QByteArray expires;
    QByteArray domain;
    QByteArray path;
    bool secure = false;
    while (end >= 0) {
        at = end + 1;
        // Only one blank after each ';' is skipped; EXPIRES, DOMAIN and PATH keys must match
        // exactly, while SECURE is matched after trimming.
        if (at < text.size() && text.at(at) == ' ')
            ++at;
        end = text.indexOf(';', at);
        const QByteArray attribute = text.mid(at, end < 0 ? -1 : end - at);
        const qsizetype sign = attribute.indexOf('=');
        const QByteArray key = sign < 0 ? attribute : attribute.left(sign);
        const QByteArray attributeValue = sign < 0 ? QByteArray() : attribute.mid(sign + 1);
        if (sameText(key, "EXPIRES"))
            expires = attributeValue;
        else if (sameText(key, "DOMAIN"))
            domain = attributeValue;
        else if (sameText(key, "PATH"))
            path = attributeValue;
        else if (sameText(key.trimmed(), "SECURE"))
            secure = true;
    }
    m_events.setCookie(name, value, expires, domain, path, secure);
}

void HttpEngine::bodyChunk(const QByteArray& piece)
{
    if (m_bodyLength.chunked()) {
        // m_decoded is reused for each piece and emptied first, so it holds only this piece's
        // decoded bytes.
        m_decoded.resize(0);
        const ChunkedBody::State state = m_chunks.take(piece, m_decoded);
        if (!m_decoded.isEmpty())
            deliverBody(m_decoded);
        // Delivery reaches the events, so the state is checked again before the chunk state is
        // acted on.
        if (m_state != Body)
            return;
        if (state == ChunkedBody::State::Done)
            completeReply();
        else if (state == ChunkedBody::State::Broken)
            abandonReply(code::BadReply, "The reply's chunks are broken.");
        return;
    }
    // Nothing beyond the announced length is taken.
    const auto expected = m_bodyLength.expected();
    // With 1000 bytes expected, 900 received and a 250-byte piece, only the first 100 bytes are
    // taken and the reply completes.
    const QByteArray chunk = expected && piece.size() > *expected - m_received ? piece.left(*expected - m_received) : piece;
    if (chunk.isEmpty())
        return;
    deliverBody(chunk);
    if (expected && m_received >= *expected && m_state == Body)
        completeReply();
}

void HttpEngine::deliverBody(const QByteArray& chunk)
{
    // m_received counts every body byte, including bytes not kept in m_data.
    m_received += chunk.size();
    // Told once per exchange; the body still reaches memory and the events.
    if (!LocalFile.isEmpty() && !m_localFile.isOpen() && !m_localFileFailed && !m_localFile.open(localPath(LocalFile))) {
        m_localFileFailed = true;
        const QByteArray text = "Can't open local file for writing.";
        socket().setMessage(text);
        m_events.error(0, text);
        m_bodyFailure = code::FileFailed;
    }
    if (m_localFile.isOpen() && !m_localFileFailed && !m_localFile.write(chunk.constData(), chunk.size())) {
        m_localFileFailed = true;
        m_bodyFailure = code::WriteFailed;
        socket().setMessage(LocalFileWriter::kWriteFailedText);
        m_events.error(code::WriteFailed, LocalFileWriter::kWriteFailedText);
    }
    // A MaxTransferredData of 0 means no cap. With a cap of 100, 80 bytes held and a 50-byte
    // chunk, 20 bytes are appended.
    const qint64 room = MaxTransferredData == 0 ? chunk.size() : std::max<qint64>(0, MaxTransferredData - m_data.size());
    if (room > 0)
        m_data.append(chunk.constData(), std::min<qint64>(room, chunk.size()));
    m_events.transfer(1, m_received, chunk);
}

void HttpEngine::completeReply()
{
    // Ignoring keeps any later bytes from being reported, and waitForReply ends on
    // m_replyComplete.
    m_replyComplete = true;
    m_state = Ignoring;
}

void HttpEngine::abandonReply(int code, const QByteArray& text)
{
    // finish returns this code ahead of any status, and waitForReply ends on it.
    m_replyFailure = code;
    m_state = Ignoring;
    // Nothing more is read: the connection closes once the wait for the reply ends.
    socket().setReceiving(false);
    socket().setMessage(text);
    m_events.error(code, text);
}

} // namespace kelvane::plexant
