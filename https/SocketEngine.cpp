/*
 * Runs one TCP connection for the layers above. connect() makes a non-blocking socket whose read,
 * write, connect and close notifications arrive as window messages at handleMessage, which passes
 * them to onSocketEvent. Reads fill the ReceiveBuffer, and deliverPieces hands its pieces to the
 * firewall negotiator, which passes them on upward. A close asked for while a read is handing
 * pieces up is only recorded in m_closePending and m_closeCode, and is carried out once the read
 * returns. waitPass and waitWhile pump the thread's message queue for the blocking operations
 * above, and fail() leaves each failure's text in m_message.
 */
#include "https/SocketEngine.h"

#include "https/ResultCodes.h"
#include "platform/TextEncoding.h"
#include "platform/sockets/MessageQueue.h"
#include "platform/sockets/SocketErrors.h"

namespace kelvane::plexant {

using namespace platform::sockets;

namespace {
QByteArray ansi(const QString& text) { return platform::encoding::toAnsi(text); }
QString fromAnsi(const QByteArray& bytes) { return platform::encoding::fromAnsi(bytes); }
} // namespace

// The notification window sends every message to handleMessage. Loading the library here gives
// each engine one hold on it, which the destructor gives back.
SocketEngine::SocketEngine(ConnectionEvents& upper)
    : m_firewall(*this, upper)
    , m_window([this](const WindowMessage& message) { handleMessage(message); })
{
    setWinsockLoaded(true);
}

// Closes without telling the layers above, so a dying engine raises no events.
SocketEngine::~SocketEngine()
{
    if (hasSocket())
        closeQuietly();
    setWinsockLoaded(false);
}

// A function-local static: it is built on first use and shared by every engine in the process.
SocketLayer& SocketEngine::socketLayer()
{
    // One socket layer for the whole library, as the process once had one Winsock.
    static SocketLayer layer(kMaxLibraryPath);
    return layer;
}

void SocketEngine::setWinsockLoaded(bool loaded)
{
    // m_holdsLibrary turns a repeat of the same value into a no-op, so this engine never loads
    // twice and never unloads without having loaded.
    if (loaded == m_holdsLibrary)
        return;
    if (loaded) {
        // A refused load leaves its reason as the library description.
        m_holdsLibrary = socketLayer().load();
        return;
    }
    socketLayer().unload();
    m_holdsLibrary = false;
}

int SocketEngine::resolve(const QByteArray& host, quint32& address)
{
    // Zeroed first so that a failed lookup leaves 0, which connect() refuses as an invalid
    // address.
    address = 0;
    const QString name = fromAnsi(host);
    // Dotted text is parsed without a lookup; only other text goes to name resolution.
    if (const auto dotted = api().parseAddress(name)) {
        address = *dotted;
        return code::Ok;
    }
    if (const auto found = api().resolveHost(name)) {
        address = *found;
        return code::Ok;
    }
    const int error = api().lastError();
    // Without a loaded library this answers success with address 0, so the failure shows up later
    // when connect() refuses 0.0.0.0.
    return error == error::NotInitialised ? code::Ok : error;
}

int SocketEngine::setRemoteHost(const QByteArray& host)
{
    if (hasSocket())
        return fail(code::RemoteHostInUse,
                    "You cannot change the RemoteHost at this time. A connection is in progress.");
    m_remoteHost = host;
    m_remoteAddress = 0;
    // Through a firewall the remote address stays 0; connect() then dials the firewall's address
    // instead.
    if (host.isEmpty() || m_firewall.type() != FirewallNegotiator::None)
        return code::Ok;
    const int result = resolve(host, m_remoteAddress);
    return result == code::Ok ? result : fail(result);
}

int SocketEngine::setRemotePort(quint16 port)
{
    if (hasSocket())
        return fail(code::RemotePortInUse,
                    "You cannot change the RemotePort at this time. A connection is in progress.");
    m_remotePort = port;
    return code::Ok;
}

int SocketEngine::setLocalHost(const QByteArray& host)
{
    // Reset before resolving, so a failed lookup leaves 0, which binds to any local address.
    m_localAddress = 0;
    if (host.isEmpty())
        return code::Ok;
    const int result = resolve(host, m_localAddress);
    return result == code::Ok ? result : fail(result);
}

QByteArray SocketEngine::localHost() const
{
    // The fallbacks run in order: the socket's bound address, then the address that was set, then
    // the machine name cut to 100 characters, and last the text of the socket error.
    if (m_connected) {
        SocketAddress bound;
        if (api().localAddress(m_socket, bound) == 0)
            return ansi(api().addressText(bound.address));
    }
    if (m_localAddress != 0)
        return ansi(api().addressText(m_localAddress));
    if (const auto name = api().hostName())
        return ansi(name->left(100));
    return ansi(describeSocketError(api().lastError()));
}

int SocketEngine::connect()
{
    // fail(code) keeps a message that is already set, so the old one is cleared for this attempt's
    // text.
    clearMessage();
    if (hasSocket())
        return fail(code::AlreadyConnected,
                    "Already connected. If you want to reconnect, close the current connection first.");
    // Through a firewall the TCP connection goes to the firewall's host and port; the negotiator
    // then reaches the remote host.
    const bool viaFirewall = m_firewall.type() != FirewallNegotiator::None;
    const quint32 address = viaFirewall ? m_firewall.address() : m_remoteAddress;
    const quint16 port = viaFirewall ? m_firewall.port() : m_remotePort;
    if (address == 0)
        return fail(code::InvalidAddress, viaFirewall ? "The FirewallHost address is invalid (0.0.0.0)."
                                                      : "The RemoteHost address is invalid (0.0.0.0).");
    if (port == 0)
        return fail(code::ZeroPort, viaFirewall ? "The FirewallPort is invalid (0)."
                                                : "RemotePort can't be zero. Please specify a valid service port number.");

    m_socket = api().socket();
    if (!hasSocket())
        return fail(api().lastError());
    // Per-connection state is reset before any notification for the new socket can arrive.
    m_buffer.clear();
    m_closePending = false;
    m_closedByPeer = false;
    m_overflowReported = false;
    // The && chain stops at the first call that fails, so lastError() below belongs to that call.
    // asyncSelect routes the four events to this engine's window as kSocketMessage.
    const bool prepared = api().bind(m_socket, {m_localAddress, m_localPort}) == 0
        && api().setOption(m_socket, SocketOption::KeepAlive, m_keepAlive ? 1 : 0) == 0
        && api().setLinger(m_socket, !m_linger, 0) == 0
        && api().setOption(m_socket, SocketOption::OutOfBandInline, 1) == 0
        && api().asyncSelect(m_socket, m_window.handle(), kSocketMessage,
                             event::Read | event::Write | event::Connect | event::Close)
            == 0;
    // A non-blocking connect usually answers WouldBlock, and that counts as started: the outcome
    // arrives later as an event::Connect notification.
    const bool started = prepared
        && (api().connect(m_socket, {address, port}) == 0 || api().lastError() == error::WouldBlock);
    if (!started) {
        // The error is read before closeQuietly, whose own socket call could overwrite it.
        const int error = api().lastError();
        closeQuietly();
        return fail(error);
    }
    return code::Ok;
}

int SocketEngine::send(const char* data, int length, int& sent)
{
    sent = 0;
    if (!hasSocket()) {
        // The last error is set too, so callers that read api().lastError() see NotConnected.
        api().setLastError(error::NotConnected);
        return fail(error::NotConnected);
    }
    const int taken = api().send(m_socket, data, length);
    if (taken == SocketError) {
        const int error = api().lastError();
        // WouldBlock goes back without fail(), so no message is set: a full socket buffer is not a
        // failure, and the Write notification reaches onReadyToSend later.
        return error == error::WouldBlock ? error : fail(error);
    }
    sent = taken;
    // Example: length 1000 with 600 taken gives sent = 600 and WouldBlock; the caller sends the
    // other 400 later.
    if (taken < length)
        return error::WouldBlock;
    return code::Ok;
}

void SocketEngine::postRead() const
{
    // A read under way hands up what the change lets through itself, within its pass.
    if (m_receiving && hasSocket() && !m_insideRead)
        m_window.post(kSocketMessage, static_cast<quintptr>(m_socket), notificationParameter(event::Read, 0));
}

void SocketEngine::setDelimiter(const QByteArray& delimiter, bool anyByte)
{
    m_buffer.setDelimiter(delimiter, anyByte);
    postRead();
}

void SocketEngine::setReceiving(bool on)
{
    m_receiving = on;
    postRead();
}

void SocketEngine::handleMessage(const WindowMessage& message)
{
    // Notifications for any other socket, such as one closed earlier, go to the default procedure
    // and never touch the current connection.
    if (message.message != kSocketMessage || static_cast<SocketHandle>(message.wParam) != m_socket || !hasSocket()) {
        NotificationWindow::defaultProcedure(message);
        return;
    }
    onSocketEvent(notificationEvent(message.lParam), notificationError(message.lParam));
}

void SocketEngine::onSocketEvent(int socketEvent, int error)
{
    switch (socketEvent) {
    case event::Read:
        // Set even when no read starts now, so that read() knows another notification is already
        // queued and does not stop its pass early.
        m_readNotified = true;
        // m_insideRead keeps a read from starting again inside itself when a handler above pumps
        // messages during a read.
        if (m_receiving && !m_insideRead) {
            m_insideRead = true;
            read(ReadMode::Normal);
            m_insideRead = false;
            // A close asked for while the read handed pieces up is finished now.
            if (m_closePending) {
                m_closePending = false;
                disconnect(m_closeCode);
            }
        }
        break;
    case event::Write:
        m_firewall.onReadyToSend();
        break;
    case event::Connect:
        if (error == 0) {
            m_connected = true;
            api().setOption(m_socket, SocketOption::OutOfBandInline, 1);
            m_firewall.onConnected(code::Ok);
        } else {
            m_connected = false;
            // A failed connect closes the socket quietly; its error goes up as the result of the
            // connect, not as a disconnect.
            closeQuietly();
            m_firewall.onConnected(error);
        }
        break;
    case event::Close:
        m_closedByPeer = true;
        m_insideRead = true;
        // Final mode reads what is left; it neither gives up the thread after the time slice nor
        // marks a pending close when recv answers 0.
        read(ReadMode::Final);
        m_insideRead = false;
        // A code recorded during this read, such as a broken connection or an overflow, replaces
        // the error the notification carried.
        if (m_closePending) {
            m_closePending = false;
            error = m_closeCode;
        }
        disconnect(error);
        break;
    default:
        break;
    }
}

void SocketEngine::unread(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        m_buffer.prepend(bytes);
}

void SocketEngine::deliverPieces()
{
    // Both conditions are checked on every round, because a handler above may close the connection
    // or stop receiving.
    while (hasSocket() && m_receiving) {
        // A firewall's replies are not lines: the negotiator takes what arrives as it came.
        if (m_firewall.negotiating()) {
            if (m_buffer.isEmpty())
                return;
            // During negotiation everything buffered goes over at once, flagged incomplete.
            m_firewall.onDataIn(m_buffer.takeRest(), false);
            continue;
        }
        auto piece = m_buffer.nextPiece();
        if (!piece)
            return;
        m_firewall.onDataIn(*piece, true);
    }
}

void SocketEngine::deliverRest()
{
    // Used when no more bytes will come: whatever is left without its delimiter goes up as one
    // incomplete piece.
    deliverPieces();
    if (hasSocket() && m_receiving && !m_buffer.isEmpty())
        m_firewall.onDataIn(m_buffer.takeRest(), false);
}

int SocketEngine::read(ReadMode mode)
{
    QElapsedTimer pass;
    pass.start();
    bool received = false;
    for (;;) {
        // The time allowed holds however fast the peer sends: past the deadline nothing
        // more is read, and the wait that runs the action stops.
        if (!hasSocket() || !m_receiving || m_interruptRequested || deadlinePassed())
            return code::Ok;
        // Buffered pieces go up before each recv, so the buffer's free space reflects what is
        // really waiting.
        deliverPieces();
        if (!hasSocket() || !m_receiving || m_closePending)
            return code::Ok;
        // However fast the peer sends, the thread's other events run between passes: the
        // socket's next read notification, which the last recv asked for, starts the next.
        if (mode == ReadMode::Normal && received && !m_readNotified && pass.elapsed() >= kReadPassMilliseconds)
            return code::Ok;
        const int room = m_buffer.freeSpace();
        if (room == 0) {
            // A piece longer than the buffer may grow: the peer sends something else than
            // what this connection expects. Nothing more is read from it.
            const QByteArray text = "Received line is too long.";
            // Receiving stops and the close is left pending, so onSocketEvent closes with
            // NoBufferSpace once this read returns; m_overflowReported limits the report to once
            // per connection.
            m_receiving = false;
            m_closePending = true;
            m_closeCode = error::NoBufferSpace;
            if (!m_overflowReported) {
                m_overflowReported = true;
                setMessage(text);
                m_firewall.onError(error::NoBufferSpace, text);
            }
            return error::NoBufferSpace;
        }
        const int count = api().recv(m_socket, m_buffer.reserve(room), room);
        m_buffer.commit(count);
        received = true;
        // A new recv answers any notification that came before it.
        m_readNotified = false;
        if (count == SocketError) {
            const int error = api().lastError();
            if (error == error::WouldBlock)
                return code::Ok;
            // The connection broke: it closes with the error, which the close notification
            // that follows no longer carries.
            m_closedByPeer = true;
            m_closePending = true;
            m_closeCode = error;
            // Aborted, reset and not-a-socket errors are not reported as errors, but the
            // connection still closes with their code.
            if (error != error::NotSocket && error != error::ConnectionAborted && error != error::ConnectionReset)
                m_firewall.onError(error, "socket error in recv: " + QByteArray::number(error));
            return error;
        }
        // Drain mode makes a single recv and then hands up everything; a count of 0 means the peer
        // finished sending.
        if (count == 0 || mode == ReadMode::Drain) {
            deliverRest();
            if (mode == ReadMode::Drain)
                return code::Ok;
            // The peer closed: the close notification finishes the connection.
            m_closedByPeer = true;
            // In Final mode the close is already being handled, so no close is left pending.
            if (mode == ReadMode::Normal) {
                m_closePending = true;
                m_closeCode = code::Ok;
            }
            return code::Ok;
        }
    }
}

int SocketEngine::disconnect(int code)
{
    // Without a socket only the state is reset; nothing is reported upward.
    if (!hasSocket()) {
        resetConnection();
        return code::Ok;
    }
    // Notifications are switched off first, so no more events for this socket arrive while it
    // closes.
    api().asyncSelect(m_socket, m_window.handle(), 0, 0);
    // Inside a read the close is put off: the read finishes its pass, and onSocketEvent then calls
    // disconnect again with m_closeCode.
    if (m_insideRead) {
        m_closePending = true;
        m_closeCode = code;
        return code::Ok;
    }
    // A clean close first makes one Drain read, so bytes that have already arrived still go up.
    if (m_receiving && code == code::Ok) {
        m_insideRead = true;
        read(ReadMode::Drain);
        m_insideRead = false;
    }
    const int closed = api().closesocket(m_socket);
    const int closeError = closed == SocketError ? api().lastError() : 0;
    m_socket = InvalidSocket;
    // Captured before resetConnection clears it.
    const bool wasConnected = m_connected;
    resetConnection();
    // The layer above hears of the close only when the connection had been made or the close
    // succeeded.
    if (wasConnected || closed == 0)
        m_firewall.onDisconnected(code);
    return closeError == 0 ? code::Ok : fail(closeError);
}

void SocketEngine::closeQuietly()
{
    // Any error from the close is ignored, and nothing goes up.
    api().closesocket(m_socket);
    m_socket = InvalidSocket;
    resetConnection();
}

void SocketEngine::resetConnection()
{
    m_connected = false;
    m_insideRead = false;
    m_closePending = false;
    // Receiving turns back on for the next connection. m_closedByPeer is left as it is, so
    // closedByPeer() still answers during onDisconnected; connect() resets it.
    m_receiving = true;
    m_buffer.clear();
}

void SocketEngine::armTimeout()
{
    m_interrupted = false;
    // A timeout of 0 leaves no clock, and deadlinePassed() then always answers false.
    if (m_timeoutMs == 0) {
        m_deadlineClock.reset();
        return;
    }
    m_deadlineClock.emplace();
    m_deadlineClock->start();
}

bool SocketEngine::takeInterrupted()
{
    const bool was = m_interrupted;
    m_interrupted = false;
    return was;
}

bool SocketEngine::waitPass(int milliseconds)
{
    const auto interrupt = [this] {
        m_interruptRequested = false;
        m_interrupted = true;
        setMessage("Interrupted.");
        return false;
    };
    // Checked both before and after dispatching, so a request made inside a dispatched handler
    // ends this pass.
    if (m_interruptRequested)
        return interrupt();
    auto& queue = MessageQueue::current();
    if (const auto next = queue.nextMessage(milliseconds)) {
        if (next->window == 0 && next->message == platform::sockets::message::Quit) {
            // The quit message is posted again, so the host's own loop still sees it.
            queue.postQuit(static_cast<int>(next->wParam));
            return false;
        }
        queue.dispatch(*next);
        if (next->message == platform::sockets::message::Close || !m_window.exists())
            return false;
    }
    if (m_interruptRequested)
        return interrupt();
    if (deadlinePassed()) {
        m_interrupted = true;
        setMessage("Timeout.");
        return false;
    }
    return m_window.exists();
}

int SocketEngine::waitWhile(const std::function<bool()>& busy, int milliseconds)
{
    // busy is checked before each pass; if it is false from the start, the queue is not pumped at
    // all.
    while (busy()) {
        if (!waitPass(milliseconds))
            return code::Interrupted;
    }
    return code::Ok;
}

int SocketEngine::fail(int code)
{
    // The first failure's text wins until clearMessage(); success leaves the message untouched.
    if (code == code::Ok || !m_message.isEmpty())
        return code;
    if (code == code::Interrupted)
        setMessage("Interrupted.");
    else if (code == code::OutOfMemory)
        setMessage("Out of memory.");
    else
        setMessage(ansi(describeSocketError(code)));
    return code;
}

int SocketEngine::fail(int code, const QByteArray& text)
{
    // Unlike fail(code), this overwrites any message already set.
    setMessage(text);
    return code;
}

} // namespace kelvane::plexant
