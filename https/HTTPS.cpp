/*
 * Implements the HTTPS control as a QObject wrapper over an HttpEngine and a WinInetTransport,
 * which both drive the same engine. Property getters and setters convert between QString and the
 * engine's ANSI byte fields, check value ranges and design mode, and turn engine return codes into
 * automation errors through report and raise; raise never returns. Actions run either in the
 * engine directly or on the WinInet transport's worker, and UseWinInet chooses which. The engine
 * calls back through the private EngineEvents overrides, which convert texts and emit the
 * control's signals. One ordered property list drives saving and loading through Qt's meta-object
 * system.
 */
#include "https/HTTPS.h"

#include "https/AboutDialog.h"
#include "https/ResultCodes.h"
#include "https/VariantArray.h"
#include "https/WinInetTransport.h"
#include "platform/TextEncoding.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/AutomationValues.h"

#include <QMetaProperty>
#include <algorithm>
#include <limits>
#include "platform/sockets/SocketErrors.h"

#include <new>

namespace kelvane::plexant {

using platform::automation::PersistedProperty;
using platform::automation::PropertyBag;
using kelvane::Variant;

namespace {

// Every string property passes through these two helpers on its way between the host's QString and
// the engine's byte fields.
QByteArray ansi(const QString& text) { return platform::encoding::toAnsi(text); }
QString text(const QByteArray& bytes) { return platform::encoding::fromAnsi(bytes); }

// Help contexts: 21800 + the dispatch identifier for properties, fixed ones for the byte
// forms and the methods.
constexpr quint32 kPropertyHelpBase = 21800;
// Worked cases: URL's dispId 47 gives 21800 + 47 = 21847, and method kGet 503 gives 41801 + 2 =
// 41803, so the methods 503 to 508 map to 41803 to 41808. The byte forms 62 to 65 take fixed
// numbers. Id 0 gives context 0, and raise attaches no help file to it.
quint32 helpContextOf(int dispId)
{
    switch (dispId) {
    case 0: return 0;
    case 62: return 21801;
    case 63: return 21802;
    case 64: return 21803;
    case 65: return 31810;
    default: return dispId > 500 ? quint32(41801 + (dispId - 501)) : kPropertyHelpBase + quint32(dispId);
    }
}

// Method identifiers, as their help contexts follow them.
constexpr int kGet = 503;
constexpr int kHead = 504;
constexpr int kInterrupt = 505;
constexpr int kPost = 506;
constexpr int kPut = 507;
constexpr int kResetHeaders = 508;

// Error numbers of the control's fixed failures.
constexpr int kInvalidValue = 380;     // 0x800A017C
constexpr int kInvalidIndex = 381;     // 0x800A017D
constexpr int kReadOnly = 383;         // 0x800A017F
constexpr int kRunTimeOnly = 394;      // 0x800A018A

// Shared by every range check, so each out-of-range setter reports the same text and differs only
// in its help context.
const QString kOutOfRange = QStringLiteral("Value is out of range.");

// Picks a text for a failure that the socket left without a message. Interrupted is checked first,
// then the socket error table, where a non-null text marks a number the table knows. Next comes
// the WinInet transport's own table, and a fixed fallback is used when neither table knows the
// code.
QString describeCode(int code)
{
    if (code == code::Interrupted)
        return QStringLiteral("Interrupted.");
    if (!platform::sockets::socketErrorText(code).isNull())
        return platform::sockets::describeSocketError(code);
    const QString transport = WinInetTransport::errorText(code);
    return transport.isNull() ? QStringLiteral("No description available.") : transport;
}

} // namespace

const QString HTTPS::kProgId = QStringLiteral("NetbrookSSL.HTTPS.1");
const QString HTTPS::kHelpFile = QStringLiteral("netbrookssl.chm");
const QString HTTPS::kProductName = QStringLiteral("Plexant HTTPS Control");
// Used twice: the constructor makes it the engine's user agent, and persistedProperties gives it
// as UserAgent's default, so a new control already holds the default value.
const QString HTTPS::kUserAgent = QStringLiteral("Plexant/5.0");

// Members are built in declaration order, so m_engine exists before the WinInet transport receives
// a reference to it. The transport also receives the control as its EngineEvents receiver; the
// conversion to that private base is allowed inside a member function.
HTTPS::HTTPS(QObject* parent)
    : QObject(parent)
    , m_engine(*this, "https", 443)
    , m_winInet(std::make_unique<WinInetTransport>(m_engine, static_cast<EngineEvents&>(*this)))
{
    m_engine.UserAgent = ansi(kUserAgent);
    m_engine.ParseUrl({});
}

HTTPS::~HTTPS() = default;

// Hands the error to the automation layer. The help file is attached only when a member's dispId
// is given, so with dispId 0 the error carries neither a file nor a context. Declared
// [[noreturn]], so code after a failed check in any caller does not run.
void HTTPS::raise(int number, const QString& description, int dispId) const
{
    platform::automation::raiseAutomationError(number, description, kProgId, dispId ? kHelpFile : QString(),
                                               helpContextOf(dispId));
}

// Turns an engine code into an automation error. The socket's own message, when it has one, is
// used in place of describeCode. Codes up to 10000 are shifted by 20001 and larger ones by 15001:
// code 5 becomes 20006, and code 10061 becomes 25062. OutOfMemory raises its own number before the
// socket's message is looked at.
void HTTPS::report(int code, int dispId) const
{
    if (code == code::Ok)
        return;
    if (code == code::OutOfMemory)
        raise(kelvane::err::OutOfMemory, QStringLiteral("Out of memory."));
    const QByteArray& message = m_engine.socket().message();
    const QString description = message.isEmpty() ? describeCode(code) : text(message);
    raise(code <= 10000 ? code + 20001 : code + 15001, description, dispId);
}

// Guard at the start of the run-time-only getters: it raises 394 while m_userMode is false. No
// setter calls it, so those properties can still be written in design mode.
void HTTPS::runTime() const
{
    if (!m_userMode)
        raise(kRunTimeOnly, QStringLiteral("Property is runtime only (no supported in design time)."));
}

// Both bounds are inclusive: setProxyPort accepts 0 and 65535 but refuses -1 and 65536 with error
// 380 and the caller's help context. Because raise does not return, the assignment after the check
// runs only for values in range.
void HTTPS::requireRange(qint32 value, qint32 least, qint32 most, int dispId) const
{
    if (value < least || value > most)
        raise(kInvalidValue, kOutOfRange, dispId);
}

// Replaces the whole engine field with the ANSI form of the value, with no check or merge.
void HTTPS::put(QByteArray& field, const QString& value) { field = ansi(value); }

// Request headers and settings kept as they are given.
QString HTTPS::Accept() const { return text(m_engine.Accept); }
void HTTPS::setAccept(const QString& value) { put(m_engine.Accept, value); }
// From here down, most header getters call runTime, but Accept, LocalFile, ProxyServer and
// UserAgent can be read in design mode. The setters of all of them take any text.
QString HTTPS::AttachedFile() const { runTime(); return text(m_engine.AttachedFile); }
void HTTPS::setAttachedFile(const QString& value) { put(m_engine.AttachedFile, value); }
QString HTTPS::Authorization() const { runTime(); return text(m_engine.Authorization); }
void HTTPS::setAuthorization(const QString& value) { put(m_engine.Authorization, value); }
QString HTTPS::ContentType() const { runTime(); return text(m_engine.ContentType); }
void HTTPS::setContentType(const QString& value) { put(m_engine.ContentType, value); }
QString HTTPS::From() const { runTime(); return text(m_engine.From); }
void HTTPS::setFrom(const QString& value) { put(m_engine.From, value); }
QString HTTPS::HTTPMethod() const { runTime(); return text(m_engine.HTTPMethod); }
void HTTPS::setHTTPMethod(const QString& value) { put(m_engine.HTTPMethod, value); }
QString HTTPS::HTTPVersion() const { runTime(); return text(m_engine.HTTPVersion); }
void HTTPS::setHTTPVersion(const QString& value) { put(m_engine.HTTPVersion, value); }
QString HTTPS::IfModifiedSince() const { runTime(); return text(m_engine.IfModifiedSince); }
void HTTPS::setIfModifiedSince(const QString& value) { put(m_engine.IfModifiedSince, value); }
QString HTTPS::LocalFile() const { return text(m_engine.LocalFile); }
void HTTPS::setLocalFile(const QString& value) { put(m_engine.LocalFile, value); }
QString HTTPS::OtherHeaders() const { runTime(); return text(m_engine.OtherHeaders); }
void HTTPS::setOtherHeaders(const QString& value) { put(m_engine.OtherHeaders, value); }
QString HTTPS::PostData() const { runTime(); return text(m_engine.PostData); }
void HTTPS::setPostData(const QString& value) { put(m_engine.PostData, value); }
QString HTTPS::Pragma() const { runTime(); return text(m_engine.Pragma); }
void HTTPS::setPragma(const QString& value) { put(m_engine.Pragma, value); }
QString HTTPS::ProxyAuthorization() const { runTime(); return text(m_engine.ProxyAuthorization); }
void HTTPS::setProxyAuthorization(const QString& value) { put(m_engine.ProxyAuthorization, value); }
QString HTTPS::ProxyServer() const { return text(m_engine.ProxyServer); }
void HTTPS::setProxyServer(const QString& value) { put(m_engine.ProxyServer, value); }
QString HTTPS::Referer() const { runTime(); return text(m_engine.Referer); }
void HTTPS::setReferer(const QString& value) { put(m_engine.Referer, value); }
QString HTTPS::UserAgent() const { return text(m_engine.UserAgent); }
void HTTPS::setUserAgent(const QString& value) { put(m_engine.UserAgent, value); }

// Credentials rebuild their authorization.
QString HTTPS::User() const { return text(m_engine.User()); }
void HTTPS::setUser(const QString& value) { m_engine.setUser(ansi(value)); }
QString HTTPS::Password() const { return text(m_engine.Password()); }
void HTTPS::setPassword(const QString& value) { m_engine.setPassword(ansi(value)); }
QString HTTPS::ProxyUser() const { return text(m_engine.ProxyUser()); }
void HTTPS::setProxyUser(const QString& value) { m_engine.setProxyUser(ansi(value)); }
QString HTTPS::ProxyPassword() const { return text(m_engine.ProxyPassword()); }
void HTTPS::setProxyPassword(const QString& value) { m_engine.setProxyPassword(ansi(value)); }

qint32 HTTPS::ProxyPort() const { return m_engine.ProxyPort; }
void HTTPS::setProxyPort(qint32 port)
{
    // The check runs on the signed 32-bit value before narrowing, so 70000 is refused rather than
    // wrapping to 4464 as a 16-bit port.
    requireRange(port, 0, 65535, 30);
    m_engine.ProxyPort = quint16(port);
}

qint32 HTTPS::ProxySSL() const { return m_engine.ProxySSL; }
// Besides storing the mode, this also sets the firewall: psTunnel makes it a tunnel, every other
// mode turns it off, and in both cases its port becomes 80. Any FirewallType or FirewallPort set
// earlier is lost, which is why ReadProperties restores ProxySSL without calling this setter.
void HTTPS::setProxySSL(qint32 value)
{
    requireRange(value, psAutomatic, psTunnel, 32);
    m_engine.ProxySSL = value;
    FirewallNegotiator& firewall = m_engine.socket().firewall();
    firewall.setType(value == psTunnel ? fwTunnel : fwNone);
    firewall.setPort(80);
}

qint32 HTTPS::FollowRedirects() const { return m_engine.FollowRedirects; }
void HTTPS::setFollowRedirects(qint32 value)
{
    requireRange(value, frNever, frSameScheme, 16);
    m_engine.FollowRedirects = value;
}

qint32 HTTPS::MaxTransferredData() const { return m_engine.MaxTransferredData; }
void HTTPS::setMaxTransferredData(qint32 value)
{
    // No limit is 0; a negative number is no value.
    requireRange(value, 0, std::numeric_limits<qint32>::max(), 23);
    m_engine.MaxTransferredData = value;
}

// The URL and its parts.
QString HTTPS::URL() const { return text(m_engine.URL()); }
// A URL the engine cannot parse raises with help context 47 through report; a parse that returns
// Ok raises nothing.
void HTTPS::setURL(const QString& url) { report(m_engine.ParseUrl(ansi(url)), 47); }
QString HTTPS::URLPath() const { runTime(); return text(m_engine.URLPath()); }
void HTTPS::setURLPath(const QString& value) { m_engine.setURLPath(ansi(value)); }
qint32 HTTPS::URLPort() const { runTime(); return m_engine.URLPort(); }
void HTTPS::setURLPort(qint32 port)
{
    requireRange(port, 0, 65535, 49);
    m_engine.setURLPort(quint16(port));
}
QString HTTPS::URLScheme() const { runTime(); return text(m_engine.URLScheme()); }
void HTTPS::setURLScheme(const QString& value) { m_engine.setURLScheme(ansi(value)); }
QString HTTPS::URLServer() const { runTime(); return text(m_engine.URLServer()); }
void HTTPS::setURLServer(const QString& value) { m_engine.setURLServer(ansi(value)); }

// Cookies.
qint16 HTTPS::CookieCount() const { runTime(); return qint16(m_engine.Cookies.count()); }
// The count goes to the cookie list as given, without runTime or a range check.
void HTTPS::setCookieCount(qint16 count) { m_engine.Cookies.setCount(count); }

// Reading an invalid index raises the generic 381 with no help context. The setters below instead
// raise the engine's cookie-index code shifted by 20001, with contexts 8 and 9. Every accessor
// checks the index before touching the list.
QString HTTPS::CookieName(qint16 index) const
{
    runTime();
    if (!m_engine.Cookies.validIndex(index))
        raise(kInvalidIndex, QStringLiteral("Invalid array index."));
    return text(m_engine.Cookies.name(index));
}

void HTTPS::setCookieName(qint16 index, const QString& name)
{
    if (!m_engine.Cookies.validIndex(index))
        raise(code::CookieIndex + 20001, QStringLiteral("Invalid cookie index (out of range)."), 8);
    m_engine.Cookies.setName(index, ansi(name));
}

QString HTTPS::CookieValue(qint16 index) const
{
    runTime();
    if (!m_engine.Cookies.validIndex(index))
        raise(kInvalidIndex, QStringLiteral("Invalid array index."));
    return text(m_engine.Cookies.value(index));
}

void HTTPS::setCookieValue(qint16 index, const QString& value)
{
    if (!m_engine.Cookies.validIndex(index))
        raise(code::CookieIndex + 20001, QStringLiteral("Invalid cookie index (out of range)."), 9);
    m_engine.Cookies.setValue(index, ansi(value));
}

// The firewall.
QString HTTPS::FirewallData() const { return text(m_engine.socket().firewall().data()); }
void HTTPS::setFirewallData(const QString& value) { m_engine.socket().firewall().setData(ansi(value)); }

// The firewall holds its host as a 32-bit address. 0 reads back as an empty string, and any other
// address is formatted by the socket API.
QString HTTPS::FirewallHost() const
{
    const quint32 address = m_engine.socket().firewall().address();
    if (address == 0)
        return {};
    return SocketEngine::api().addressText(address);
}

// The host text goes to the firewall, and its failure code is reported with help context 11.
void HTTPS::setFirewallHost(const QString& host) { report(m_engine.socket().firewall().setHost(ansi(host)), 11); }

QString HTTPS::FirewallPassword() const { return text(m_engine.socket().firewall().password()); }
void HTTPS::setFirewallPassword(const QString& value) { m_engine.socket().firewall().setPassword(ansi(value)); }
QString HTTPS::FirewallUser() const { return text(m_engine.socket().firewall().user()); }
void HTTPS::setFirewallUser(const QString& value) { m_engine.socket().firewall().setUser(ansi(value)); }

qint32 HTTPS::FirewallPort() const { return m_engine.socket().firewall().port(); }
void HTTPS::setFirewallPort(qint32 port)
{
    requireRange(port, 0, 65535, 13);
    m_engine.socket().firewall().setPort(quint16(port));
}

qint32 HTTPS::FirewallType() const { return m_engine.socket().firewall().type(); }
// Unlike setProxySSL, this leaves the firewall port alone; the range 0 to 3 runs from fwNone to
// fwSOCKS5.
void HTTPS::setFirewallType(qint32 type)
{
    requireRange(type, fwNone, fwSOCKS5, 14);
    m_engine.socket().firewall().setType(type);
}

// The connection and the socket library.
bool HTTPS::Connected() const { runTime(); return m_engine.tls().isConnected(); }
// Each write raises 383 with this property's help context. The same pattern serves SocketHandle,
// the Winsock figures, StatusLine, the transferred data and the read-only byte forms.
void HTTPS::setConnected(bool) { raise(kReadOnly, QStringLiteral("Property is read-only."), 5); }
qint32 HTTPS::SocketHandle() const { runTime(); return qint32(m_engine.socket().socketHandle()); }
void HTTPS::setSocketHandle(qint32) { raise(kReadOnly, QStringLiteral("Property is read-only."), 35); }

QString HTTPS::LocalHost() const { return text(m_engine.socket().localHost()); }
void HTTPS::setLocalHost(const QString& host) { report(m_engine.socket().setLocalHost(ansi(host)), 22); }

qint16 HTTPS::Timeout() const { return qint16(m_engine.socket().timeout()); }
// The parameter is already qint16, so the upper bound 32767 never fails and only negative seconds
// are refused.
void HTTPS::setTimeout(qint16 seconds)
{
    requireRange(seconds, 0, 32767, 44);
    m_engine.socket().setTimeout(seconds);
}

bool HTTPS::WinsockLoaded() const { return m_engine.socket().winsockLoaded(); }
void HTTPS::setWinsockLoaded(bool loaded) { m_engine.socket().setWinsockLoaded(loaded); }
// The Winsock figures come from SocketEngine's static socket layer and its startup record, not
// from this control's socket.
QString HTTPS::WinsockInfo() const { return SocketEngine::socketLayer().startupRecord().description; }
void HTTPS::setWinsockInfo(const QString&) { raise(kReadOnly, QStringLiteral("Property is read-only."), 56); }
QString HTTPS::WinsockStatus() const { return SocketEngine::socketLayer().startupRecord().systemStatus; }
void HTTPS::setWinsockStatus(const QString&) { raise(kReadOnly, QStringLiteral("Property is read-only."), 61); }
qint32 HTTPS::WinsockMaxDatagramSize() const
{
    runTime();
    return SocketEngine::socketLayer().startupRecord().maxDatagramSize;
}
void HTTPS::setWinsockMaxDatagramSize(qint32) { raise(kReadOnly, QStringLiteral("Property is read-only."), 58); }
qint32 HTTPS::WinsockMaxSockets() const
{
    runTime();
    return SocketEngine::socketLayer().startupRecord().maxSockets;
}
void HTTPS::setWinsockMaxSockets(qint32) { raise(kReadOnly, QStringLiteral("Property is read-only."), 59); }
// Read-only by having no setter at all: its Q_PROPERTY declares no WRITE.
QString HTTPS::WinsockPath() const
{
    runTime();
    return SocketEngine::socketLayer().libraryPath();
}

// The reply.
QString HTTPS::StatusLine() const { runTime(); return text(m_engine.StatusLine()); }
void HTTPS::setStatusLine(const QString&) { raise(kReadOnly, QStringLiteral("Property is read-only."), 43); }
QString HTTPS::TransferredData() const { runTime(); return text(m_engine.TransferredData()); }
void HTTPS::setTransferredData(const QString&) { raise(kReadOnly, QStringLiteral("Property is read-only."), 45); }
QString HTTPS::TransferredHeaders() const { runTime(); return text(m_engine.TransferredHeaders()); }
void HTTPS::setTransferredHeaders(const QString&) { raise(kReadOnly, QStringLiteral("Property is read-only."), 46); }

// The secure channel.
qint32 HTTPS::SSLCertHandle() const { runTime(); return m_engine.tls().certificateHandle(); }
void HTTPS::setSSLCertHandle(qint32 handle) { m_engine.tls().selectCertificate(handle); }
QString HTTPS::SSLCertStore() const { return text(m_engine.tls().certificateStore()); }
// The store and subject setters hand their text to the TLS layer and raise, with contexts 37 and
// 38, any code other than Ok that it returns.
void HTTPS::setSSLCertStore(const QString& store) { report(m_engine.tls().setCertificateStore(ansi(store)), 37); }
QString HTTPS::SSLCertSubject() const { return text(m_engine.tls().certificateSubject()); }
void HTTPS::setSSLCertSubject(const QString& subject) { report(m_engine.tls().setCertificateSubject(ansi(subject)), 38); }
qint16 HTTPS::SSLCipherStrength() const { runTime(); return m_engine.tls().CipherStrength; }
void HTTPS::setSSLCipherStrength(qint16 bits) { m_engine.tls().CipherStrength = bits; }
qint32 HTTPS::SSLEnabledProtocols() const { runTime(); return qint32(m_engine.tls().EnabledProtocols); }
void HTTPS::setSSLEnabledProtocols(qint32 protocols) { m_engine.tls().EnabledProtocols = quint32(protocols); }
QString HTTPS::SSLProvider() const { runTime(); return text(m_engine.tls().Provider); }
void HTTPS::setSSLProvider(const QString& provider) { put(m_engine.tls().Provider, provider); }
qint32 HTTPS::SSLSecurityFlags() const { runTime(); return qint32(m_engine.tls().SecurityFlags); }
// The casts keep the bit pattern, so writing -1 stores 4294967295, and reading it back gives -1
// again.
void HTTPS::setSSLSecurityFlags(qint32 flags) { m_engine.tls().SecurityFlags = quint32(flags); }

bool HTTPS::UseWinInetCookies() const { runTime(); return m_winInet->UseWinInetCookies; }
// Kept on the WinInet transport, not on the engine.
void HTTPS::setUseWinInetCookies(bool on) { m_winInet->UseWinInetCookies = on; }

// Byte forms.
Variant HTTPS::FirewallDataB() const { runTime(); return byteArrayVariant(m_engine.socket().firewall().data()); }
// bytesOfArray yields nothing for anything but a one-dimensional byte array. In that case 380 is
// raised with context 62, and the firewall data keeps its old value.
void HTTPS::setFirewallDataB(const Variant& bytes)
{
    const auto data = bytesOfArray(bytes);
    if (!data)
        raise(kInvalidValue, QStringLiteral("Property accepts only one-dimensional byte arrays."), 62);
    m_engine.socket().firewall().setData(*data);
}

Variant HTTPS::PostDataB() const { runTime(); return byteArrayVariant(m_engine.PostData); }
void HTTPS::setPostDataB(const Variant& bytes)
{
    const auto data = bytesOfArray(bytes);
    if (!data)
        raise(kInvalidValue, QStringLiteral("Property accepts only one-dimensional byte arrays."), 63);
    m_engine.PostData = *data;
}

Variant HTTPS::TransferredDataB() const { runTime(); return byteArrayVariant(m_engine.TransferredData()); }
void HTTPS::setTransferredDataB(const Variant&) { raise(kReadOnly, QStringLiteral("Property is read-only."), 64); }
// Holds a value only while a Transfer event is being fired, when m_firingChunk points at that
// block's raw bytes. Read at any other time, it returns an empty Variant.
Variant HTTPS::TransferTextB() const
{
    runTime();
    return m_firingChunk ? byteArrayVariant(*m_firingChunk) : Variant();
}
void HTTPS::setTransferTextB(const Variant&) { raise(kReadOnly, QStringLiteral("Property is read-only."), 65); }

// Actions.
qint32 HTTPS::Action() const { return m_engine.runningAction(); }

// Accepts 0 (httpIdle) to 5 (httpPut); the chosen route's code comes back through report with
// context 2.
void HTTPS::setAction(qint32 action)
{
    requireRange(action, httpIdle, httpPut, 2);
    report(dispatchAction(action), 2);
}

// UseWinInet decides the route: the WinInet transport runs the action on its worker, otherwise the
// engine runs it on this thread. setAction, Interrupt and ResetHeaders all pass through here.
int HTTPS::dispatchAction(int action)
{
    return m_useWinInet ? m_winInet->RunActionOnWorker(action) : m_engine.RunAction(action);
}

// report raises on a failed parse, so RunAction is reached only once the URL has been taken. Both
// kinds of failure carry the method's help context; for Get, 503 becomes 41803.
void HTTPS::runMethod(int action, const QString& url, int helpContext)
{
    // A URL that cannot be taken stays a failure of the call; what was set stays set.
    report(m_engine.ParseUrl(ansi(url)), helpContext);
    report(m_engine.RunAction(action), helpContext);
}

void HTTPS::Get(const QString& URL) { runMethod(httpGet, URL, kGet); }
void HTTPS::Head(const QString& URL) { runMethod(httpHead, URL, kHead); }
void HTTPS::Post(const QString& URL) { runMethod(httpPost, URL, kPost); }
void HTTPS::Put(const QString& URL) { runMethod(httpPut, URL, kPut); }
// Running httpIdle is how the control stops a running action, through the same route that
// setAction uses.
void HTTPS::Interrupt() { report(dispatchAction(httpIdle), kInterrupt); }
void HTTPS::ResetHeaders() { report(dispatchAction(httpResetHeaders), kResetHeaders); }

void HTTPS::AddCookie(const QString& CookieName, const QString& CookieValue)
{
    m_engine.Cookies.add(ansi(CookieName), ansi(CookieValue));
}

void HTTPS::DoEvents() { m_engine.socket().waitPass(20); }

void HTTPS::AboutBox() { showAboutDialog(kProductName); }

// Saved properties.
QList<PersistedProperty> HTTPS::persistedProperties()
{
    // Within this function the lambda hides the file-level text helper. A property given no
    // default gets an empty QString.
    const auto text = [](const char* name, Variant value = QString()) {
        return PersistedProperty {QString::fromLatin1(name), std::move(value)};
    };
    // ReadProperties loads in this order. None of the getters listed here calls runTime, so saving
    // works in design mode; a run-time-only property added to the list would make saving raise
    // there.
    return {text("Accept"),
            text("FirewallData"),
            text("FirewallHost"),
            text("FirewallPassword"),
            text("FirewallPort", qint32(80)),
            text("FirewallType", qint32(0)),
            text("FirewallUser"),
            text("FollowRedirects", qint32(0)),
            text("LocalFile"),
            text("MaxTransferredData", qint32(4096)),
            text("Password"),
            text("ProxyPassword"),
            text("ProxyPort", qint32(80)),
            text("ProxyServer"),
            text("ProxySSL", qint32(0)),
            text("ProxyUser"),
            text("SSLCertStore", QStringLiteral("MY")),
            text("SSLCertSubject"),
            text("Timeout", qint16(0)),
            text("URL"),
            text("User"),
            text("UserAgent", kUserAgent),
            text("UseWinInet", false),
            text("WinsockLoaded", true)};
}

// Each name is looked up in the meta-object and read through its Q_PROPERTY getter, so what is
// saved is the getter's result; for FirewallHost that is the formatted address. Every listed name
// has a Q_PROPERTY, and the bag receives the default beside the value.
void HTTPS::WriteProperties(PropertyBag& bag) const
{
    for (const PersistedProperty& property : persistedProperties()) {
        const QMetaProperty meta = metaObject()->property(metaObject()->indexOfProperty(property.name.toLatin1().constData()));
        bag.write(property.name, platform::automation::fromQt(meta.read(this)), property.defaultValue);
    }
}

void HTTPS::ReadProperties(const PropertyBag& bag)
{
    FirewallNegotiator& firewall = m_engine.socket().firewall();
    for (const PersistedProperty& property : persistedProperties()) {
        const Variant saved = bag.read(property.name, property.defaultValue);
        // The firewall type and the proxy mode come back as they were saved: writing them
        // would also reset the firewall port and type saved beside them.
        if (property.name == QLatin1String("FirewallType")) {
            // Clamped to 0..3, so a saved 7 loads as fwSOCKS5 and -1 as fwNone. restoreType is
            // used in place of setFirewallType.
            firewall.restoreType(std::clamp(int(saved.toDouble()), int(fwNone), int(fwSOCKS5)));
            continue;
        }
        if (property.name == QLatin1String("ProxySSL")) {
            // Clamped to 0..3 and stored straight into the engine, so the FirewallType and
            // FirewallPort loaded before it are not reset.
            m_engine.ProxySSL = std::clamp(int(saved.toDouble()), int(psAutomatic), int(psTunnel));
            continue;
        }
        // A value the control refuses leaves the property as it was; the others still load.
        try {
            // Runs the property's own setter, so range checks and report apply just as they do for
            // a write from the host.
            const QMetaProperty meta = metaObject()->property(metaObject()->indexOfProperty(property.name.toLatin1().constData()));
            meta.write(this, platform::automation::toQt(saved, meta.metaType()));
        } catch (const kelvane::RuntimeError&) {
        }
    }
}

// Events: the engine's notifications, with their texts converted for the host.
template <class Fire>
static void fireConverted(HTTPS& control, const char* name, Fire&& fire)
{
    // Wraps the conversion and emission of one event. If building a QString or emitting runs out
    // of memory, the host gets an Error event with OutOfMemory and, for example, "Out of memory
    // while firing Header." in place of the lost event. Other exceptions pass through.
    try {
        fire();
    } catch (const std::bad_alloc&) {
        qint16 code = kelvane::err::OutOfMemory;
        QString description = QStringLiteral("Out of memory while firing %1.").arg(QLatin1String(name));
        Q_EMIT control.Error(code, description);
    }
}

void HTTPS::connected(int code, const QByteArray& message)
{
    fireConverted(*this, "Connected", [&] {
        // The arguments are copied into locals because the signals take non-const references;
        // whatever a handler writes into them is dropped after the emit.
        qint16 status = qint16(code);
        QString description = text(message);
        Q_EMIT Connected(status, description);
    });
}

void HTTPS::disconnected(int code, const QByteArray& message)
{
    fireConverted(*this, "Disconnected", [&] {
        qint16 status = qint16(code);
        QString description = text(message);
        Q_EMIT Disconnected(status, description);
    });
}

// Not routed through fireConverted, because a failure there would fire Error again from inside the
// Error path.
void HTTPS::error(int code, const QByteArray& message)
{
    try {
        // Narrowed to 16 bits: code 70000 arrives as 70000 - 65536 = 4464.
        qint16 number = qint16(code);
        QString description = text(message);
        Q_EMIT Error(number, description);
    } catch (const std::bad_alloc&) {
        // Nothing is fired when the error's own text cannot be made.
    }
}

void HTTPS::header(const QByteArray& field, const QByteArray& value)
{
    fireConverted(*this, "Header", [&] {
        QString name = text(field);
        QString content = text(value);
        Q_EMIT Header(name, content);
    });
}

void HTTPS::setCookie(const QByteArray& name, const QByteArray& value, const QByteArray& expires,
                      const QByteArray& domain, const QByteArray& path, bool secure)
{
    fireConverted(*this, "SetCookie", [&] {
        QString n = text(name), v = text(value), e = text(expires), d = text(domain), p = text(path);
        bool s = secure;
        Q_EMIT SetCookie(n, v, e, d, p, s);
    });
}

void HTTPS::startTransfer(int direction)
{
    // There is no text to convert here, so the emit is not wrapped.
    qint16 d = qint16(direction);
    Q_EMIT StartTransfer(d);
}

bool HTTPS::hearsTransfers() const
{
    // The QMetaMethod is looked up once and kept in a function-local static, whose first
    // initialization the language makes thread-safe. isSignalConnected then answers for any
    // connection to Transfer.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&HTTPS::Transfer);
    return isSignalConnected(signal);
}

void HTTPS::transfer(int direction, qint64 bytesSoFar, const QByteArray& data)
{
    // Nobody listening: the text is not made.
    if (!hearsTransfers())
        return;
    fireConverted(*this, "Transfer", [&] {
        qint16 d = qint16(direction);
        // Clamped rather than wrapped: 3,000,000,000 bytes so far is reported as 2147483647.
        qint32 count = qint32(std::min<qint64>(bytesSoFar, std::numeric_limits<qint32>::max()));
        // One text for every block: its storage serves the next block unless a handler kept it.
        platform::encoding::fromAnsi(data, m_transferText);
        // Lets TransferTextB hand out this block's raw bytes while the handlers run.
        m_firingChunk = &data;
        Q_EMIT Transfer(d, count, m_transferText);
        m_firingChunk = nullptr;
    });
    // Cleared again here because a bad_alloc thrown by the emit skips the reset inside the lambda.
    m_firingChunk = nullptr;
}

void HTTPS::endTransfer(int direction)
{
    qint16 d = qint16(direction);
    Q_EMIT EndTransfer(d);
}

void HTTPS::sslStatus(const QByteArray& message)
{
    fireConverted(*this, "SSLStatus", [&] {
        QString m = text(message);
        Q_EMIT SSLStatus(m);
    });
}

void HTTPS::sslServerAuthentication(qint32 certificateHandle, const QByteArray& subject, const QByteArray& issuer,
                                    const QByteArray& status, bool& accept)
{
    // accept is passed through by reference, so unlike the copied texts, a handler's change to
    // Accept reaches the engine and decides whether the connection continues.
    fireConverted(*this, "SSLServerAuthentication", [&] {
        qint32 handle = certificateHandle;
        QString s = text(subject), i = text(issuer), st = text(status);
        Q_EMIT SSLServerAuthentication(handle, s, i, st, accept);
    });
}

} // namespace kelvane::plexant
