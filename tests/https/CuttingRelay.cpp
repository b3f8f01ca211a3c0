/*
 * Relays loopback connections to a TLS server on a background thread and ends each one partway
 * through a server record. The constructor opens the listener before starting the thread. serve
 * hands accepted clients one at a time to relay, which forwards both ways and asks cutPoint where
 * to stop. Only the atomic stop flag is shared with the destructor, and the 50 ms poll timeouts
 * let the thread see it.
 */
#include "tests/https/CuttingRelay.h"

#include "tests/https/LoopbackSockets.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace kelvane::test {

namespace {

constexpr qint64 kRecordHeader = 5;

bool sendAll(int socket, const char* data, qint64 length)
{
    while (length > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE; partial sends loop on the remainder.
        const ssize_t sent = ::send(socket, data, size_t(length), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= sent;
    }
    return true;
}

} // namespace

CuttingRelay::CuttingRelay(quint16 serverPort, qint64 cutAt)
    : m_serverPort(serverPort)
    , m_cutAt(cutAt)
{
    m_listener = listeningOnLoopback(m_port);
    // The listener and port are set before the thread starts, since serve reads m_listener at
    // once.
    m_thread = std::thread([this] { serve(); });
}

CuttingRelay::~CuttingRelay()
{
    m_stop = true;
    // Joining before closing keeps the thread from polling a closed descriptor.
    m_thread.join();
    ::close(m_listener);
}

QString CuttingRelay::url(const QString& path) const { return QStringLiteral("https://localhost:%1%2").arg(m_port).arg(path); }

void CuttingRelay::serve()
{
    while (!m_stop) {
        pollfd ready {m_listener, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        relay(client);
        ::close(client);
    }
}

qint64 CuttingRelay::cutPoint(const QByteArray& stream) const
{
    // Walks the record headers up to the record that holds byte `cutAt`.
    qint64 start = 0;
    for (;;) {
        if (start + kRecordHeader > stream.size())
            return -1;
        // Bytes 3 and 4 of a record header hold its body length, big-endian; end is the offset
        // just past that record.
        const qint64 length = (quint8(stream.at(start + 3)) << 8) | quint8(stream.at(start + 4));
        const qint64 end = start + kRecordHeader + length;
        // With a first record of length 100 (end 105), cutAt 50 returns 50, while cutAt 105 moves
        // to the header at 105 and returns 106 once all five of its bytes have arrived.
        if (start == m_cutAt)
            return m_cutAt + 1;
        if (end > m_cutAt)
            return m_cutAt;
        start = end;
    }
}

void CuttingRelay::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(m_serverPort);
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        return;
    }
    QByteArray stream; // everything the server sent on this connection
    qint64 passed = 0;
    bool open = true;
    while (open && !m_stop) {
        pollfd ready[2] {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ready, 2, 50) <= 0)
            continue;
        char buffer[16384];
        if (ready[0].revents) {
            const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
            open = count > 0 && sendAll(server, buffer, count);
        }
        if (open && ready[1].revents) {
            const ssize_t count = ::recv(server, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            stream.append(buffer, count);
            const qint64 cut = cutPoint(stream);
            // Up to `cutAt` everything passes; the rest once it is known where the cut falls.
            const qint64 limit = std::min<qint64>(stream.size(), cut < 0 ? m_cutAt : cut);
            // Before the cut is known, limit is at most cutAt, and cut is never below cutAt, so
            // limit never falls behind passed.
            open = sendAll(client, stream.constData() + passed, limit - passed);
            passed = limit;
            // Reaching the cut ends relay, and both sockets get closed with the client left
            // mid-record.
            if (cut >= 0 && passed == cut)
                break;
        }
    }
    ::close(server);
}

} // namespace kelvane::test
