/*
 * Helps tests drive an HTTPS control and check what it reports. EventLog turns each signal into a
 * text line, collects inbound transfer text and lets a test react to headers and transfers or
 * override the certificate verdict. get and post start an action either through the control's
 * methods or through its properties. raisedBy runs a call and turns an error it throws into a
 * plain result.
 */
#include "tests/https/HttpsTestSupport.h"

#include "https/VariantArray.h"

namespace kelvane::test {

using plexant::HTTPS;

EventLog::EventLog(HTTPS& control)
    : m_control(control)
{
    const auto add = [this](const QString& line) { lines.append(line); };
    // qOverload picks the Connected signal taking (qint16&, QString&). Every connection uses the
    // control as its context, so it goes away with the control.
    QObject::connect(&control, qOverload<qint16&, QString&>(&HTTPS::Connected), &control,
                     [add](qint16& code, QString& text) { add(QStringLiteral("Connected %1 %2").arg(code).arg(text)); });
    QObject::connect(&control, &HTTPS::Disconnected, &control,
                     [add](qint16& code, QString& text) { add(QStringLiteral("Disconnected %1 %2").arg(code).arg(text)); });
    QObject::connect(&control, &HTTPS::Error, &control,
                     [add](qint16& code, QString& text) { add(QStringLiteral("Error %1 %2").arg(code).arg(text)); });
    // onHeader runs after the line is logged, so the handler already finds that header in lines.
    QObject::connect(&control, &HTTPS::Header, &control, [this, add](QString& field, QString& value) {
        add(QStringLiteral("Header %1: %2").arg(field, value));
        if (onHeader)
            onHeader();
    });
    QObject::connect(&control, &HTTPS::SetCookie, &control,
                     [add](QString& name, QString& value, QString& expires, QString& domain, QString& path, bool& secure) {
                         add(QStringLiteral("SetCookie %1=%2 expires=%3 domain=%4 path=%5 secure=%6")
                                 .arg(name, value, expires, domain, path)
                                 .arg(secure));
                     });
    QObject::connect(&control, &HTTPS::SSLStatus, &control,
                     [add](QString& message) { add(QStringLiteral("SSLStatus ") + message); });
    QObject::connect(&control, &HTTPS::SSLServerAuthentication, &control,
                     [this, add](qint32& handle, QString& subject, QString& issuer, QString& status, bool& accept) {
                         // The logged verdict is the control's own, taken before the override
                         // below.
                         add(QStringLiteral("SSLServerAuthentication %1 | %2 | %3 | %4")
                                 .arg(subject, issuer, status)
                                 .arg(accept));
                         if (acceptCertificate)
                             accept = *acceptCertificate;
                         Q_UNUSED(handle);
                     });
    QObject::connect(&control, &HTTPS::StartTransfer, &control,
                     [add](qint16& direction) { add(QStringLiteral("StartTransfer %1").arg(direction)); });
    QObject::connect(&control, &HTTPS::EndTransfer, &control,
                     [add](qint16& direction) { add(QStringLiteral("EndTransfer %1").arg(direction)); });
    QObject::connect(&control, &HTTPS::Transfer, &control,
                     [this, add](qint16& direction, qint32& count, QString& text) {
                         add(QStringLiteral("Transfer %1 %2").arg(direction).arg(count));
                         // Only direction 1 text joins body, as Latin-1 bytes; other directions
                         // are just logged.
                         if (direction == 1)
                             body += text.toLatin1();
                         if (onTransfer)
                             onTransfer();
                     });
}

QStringList EventLog::of(const QString& event) const
{
    QStringList found;
    // The trailing space keeps "Header" from matching a longer event name; "Header Content-Length:
    // 5" yields "Content-Length: 5".
    const QString prefix = event + QLatin1Char(' ');
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            found.append(line.mid(prefix.size()));
    }
    return found;
}

// Any value other than Own names the second transport.
const char* transportName(Transport transport) { return transport == Transport::Own ? "own engine" : "second transport"; }

namespace {

// The action by the second transport: URL and Action set, UseWinInet on.
void runOnSecond(HTTPS& control, const QString& url, int action)
{
    // Action is assigned last, after UseWinInet and the URL are in place.
    control.setUseWinInet(true);
    control.setURL(url);
    control.setAction(action);
}

} // namespace

void get(HTTPS& control, const QString& url, Transport transport)
{
    // Own passes the URL to the control's Get; Second stores it in the URL property and sets
    // Action to httpGet.
    if (transport == Transport::Own)
        control.Get(url);
    else
        runOnSecond(control, url, HTTPS::httpGet);
}

void post(HTTPS& control, const QString& url, Transport transport)
{
    // Same split as get, with Post and httpPost.
    if (transport == Transport::Own)
        control.Post(url);
    else
        runOnSecond(control, url, HTTPS::httpPost);
}

void useFirewall(HTTPS& control, int type, quint16 port)
{
    control.setFirewallType(type);
    control.setFirewallHost(QStringLiteral("127.0.0.1"));
    control.setFirewallPort(port);
}

RaisedError raisedBy(const std::function<void()>& call)
{
    // Exceptions of any other type pass through.
    try {
        call();
    } catch (const platform::automation::AutomationError& e) {
        return {e.Number(), e.Description(), e.HelpContext()};
    } catch (const kelvane::RuntimeError& e) {
        // A RuntimeError is reported with help context 0.
        return {e.Number(), e.Description(), 0};
    }
    // A call that returns normally gives number 0, an empty description and help context 0.
    return {};
}

} // namespace kelvane::test
