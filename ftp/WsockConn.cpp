/*
 * A connection goes through connect (or adopt), then the control's notifications arrive through
 * handleNotification, and it ends with disconnect or closeHard. Reading runs in passes: recv fills
 * the receive buffer, and deliverPieces hands its delimited pieces to onData. A pass stops when
 * receiving goes off, when its time runs out, or when the host asks for an interrupt. m_insideRead
 * marks a running pass. A disconnect or a Close that arrives during a pass is deferred through
 * m_closePending, and the pass carries it out when it ends.
 */
#include "ftp/WsockConn.h"

#include "ftp/FtpCodes.h"
#include "ftp/WsockCtrl.h"
#include "platform/sockets/SocketErrors.h"

#include <QElapsedTimer>

namespace kelvane::ftp {

using namespace platform::sockets;

namespace {
constexpr int kSelectedEvents = event::Read | event::Write | event::Connect | event::Close;
} // namespace

CWsockConn::CWsockConn(CWsockCtrl& control, int bufferCapacity) : m_control(control), m_buffer(bufferCapacity) {}

CWsockConn::~CWsockConn()
{
    closeHard();
    // Only a connection flagged as holding the socket layer unloads it here.
    if (holdsSocketLayer)
        CWsockCtrl::socketLayer().unload();
}

SocketLibrary& CWsockConn::api() const { return CWsockCtrl::socketLayer().api(); }

int CWsockConn::setRemoteHost(const QString& host)
{
    m_message.clear();
    if (hasSocket()) {
        m_message = text::RemoteHostBusy;
        return code::RemoteHostBusy;
    }
    if (host.isEmpty()) {
        m_remoteAddress = 0;
        return 0;
    }
    if (const auto dotted = api().parseAddress(host)) {
        m_remoteAddress = *dotted;
        return 0;
    }
    const auto resolved = api().resolveHost(host);
    if (!resolved) {
        // Without the socket layer, the address keeps whatever value it had and no error is
        // reported.
        const int failure = api().lastError();
        // Without the socket layer the name is simply not known yet.
        return failure == error::NotInitialised ? 0 : failure;
    }
    m_remoteAddress = *resolved;
    return 0;
}

int CWsockConn::setRemotePort(quint16 port)
{
    m_message.clear();
    if (hasSocket()) {
        m_message = text::RemotePortBusy;
        return code::RemotePortBusy;
    }
    m_remotePort = port;
    return 0;
}

QString CWsockConn::remoteHostText()
{
    if (m_remoteAddress == 0)
        return {};
    // Formatted here: the address stays readable while the socket layer is not loaded.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m_remoteAddress >> 24)
        .arg((m_remoteAddress >> 16) & 0xFF)
        .arg((m_remoteAddress >> 8) & 0xFF)
        .arg(m_remoteAddress & 0xFF);
}

QString CWsockConn::localHostText()
{
    SocketAddress local;
    // When not connected, or when the local address cannot be read, the machine's name is used,
    // cut to 100 characters.
    if (m_connected && api().localAddress(m_socket, local) == 0)
        return api().addressText(local.address);
    if (const auto name = api().hostName())
        return name->left(100);
    return socketErrorSentence(api().lastError());
}

int CWsockConn::fail(int socketCall)
{
    const int failure = api().lastError();
    api().closesocket(m_socket);
    reset();
    // The socket layer's own error is preferred; socketCall is answered only when the layer
    // reports none.
    return failure != 0 ? failure : socketCall;
}

int CWsockConn::connect()
{
    m_message.clear();
    if (hasSocket()) {
        m_message = text::AlreadyConnected;
        return code::AlreadyConnected;
    }
    // A new socket starts with an empty buffer and with no deferred close left over from the
    // previous one.
    m_buffer.clear();
    m_closePending = false;
    if (m_remoteAddress == 0) {
        m_message = text::InvalidAddress;
        return code::InvalidAddress;
    }
    if (m_remotePort == 0) {
        m_message = text::ZeroPort;
        return code::ZeroPort;
    }
    // This becomes true only when a Connect notification arrives without an error.
    m_connected = false;
    m_socket = api().socket();
    if (m_socket == InvalidSocket) {
        const int failure = api().lastError();
        reset();
        return failure;
    }
    // The socket is bound with address 0 and port 0 before it connects.
    if (api().bind(m_socket, SocketAddress {0, 0}) != 0)
        return fail(error::InvalidArgument);
    // Keep-alive off, an ordinary close, urgent bytes in line; refusals of these do not stop
    // the connection. The system's socket buffers keep their own sizes: 2048-byte ones stall
    // every transfer on waits for delayed acknowledgements.
    api().setOption(m_socket, SocketOption::KeepAlive, 0);
    api().setLinger(m_socket, false, 0);
    api().setOption(m_socket, SocketOption::OutOfBandInline, 1);
    if (api().asyncSelect(m_socket, m_control.windowHandle(), CWsockCtrl::SocketMessage, kSelectedEvents) != 0)
        return fail(error::InvalidArgument);
    // The socket connects asynchronously, so WouldBlock is the expected answer rather than a
    // failure; the outcome arrives later as the Connect notification.
    if (api().connect(m_socket, SocketAddress {m_remoteAddress, m_remotePort}) != 0
        && api().lastError() != error::WouldBlock)
        return fail(error::InvalidArgument);
    return 0;
}

void CWsockConn::adopt(SocketHandle accepted)
{
    m_buffer.clear();
    m_closePending = false;
    // An accepted socket is already connected, so no Connect notification is awaited for it.
    m_socket = accepted;
    m_connected = true;
}

void CWsockConn::reset()
{
    // The remote address, the port and the buffer are left as they are. Receiving turns back on,
    // ready for the next socket.
    m_socket = InvalidSocket;
    m_connected = false;
    m_lastSent = 0;
    m_insideRead = false;
    m_receiving = true;
}

int CWsockConn::disconnect(int code)
{
    if (!hasSocket()) {
        reset();
        return 0;
    }
    // Notifications stop first, so no Read or Close for this socket reaches the connection while
    // it is being closed.
    api().asyncSelect(m_socket, 0, 0, 0);
    // A pass is running, perhaps the one whose onData called this. The pass performs the close
    // when its loop ends, using this code.
    if (m_insideRead) {
        m_closePending = true;
        m_pendingCloseCode = code;
        return 0;
    }
    // Bytes still waiting are read once more and delivered before the socket goes.
    if (m_receiving)
        read(ReadMode::Drain);
    const bool wasConnected = m_connected;
    const int closed = api().closesocket(m_socket);
    const int failure = closed != 0 ? api().lastError() : 0;
    reset();
    // A close that failed on a socket that never connected gives no Disconnected notification.
    if (closed == 0 || wasConnected)
        onDisconnected(code);
    return failure;
}

void CWsockConn::closeHard()
{
    if (!hasSocket())
        return;
    api().asyncSelect(m_socket, 0, 0, 0);
    // Lingering on with a zero timeout makes closesocket reset the connection instead of closing
    // it gracefully.
    api().setLinger(m_socket, true, 0);
    api().closesocket(m_socket);
    m_buffer.clear();
    reset();
}

int CWsockConn::send(const char* data, int length, int flags)
{
    m_lastSent = 0;
    if (!m_connected) {
        api().setLastError(error::NotConnected);
        return error::NotConnected;
    }
    const int sent = api().send(m_socket, data, length, flags);
    if (sent == SocketError)
        return api().lastError();
    m_lastSent = sent;
    if (sent > 0)
        m_control.noteProgress();
    // Worked example: length 100 with 40 taken answers WouldBlock, and lastSent() then reads 40.
    return sent < length ? error::WouldBlock : 0;
}

void CWsockConn::setReceiving(bool on)
{
    m_receiving = on;
    // What is buffered or waiting is delivered at once.
    if (on)
        postReadNotification();
}

void CWsockConn::postReadNotification()
{
    // Nothing is posted without a connection, so turning receiving on while still connecting
    // delivers nothing.
    if (m_connected)
        MessageQueue::current().post(WindowMessage {m_control.windowHandle(), CWsockCtrl::SocketMessage,
                                                    static_cast<quintptr>(m_socket),
                                                    notificationParameter(event::Read, 0)});
}

void CWsockConn::setDelimiter(const QByteArray& delimiter, bool anyByte) { m_buffer.setDelimiter(delimiter, anyByte); }

void CWsockConn::handleNotification(int event, int error)
{
    switch (event) {
    case event::Read:
        // A Read that arrives during a running pass is dropped; the running pass keeps reading the
        // socket until its loop stops.
        if (m_receiving && !m_insideRead)
            readNow();
        break;
    case event::Write:
        onReadyToSend();
        break;
    case event::Connect:
        if (error == 0) {
            m_connected = true;
            m_control.noteProgress();
            api().setOption(m_socket, SocketOption::OutOfBandInline, 1);
            onConnected(0);
        } else {
            m_connected = false;
            onConnected(error);
            // onConnected may already have closed the socket. A failed connect never reaches
            // onDisconnected.
            if (hasSocket()) {
                api().asyncSelect(m_socket, 0, 0, 0);
                api().closesocket(m_socket);
                reset();
            }
        }
        break;
    case event::Close:
        // Bytes still in the socket are read in Final mode and delivered whole before the close.
        // During a pass, disconnect only defers the close instead.
        if (!m_insideRead)
            read(ReadMode::Final);
        disconnect(error);
        break;
    default:
        break;
    }
}

int CWsockConn::readNow()
{
    if (m_insideRead)
        return 0;
    return read(ReadMode::Normal);
}

CWsockConn::Delivery CWsockConn::deliverPieces(const QElapsedTimer* pass)
{
    QByteArrayView piece;
    bool complete = false;
    // This stops as soon as an onData handler turns receiving off or closes the socket.
    while (m_receiving && hasSocket()) {
        if (!m_buffer.takeNext(piece, complete))
            return Delivery::AllDelivered;
        onData(piece, complete);
        // Time is checked only after each piece has been handled, so a pass runs past its 10 ms by
        // at most one piece's handling.
        if (pass && pass->elapsed() >= ReadPassMilliseconds)
            return Delivery::PassOver;
    }
    return Delivery::Paused;
}

void CWsockConn::deliverRest()
{
    // The unterminated remainder is handed over only once no complete piece is left and receiving
    // is still on.
    if (deliverPieces() != Delivery::AllDelivered)
        return;
    QByteArrayView piece;
    if (m_buffer.takeRest(piece))
        onData(piece, false);
}

void CWsockConn::askForNextPass(bool received)
{
    // A pass that called recv gets the socket's next read notification once there is more to
    // read; pieces it left wait for that, or for the peer's close, which hands over the rest.
    // One that did not asks for the next pass through the host's event loop, after the host's
    // own events; a pass that comes first meanwhile answers it.
    if (received)
        return;
    m_nextPassAsked = true;
    QMetaObject::invokeMethod(
        &m_control,
        [this] {
            // A pass that starts before this queued call runs clears the flag at its start, so
            // this call then posts nothing.
            if (std::exchange(m_nextPassAsked, false))
                postReadNotification();
        },
        Qt::QueuedConnection);
}

int CWsockConn::read(ReadMode mode)
{
    if (!hasSocket() || !m_receiving)
        return 0;
    m_insideRead = true;
    int result = 0;
    bool peerClosed = false;
    // However fast the bytes come, a pass in normal mode ends once it has run for its time (and
    // the events of the piece then delivered): the thread's other events run before the next.
    QElapsedTimer pass;
    pass.start();
    m_nextPassAsked = false;
    bool received = false;
    for (;;) {
        // Only Normal mode is bounded in time; Drain and Final deliver everything they read.
        const Delivery delivery = deliverPieces(mode == ReadMode::Normal ? &pass : nullptr);
        if (delivery == Delivery::Paused || !hasSocket())
            break;
        // A close deferred during this pass ends a Normal read early; the close itself comes after
        // the loop.
        if (m_closePending && mode == ReadMode::Normal)
            break;
        // A host that stopped waiting (from an event of this read) takes no more bytes.
        if (m_control.interruptRequested())
            break;
        if (delivery == Delivery::PassOver) {
            askForNextPass(received);
            break;
        }
        int space = 0;
        char* into = m_buffer.freeSpace(space);
        const int count = api().recv(m_socket, into, space);
        received = true;
        if (count > 0) {
            m_buffer.commit(count);
            m_control.noteProgress();
        }
        // A count of 0 means the peer closed, and the remainder is delivered. In Drain and Final
        // modes each recv delivers everything at once. Drain stops after one recv, while Final
        // keeps reading until 0 or an error.
        if (count == 0 || (count > 0 && mode != ReadMode::Normal)) {
            deliverRest();
            if (count == 0) {
                peerClosed = true;
                break;
            }
            if (mode == ReadMode::Drain)
                break;
            continue;
        }
        if (count > 0)
            continue;
        const int failure = api().lastError();
        // WouldBlock means the socket is empty and ends the pass quietly. NotSocket is answered as
        // the result without calling onError.
        if (failure != error::WouldBlock && failure != error::NotSocket) {
            onError(failure, QStringLiteral("Winsock error in recv()"));
            result = failure;
        } else if (failure == error::NotSocket) {
            result = failure;
        }
        break;
    }
    m_insideRead = false;
    // A peer's close seen in Normal mode disconnects with code 0. In Drain and Final modes the
    // caller closes the socket itself.
    if (m_closePending || (peerClosed && mode == ReadMode::Normal)) {
        const int closeCode = m_closePending ? m_pendingCloseCode : 0;
        m_closePending = false;
        if (hasSocket())
            disconnect(closeCode);
    }
    return result;
}

} // namespace kelvane::ftp
