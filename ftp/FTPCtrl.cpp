/*
 * Holds the FTP control's properties, saved state, event firing and socket message routing, plus
 * the control connection that serves it. CFTPControlConn reads CRLF-ended reply lines and passes
 * its connect, disconnect and error notifications on to its CFTPCtrl. While it waits, it drives
 * the data connection one step at a time. CFTPCtrl owns both connections and routes each socket
 * message to the one whose socket it names. It checks each property write before storing it and
 * raises the error of any failing engine result through reportResult.
 */
#include "ftp/FTPCtrl.h"

#include "ftp/FtpCodes.h"
#include "ftp/FtpControlConn.h"
#include "platform/Conversions.h"
#include "platform/RuntimeError.h"
#include "platform/TextEncoding.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/PropertyBag.h"
#include "platform/sockets/SocketErrors.h"

namespace kelvane::ftp {

using namespace platform::sockets;
using platform::automation::PropertyBag;

namespace {

constexpr qint32 kPersistedVersion = 0x30000;
constexpr int kMaxFailureText = 100;

// Cuts the socket error's sentence to maxErrorText characters and the whole text to 100. The
// callers' leads make this exact: "Failed to connect:  " is 20 characters plus at most 80, and
// "Disconnected:  " is 15 plus at most 85.
QString failureText(const char* lead, int socketError, int maxErrorText)
{
    return (QString::fromLatin1(lead) + socketErrorSentence(socketError).left(maxErrorText)).left(kMaxFailureText);
}

} // namespace

// The control connection.

CFTPControlConn::CFTPControlConn(CFTPCtrl& ftp) : CLineConn(ftp), m_ftp(ftp)
{
    // FTP replies end each line with CR LF, so reply lines are split there.
    setDelimiter("\r\n", true);
}

void CFTPControlConn::onConnected(int code)
{
    CLineConn::onConnected(code);
    m_ftp.reportConnected(code);
}

void CFTPControlConn::onDisconnected(int code)
{
    CLineConn::onDisconnected(code);
    // The session is reset before the event fires, so handlers that start a new connection begin
    // with nothing owed and names in the ANSI code page.
    m_ftp.resetSession();
    m_ftp.reportDisconnected(code);
}

void CFTPControlConn::onError(int code, const QString& text) { m_ftp.fireError(code, text); }

// Each pass of a control-connection wait also steps the data connection, so a transfer keeps
// moving while a reply is awaited.
int CFTPControlConn::waitStep(bool& busy)
{
    m_ftp.m_data->step(busy);
    return 0;
}

// The control.

CFTPCtrl::CFTPCtrl(QObject* parent)
    : CWsockCtrl(parent)
    , m_control(std::make_unique<CFTPControlConn>(*this))
    , m_data(std::make_unique<CFTPDataConn>(*this))
{
    // The standard FTP control port, used until RemotePort is written.
    m_control->setRemotePort(21);
}

CFTPCtrl::~CFTPCtrl()
{
    // The data side's listening socket and connection are closed before the control connection,
    // and all sockets are closed before the socket layer is released.
    m_data->closeListenSocket();
    m_data->closeHard();
    m_control->closeHard();
    releaseSocketLayer();
    destroyWindow();
}

CWsockConn& CFTPCtrl::controlConnection() const { return *m_control; }

void CFTPCtrl::windowMessage(const WindowMessage& message)
{
    if (message.message != SocketMessage) {
        CWsockCtrl::windowMessage(message);
        return;
    }
    const auto socket = static_cast<platform::sockets::SocketHandle>(message.wParam);
    const int event = notificationEvent(message.lParam);
    const int error = notificationError(message.lParam);
    // A notification whose event lies outside 1 to 32 is dropped without being routed.
    if (event < 1 || event > 32)
        return;
    if (socket == m_control->socket())
        m_control->handleNotification(event, error);
    else if (socket == m_data->socket())
        m_data->handleNotification(event, error);
    else
        acceptDataConnection(socket, event);
}

// Length counts QString characters. A 33-character user fails the 32-character limit, for example.
void CFTPCtrl::requireSendable(const QString& value, int length)
{
    // A line break would end the command early and send the rest as a command of its own.
    const bool sendable = value.size() <= length && !value.contains(u'\r') && !value.contains(u'\n')
        && !value.contains(QChar(u'\0'));
    if (!sendable)
        platform::automation::raiseAutomationError(code::BadPropertyValue, text::BadPropertyValue);
}

QString CFTPCtrl::RemoteHost() { return m_control->remoteHostText(); }

void CFTPCtrl::setRemoteHost(const QString& host) { reportResult(m_control->setRemoteHost(host)); }

qint32 CFTPCtrl::RemotePort() const
{
    requireRunMode();
    return m_control->remotePort();
}

void CFTPCtrl::setRemotePort(qint32 port) { reportResult(m_control->setRemotePort(static_cast<quint16>(port))); }

void CFTPCtrl::setUser(const QString& user)
{
    requireSendable(user, UserLength);
    m_user = user;
}

void CFTPCtrl::setPassword(const QString& password)
{
    requireSendable(password, PasswordLength);
    m_password = password;
}

QString CFTPCtrl::RemotePath() { return GetRemotePath(); }

void CFTPCtrl::setRemotePath(const QString& path)
{
    requireSendable(path, PathLength);
    reportResult(SetRemotePath(path));
}

void CFTPCtrl::setLocalFile(const QString& path)
{
    // The local file name is never sent to the server, so only its length is checked; line breaks
    // pass.
    if (path.size() > PathLength)
        platform::automation::raiseAutomationError(code::BadPropertyValue, text::BadPropertyValue);
    m_localFile = path;
}

void CFTPCtrl::setRemoteFile(const QString& path)
{
    requireSendable(path, PathLength);
    m_remoteFile = path;
}

void CFTPCtrl::setAltFile(const QString& path)
{
    requireSendable(path, PathLength);
    m_altFile = path;
}

void CFTPCtrl::setTransferMode(qint16 mode)
{
    // Only 0 to 2 (default, ASCII, binary) are accepted.
    if (mode < tm_Default || mode > tm_Binary)
        platform::automation::raiseAutomationError(code::BadPropertyValue, text::BadPropertyValue);
    reportResult(SetTransferMode(mode));
}

void CFTPCtrl::setAction(qint16 action)
{
    // Accepts 0 to 15, the engine's own operations included.
    if (action < a_Idle || action > RawCommand)
        platform::automation::raiseAutomationError(code::BadPropertyValue, text::BadPropertyValue);
    reportResult(SetAction(action));
}

QString CFTPCtrl::LastReply() const
{
    requireRunMode();
    return m_encoding.decode(m_control->replyLine());
}

QString CFTPCtrl::Command() const
{
    // Every read raises 394, so the property works as write-only.
    platform::automation::raiseAutomationError(code::GetNotSupported, text::GetNotSupported);
}

void CFTPCtrl::setCommand(const QString& command)
{
    // A null string changes nothing. An empty one that is not null is refused.
    if (command.isNull())
        return;
    // An empty command would send nothing and wait for a reply that never comes.
    if (command.isEmpty())
        platform::automation::raiseAutomationError(code::BadPropertyValue, text::BadPropertyValue);
    // The command's own length is passed as the limit, so only the line-break and NUL test can
    // fail.
    requireSendable(command, static_cast<int>(command.size()));
    if (m_action != a_Idle) {
        m_control->setMessage(text::Busy);
        // reportResult raises for Busy, so a running action's command is not overwritten and no
        // second action starts.
        reportResult(code::Busy);
    }
    m_command = command;
    reportResult(SetAction(RawCommand));
}

qint32 CFTPCtrl::SocketHandle() const
{
    requireRunMode();
    // Reads -1 while the control connection has no socket.
    return m_control->hasSocket() ? static_cast<qint32>(m_control->socket()) : -1;
}

qint32 CFTPCtrl::StartByte() const
{
    requireRunMode();
    return m_startByte;
}

void CFTPCtrl::setStartByte(qint32 position)
{
    if (position < 0)
        platform::automation::raiseAutomationError(code::BadPropertyValue, text::BadPropertyValue);
    m_startByte = position;
}

// Saved properties.

void CFTPCtrl::WriteProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("_Version"), kPersistedVersion);
    // Each write's last argument is the same default that ReadProperties falls back to for that
    // name.
    bag.write(QStringLiteral("WinsockLoaded"), WinsockLoaded(), false);
    const QList<std::pair<QString, QString>> texts {
        {QStringLiteral("RemoteHost"), m_control->remoteHostText()},
        {QStringLiteral("User"), m_user},
        {QStringLiteral("Password"), m_password},
        {QStringLiteral("RemotePath"), m_remotePath},
        {QStringLiteral("LocalFile"), m_localFile},
        {QStringLiteral("RemoteFile"), m_remoteFile},
        {QStringLiteral("AltFile"), m_altFile},
    };
    for (const auto& [name, value] : texts)
        bag.write(name, value, QString());
    bag.write(QStringLiteral("TransferMode"), m_transferMode, qint16(0));
    bag.write(QStringLiteral("Passive"), m_passive, false);
}

