/*
 * Runs a TLS server on loopback on its own thread for the HTTPS tests. The constructor opens the
 * listener and starts serve(), which builds an OpenSSL context from the PEM files and then accepts
 * one connection at a time, handing each to serveOne. serveOne completes the handshake, records
 * the client certificate's subject when client certificates are required, and reads up to the end
 * of a request head. It then ends the connection as m_ending says. The test thread reads m_served,
 * m_closeNotify and, under m_lock, m_clientSubject, all of which the server thread writes; the
 * destructor stops the thread and joins it before closing the listener.
 */
#include "tests/https/TlsPeer.h"

#include "tests/https/LoopbackSockets.h"

#include <QElapsedTimer>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <memory>

namespace kelvane::test {

namespace {

// Bound in milliseconds on the handshake, on the request read, on the wait for the client's
// close_notify and on waitUntilServed's polling. The one-second socket waits are retried within
// it.
constexpr int kPatienceMs = 8000;

// Deleter for unique_ptr, so the context and each SSL object are freed on every return path,
// including the early return when the certificate or key fails to load.
struct SslFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    void operator()(SSL* connection) const { SSL_free(connection); }
};

// Blocking calls on the connection give up after a while, so a silent client cannot hold the peer.
void limitWaits(int socket)
{
    // One second: a blocked recv or send then returns, the SSL calls report SSL_ERROR_WANT_READ,
    // and the loops in serveOne retry until kPatienceMs runs out or m_stop is set.
    timeval limit {1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

} // namespace

TlsPeer::TlsPeer(const QString& certificate, const QString& key, QByteArray reply, Ending ending, QByteArray repeated,
                 QString clientAuthority)
    : m_certificate(certificate)
    , m_key(key)
    , m_reply(std::move(reply))
    , m_repeated(std::move(repeated))
    , m_ending(ending)
    , m_clientAuthority(std::move(clientAuthority))
{
    // A client that goes away while the peer writes must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // The listener exists before the thread starts, so a client may connect as soon as the
    // constructor returns; the connection waits in the listen queue until serve polls.
    m_listener = listeningOnLoopback(m_port);
    m_thread = std::thread([this] { serve(); });
}

TlsPeer::~TlsPeer()
{
    // m_stop is set before the shutdown so that an SSL call blocked in serveOne fails at once and
    // its loop sees the stop instead of waiting out kPatienceMs. The join comes before closing the
    // listener because serve still polls it.
    m_stop = true;
    if (const int connection = m_connection; connection >= 0)
        ::shutdown(connection, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
}

QString TlsPeer::url(const QString& path) const { return QStringLiteral("https://localhost:%1%2").arg(m_port).arg(path); }

void TlsPeer::waitUntilServed() const
{
    QElapsedTimer clock;
    clock.start();
    // m_served grows only after a connection is closed, so this returns once the first connection
    // has fully ended, or after kPatienceMs if none came; the caller cannot tell which.
    while (m_served == 0 && clock.elapsed() < kPatienceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool TlsPeer::clientSentCloseNotify()
{
    // m_closeNotify is set only by the CloseNotifyThenWait ending, so for every other ending this
    // returns false after the wait.
    waitUntilServed();
    return m_closeNotify;
}

QByteArray TlsPeer::clientSubject() const
{
    // serveOne writes m_clientSubject on the server thread.
    const std::lock_guard guard(m_lock);
    return m_clientSubject;
}

void TlsPeer::serve()
{
    std::unique_ptr<SSL_CTX, SslFree> context(SSL_CTX_new(TLS_server_method()));
    // If the context, certificate or key fails, the thread ends without accepting. m_served then
    // stays 0 and waitUntilServed runs its full patience.
    if (!context || SSL_CTX_use_certificate_chain_file(context.get(), m_certificate.toLocal8Bit().constData()) != 1
        || SSL_CTX_use_PrivateKey_file(context.get(), m_key.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1)
        return;
    if (!m_clientAuthority.isEmpty()) {
        SSL_CTX_load_verify_locations(context.get(), m_clientAuthority.toLocal8Bit().constData(), nullptr);
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    while (!m_stop) {
        pollfd ready {m_listener, POLLIN, 0};
        // The 50 ms poll keeps the loop checking m_stop; accept is only called once the listener
        // is readable.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Published so the destructor can shut this socket down while serveOne is blocked on it.
        m_connection = connection;
        limitWaits(connection);
        serveOne(context.get(), connection);
        m_connection = -1;
        ::close(connection);
        // Counted also when the handshake or the request read failed, so served() counts
        // connections, not replies.
        ++m_served;
    }
}

void TlsPeer::serveOne(SSL_CTX* context, int connection)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context));
    SSL_set_fd(ssl.get(), connection);
    QByteArray request;
    int accepted = SSL_accept(ssl.get());
    // The socket's waits are short, so a loaded machine may take several of them.
    while (accepted != 1 && !m_stop && SSL_get_error(ssl.get(), accepted) == SSL_ERROR_WANT_READ
           && clock.elapsed() < kPatienceMs)
        accepted = SSL_accept(ssl.get());
    bool ok = accepted == 1;
    if (ok && !m_clientAuthority.isEmpty()) {
        X509* client = SSL_get0_peer_certificate(ssl.get());
        char subject[512] = {};
        X509_NAME_oneline(X509_get_subject_name(client), subject, sizeof subject);
        const std::lock_guard guard(m_lock);
        m_clientSubject = subject;
    }
    // Stops at the blank line that ends a request head; any body after it is not read. A failed
    // read ends the loop unless it is a would-block timeout within kPatienceMs.
    while (ok && !m_stop && !request.contains("\r\n\r\n")) {
        char buffer[4096];
        const int count = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (count > 0)
            request.append(buffer, count);
        else
            ok = SSL_get_error(ssl.get(), count) == SSL_ERROR_WANT_READ && clock.elapsed() < kPatienceMs;
    }
    if (!ok)
        return;
    switch (m_ending) {
    case Ending::CloseNotifyThenWait:
        // SSL_shutdown returns 0 when our close_notify is sent but the client's has not come yet,
        // which counts as success here.
        if (SSL_write(ssl.get(), m_reply.constData(), int(m_reply.size())) > 0 && SSL_shutdown(ssl.get()) >= 0) {
            // The client's close_notify answers ours: the read then ends without data.
            clock.restart();
            // Data from the client is discarded one byte at a time. SSL_ERROR_ZERO_RETURN means
            // its close_notify arrived; a timeout keeps waiting; any other error ends the wait
            // without setting m_closeNotify.
            while (!m_stop && clock.elapsed() < kPatienceMs) {
                char byte = 0;
                const int count = SSL_read(ssl.get(), &byte, 1);
                if (count > 0)
                    continue;
                const int reason = SSL_get_error(ssl.get(), count);
                if (reason == SSL_ERROR_ZERO_RETURN) {
                    m_closeNotify = true;
                    break;
                }
                if (reason != SSL_ERROR_WANT_READ)
                    break;
            }
        }
        break;
    case Ending::AbruptClose:
        // serve then closes the socket without SSL_shutdown, so no close_notify is sent.
        SSL_write(ssl.get(), m_reply.constData(), int(m_reply.size()));
        break;
    case Ending::Endless:
        if (SSL_write(ssl.get(), m_reply.constData(), int(m_reply.size())) <= 0 || m_repeated.isEmpty())
            break;
        // Writes until a write fails because the client reset the connection or stopped reading
        // past the one-second send limit, or until the destructor sets m_stop.
        while (!m_stop && SSL_write(ssl.get(), m_repeated.constData(), int(m_repeated.size())) > 0) {
        }
        break;
    case Ending::TicketsThenReset: {
        // The tickets reach the client together with the reset.
        for (int ticket = 0; ticket < 2; ++ticket)
            SSL_new_session_ticket(ssl.get());
        // The tickets are only queued by SSL_new_session_ticket; this call writes them out.
        SSL_do_handshake(ssl.get());
        // Linger on with a zero time makes the close in serve send a reset instead of an orderly
        // close.
        const linger abort {1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
    }
    }
}

} // namespace kelvane::test
