/*
 * Runs the data side of one FTP transfer. beginTransfer resets the per-transfer state and opens
 * the local file. The socket callbacks (onConnected, onData, onDisconnected, onError) then move
 * bytes between the connection and the local file, the Transfer or DirList events, or the listing
 * line assembler. step is called from the control's waits to send upload blocks or flush held
 * download bytes. Failure paths go through fail, which keeps only the first code and text and
 * aborts, so a later error neither replaces the reason nor ends the transfer twice. In active mode
 * openListenSocket and acceptConnection stand in for connecting out.
 */
#include "ftp/FtpDataConn.h"

#include "ftp/FTPCtrl.h"
#include "ftp/FtpCodes.h"
#include "ftp/FtpControlConn.h"
#include "platform/TextEncoding.h"
#include "platform/sockets/SocketErrors.h"

namespace kelvane::ftp {

using namespace platform::sockets;

namespace {
// Events for an adopted data socket; Accept is registered only on the listening socket in
// openListenSocket.
constexpr int kAcceptedEvents = event::Read | event::Write | event::Close;
} // namespace

CFTPDataConn::CFTPDataConn(CFTPCtrl& control) : CWsockConn(control, ReceiveBuffer::DataCapacity), m_ftp(control) {}

CFTPDataConn::~CFTPDataConn()
{
    // Discarded, not committed: a download that never reached complete leaves no spooled bytes
    // behind.
    m_target.discard();
    m_source.close();
    closeListenSocket();
}

int CFTPDataConn::beginTransfer(Mode mode, const QString& localFile, qint64 startByte)
{
    // The previous transfer's sockets and files are released, and its EndTransfer raised, before
    // its state is overwritten.
    abortTransfer();
    m_mode = mode;
    m_localFile = localFile;
    m_startByte = startByte;
    // Counts include the skipped bytes: resuming at 1000 and receiving 500 gives 1500.
    m_byteCount = startByte;
    m_established = false;
    m_ended = false;
    m_commandSent = false;
    m_failure = 0;
    m_failureText.clear();
    m_listing.clear();
    // Only listings are cut into lines at CRLF.
    setDelimiter(mode == Mode::Listing ? QByteArray("\r\n") : QByteArray(), false);
    return openLocalFile();
}

int CFTPDataConn::awaitLocalPeer()
{
    if (m_mode == Mode::Upload)
        return m_source.awaitingWriter() ? AwaitingPeer : 0;
    // A download's FIFO open answered AwaitingPeer, so the open itself is retried; an upload's
    // file is already open and only waits for its writer.
    return openLocalFile();
}

int CFTPDataConn::openLocalFile()
{
    int failure = 0;
    if (m_mode == Mode::Download)
        failure = m_target.open(m_localFile, m_startByte);
    else if (m_mode == Mode::Upload)
        failure = m_source.open(m_localFile, m_startByte);
    // ToEvents and Listing open nothing and always succeed here.
    if (failure == 0)
        return m_mode == Mode::Upload && m_source.awaitingWriter() ? AwaitingPeer : 0;
    // No failure is recorded, so the caller can keep asking through awaitLocalPeer.
    if (failure == AwaitingPeer)
        return failure;
    // An unreadable upload file is reported without an Error event; every other failure raises
    // one.
    if (m_mode == Mode::Upload && failure == code::LocalFileNotOpened) {
        m_failure = code::NoLocalFile;
        m_failureText = text::UploadFileUnreadable;
        return m_failure;
    }
    const bool tooShort = failure == code::LocalFileTooShort;
    m_ftp.fireError(tooShort ? code::LocalFileSeekFailed : failure, text::OpenFailed);
    m_failure = code::LocalFileIo;
    m_failureText = tooShort ? text::StartBeyondEnd : text::OpenFailed;
    return m_failure;
}

void CFTPDataConn::endTransfer()
{
    // exchange makes EndTransfer fire at most once per established connection, although
    // abortTransfer and onDisconnected both reach here.
    if (!std::exchange(m_established, false))
        return;
    Q_EMIT m_ftp.EndTransfer();
}

void CFTPDataConn::abortTransfer()
{
    closeListenSocket();
    closeHard();
    m_target.discard();
    m_source.close();
    endTransfer();
}

void CFTPDataConn::failWrite()
{
    m_ftp.fireError(code::LocalFileWriteFailed, text::WriteFailed);
    fail(code::LocalFileIo, text::WriteFailed);
}

void CFTPDataConn::fail(int code, const QString& text)
{
    // Only the first failure is kept; later calls do not abort again either.
    if (m_failure != 0)
        return;
    m_failure = code;
    m_failureText = text;
    abortTransfer();
}

int CFTPDataConn::complete()
{
    // The host's events run between the steps of a long copy into an existing file.
    if (m_mode == Mode::Download && !m_target.commit([this] { m_ftp.pumpMessages(0); })) {
        m_ftp.fireError(code::LocalFileWriteFailed, text::WriteFailed);
        m_failure = code::LocalFileIo;
        m_failureText = text::WriteFailed;
        return m_failure;
    }
    return 0;
}

void CFTPDataConn::cutShort()
{
    if (m_failure == 0)
        m_ftp.fireError(error::ConnectionAborted, socketErrorSentence(error::ConnectionAborted));
    // The Error event is raised only if nothing failed before; fail then keeps the earlier reason.
    fail(error::ConnectionAborted);
}

void CFTPDataConn::onConnected(int code)
{
    if (code != 0) {
        // A failed connect is recorded with no text and no Error event here.
        fail(code);
        return;
    }
    m_established = true;
    m_ended = false;
    m_byteCount = m_startByte;
    Q_EMIT m_ftp.StartTransfer();
}

void CFTPDataConn::onData(QByteArrayView piece, bool complete)
{
    // After a failure the connection is being reset; pieces still delivered are dropped.
    if (m_failure != 0)
        return;
    m_byteCount += piece.size();
    switch (m_mode) {
    case Mode::ToEvents:
        m_ftp.fireTransfer(m_byteCount, platform::encoding::fromAnsi(piece.toByteArray()));
        break;
    case Mode::Download:
        switch (m_target.write(piece)) {
        case DownloadTarget::Write::Failed: failWrite(); return;
        // The file is behind: nothing more is received until it took what it holds.
        case DownloadTarget::Write::Held: setReceiving(false); break;
        case DownloadTarget::Write::Done: break;
        }
        m_ftp.fireTransfer(m_byteCount, QString());
        break;
    case Mode::Listing:
        deliverListing(piece, complete);
        break;
    case Mode::Upload: break;
    }
}

void CFTPDataConn::deliverListing(QByteArrayView piece, bool complete)
{
    switch (m_listing.add(piece, complete)) {
    case LineAssembler::Result::Partial: break;
    case LineAssembler::Result::Line: m_ftp.fireDirList(m_ftp.m_encoding.decode(m_listing.line())); break;
    case LineAssembler::Result::TooLong:
        m_ftp.fireError(code::UnexpectedReply, text::UnexpectedReply);
        fail(code::UnexpectedReply, text::UnexpectedReply);
        break;
    }
}

void CFTPDataConn::onDisconnected(int code)
{
    if (code != 0) {
        if (m_failure == 0)
            m_ftp.fireError(code, socketErrorSentence(code));
        fail(code);
        return;
    }
    // An upload ends when this side closes after the last byte, never when the server does.
    if (m_mode == Mode::Upload && m_source.isOpen()) {
        cutShort();
        return;
    }
    // A listing's last line may end with the connection instead of a line end.
    QByteArray last;
    // The unfinished line is delivered only when nothing failed.
    if (m_mode == Mode::Listing && m_failure == 0 && m_listing.takeUnfinished(last))
        m_ftp.fireDirList(m_ftp.m_encoding.decode(last));
    // ended() also waits for a download's held bytes to be written.
    m_ended = true;
    endTransfer();
}

void CFTPDataConn::onError(int code, const QString& text)
{
    if (m_failure == 0)
        m_ftp.fireError(code, text);
    fail(code);
}

void CFTPDataConn::step(bool& busy)
{
    // Only an upload block the socket took whole sets busy again.
    busy = false;
    if (uploading())
        sendUploadBlock(busy);
    else if (m_target.holding() != 0 && m_failure == 0)
        writeHeldBytes();
}

bool CFTPDataConn::uploading() const
{
    // The server expects data only after the transfer command went out.
    return m_mode == Mode::Upload && m_commandSent && m_source.isOpen() && isConnected() && m_failure == 0;
}

void CFTPDataConn::writeHeldBytes()
{
    const qsizetype before = m_target.holding();
    switch (m_target.writeHeld()) {
    case DownloadTarget::Write::Failed: failWrite(); return;
    case DownloadTarget::Write::Held:
        // Progress is noted only when the held bytes shrink, so a FIFO reader that takes nothing
        // lets the stall timeout run.
        if (m_target.holding() < before)
            control().noteProgress();
        return;
    case DownloadTarget::Write::Done:
        control().noteProgress();
        // The socket may already be closed after an orderly end; receiving is switched back on
        // only while it exists.
        if (hasSocket())
            setReceiving(true);
        return;
    }
}

void CFTPDataConn::sendUploadBlock(bool& busy)
{
    QByteArrayView bytes;
    switch (m_source.pending(bytes)) {
    case UploadSource::Read::Failed: fail(code::LocalFileIo, text::ReadFailed); return;
    case UploadSource::Read::NotYet: return;
    case UploadSource::Read::End:
        // The whole file went: closing in order tells the server it is complete.
        m_source.close();
        disconnect();
        return;
    case UploadSource::Read::Bytes: break;
    }
    const int result = send(bytes.data(), static_cast<int>(bytes.size()));
    // A partial send still advances the file by what went out, even when send reports an error.
    if (lastSent() > 0) {
        m_source.advance(lastSent());
        m_byteCount = m_source.position();
        m_ftp.fireTransfer(m_byteCount, QString());
    }
    // WouldBlock is not a failure: the next step tries again with the same position.
    if (result == 0)
        busy = true;
    else if (result != error::WouldBlock)
        fail(result);
}

int CFTPDataConn::openListenSocket(quint32 localAddress)
{
    closeListenSocket();
    // Port 0 lets the system pick one; the backlog of 1 admits only the server's connection.
    m_listener = api().socket();
    if (m_listener == InvalidSocket)
        return api().lastError();
    if (api().bind(m_listener, SocketAddress {localAddress, 0}) != 0 || api().listen(m_listener, 1) != 0
        || api().asyncSelect(m_listener, control().windowHandle(), CWsockCtrl::SocketMessage, event::Accept) != 0) {
        // The error is read before closeListenSocket, whose own calls could replace it.
        const int failure = api().lastError();
        closeListenSocket();
        return failure;
    }
    return 0;
}

void CFTPDataConn::closeListenSocket()
{
    if (m_listener == InvalidSocket)
        return;
    // Async notification is turned off before the handle is closed.
    api().asyncSelect(m_listener, 0, 0, 0);
    api().closesocket(m_listener);
    m_listener = InvalidSocket;
}

void CFTPDataConn::acceptConnection(quint32 server)
{
    SocketAddress peer;
    const SocketHandle accepted = api().accept(m_listener, &peer);
    if (accepted == InvalidSocket) {
        m_ftp.fireError(code::AcceptFailed, text::AcceptFailed);
        return;
    }
    // Another address's connection is closed and the listener kept open.
    if (peer.address != server) {
        // Someone else got to the port first: the server's connection may still come.
        api().asyncSelect(accepted, 0, 0, 0);
        api().closesocket(accepted);
        return;
    }
    // The listener closes once the server's connection is taken, and any earlier data socket is
    // reset first.
    closeListenSocket();
    closeHard();
    adopt(accepted);
    control().noteProgress();
    if (api().asyncSelect(accepted, control().windowHandle(), CWsockCtrl::SocketMessage, kAcceptedEvents) != 0)
        m_ftp.fireError(code::SelectFailed, text::SelectFailed);
    onConnected(0);
}

} // namespace kelvane::ftp