void CFTPCtrl::ReadProperties(const PropertyBag& bag)
{
    // Each value goes through its property's write, in the order saved. A value the control
    // refuses leaves its property as it was; the properties after it still load.
    const auto load = [&bag](const char* name, const kelvane::Variant& defaultValue, const auto& write) {
        try {
            // Writes go through the public setters, so a saved value meets the same checks as a
            // value written by a script.
            write(bag.read(QString::fromLatin1(name), defaultValue));
        } catch (const kelvane::RuntimeError&) {
        }
    };
    using kelvane::Variant;
    load("WinsockLoaded", false, [this](const Variant& value) { setWinsockLoaded(value.toBool()); });
    load("RemoteHost", QString(), [this](const Variant& value) { setRemoteHost(value.toString()); });
    load("User", QString(), [this](const Variant& value) { setUser(value.toString()); });
    load("Password", QString(), [this](const Variant& value) { setPassword(value.toString()); });
    load("RemotePath", QString(), [this](const Variant& value) { setRemotePath(value.toString()); });
    load("LocalFile", QString(), [this](const Variant& value) { setLocalFile(value.toString()); });
    load("RemoteFile", QString(), [this](const Variant& value) { setRemoteFile(value.toString()); });
    load("AltFile", QString(), [this](const Variant& value) { setAltFile(value.toString()); });
    // A number beyond 16 bits (or none at all) raises Overflow before the mode's own check.
    load("TransferMode", qint16(0), [this](const Variant& value) { setTransferMode(conv::toInt16(value.toDouble())); });
    load("Passive", false, [this](const Variant& value) { setPassive(value.toBool()); });
}

// Events. Their arguments go by reference; nothing reads a changed value back.

void CFTPCtrl::fireError(int code, const QString& description)
{
    qint16 errorCode = static_cast<qint16>(code);
    QString text = description;
    // The event takes references, so it is given copies; the caller's values stay as they were
    // whatever a handler writes.
    Q_EMIT Error(errorCode, text);
}

void CFTPCtrl::firePITrail(int direction, const QString& message)
{
    qint16 value = static_cast<qint16>(direction);
    QString text = message;
    Q_EMIT PITrail(value, text);
}

void CFTPCtrl::fireTransfer(qint64 count, const QString& text)
{
    // Keeps the low 32 bits. A count of 3,000,000,000 reports -1,294,967,296, and 4,294,967,301
    // reports 5.
    qint32 bytes = static_cast<qint32>(static_cast<quint32>(count));
    QString piece = text;
    Q_EMIT Transfer(bytes, piece);
}

void CFTPCtrl::fireDirList(const QString& entry)
{
    QString text = entry;
    Q_EMIT DirList(text);
}

// Notifications of the control connection.

void CFTPCtrl::reportConnected(int code)
{
    // Code 0 means the connect succeeded and is reported as status text (direction 2). Any other
    // code becomes an Error event with ConnectionFailed and the socket error's sentence.
    if (code == 0) {
        firePITrail(2, QStringLiteral("Connected."));
        return;
    }
    fireError(code::ConnectionFailed, failureText("Failed to connect:  ", code, 80));
}

void CFTPCtrl::reportDisconnected(int code)
{
    // A clean close is only traced; a close with an error code also raises the Error event.
    if (code == 0)
        firePITrail(2, QStringLiteral("Disconnected."));
    else
        fireError(code::ConnectionFailed, failureText("Disconnected:  ", code, 85));
}

} // namespace kelvane::ftp
