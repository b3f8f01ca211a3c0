/*
 * Builds the text of the knowledge server's XML-RPC requests and reads the result out of their
 * replies. The builders nest small helpers: member pairs a name with an escaped value, structValue
 * gathers members into one struct, and methodCall sends that struct as the method's only
 * parameter. ParseTavroResponse picks the methodResponse, collects the "key" and "xml" members of
 * its struct, and checks the key against the session. It then gives either the key itself, on the
 * first reply, or the xml payload.
 */
#include "server/basXMLRPC.h"

#include "server/MessageText.h"
#include "server/ReplyElements.h"
#include "server/TavroSession.h"

namespace basXMLRPC {

using kelvane::server::escapeValue;
using kelvane::server::kCRLF;
using kelvane::server::ReplyElement;
namespace replyelements = kelvane::server::replyelements;

namespace {

// Only the value is escaped, so the member name must already be valid markup; every caller here
// passes a literal.
QString member(const QString& name, const QString& value)
{
    return QStringLiteral("<member><name>") + name + QStringLiteral("</name><value>") + escapeValue(value)
        + QStringLiteral("</value></member>");
}

QString structValue(const QString& members)
{
    return QStringLiteral("<value><struct>") + members + QStringLiteral("</struct></value>");
}

QString methodCall(const QString& method, const QString& param)
{
    return QStringLiteral("<?xml version=\"1.0\"?><methodCall><methodName>") + method
        + QStringLiteral("</methodName><params><param>") + param + QStringLiteral("</param></params></methodCall>");
}

// Logon and logoff share this body: a struct whose only member is the session key.
QString keyOnlyCall(const QString& method, const TavroSession& session)
{
    return methodCall(method, structValue(member(QStringLiteral("key"), session.SessionKey())));
}

// The text of a member's value: plain, or wrapped in a "string" type element.
QString valueText(const replyelements::Reader& reader, const ReplyElement& value)
{
    const QList<ReplyElement> typed = reader.children(value.content);
    // The value counts as string-typed only when it holds exactly one child element, named
    // "string", and nothing else but white space around it. For example, <value>
    // <string>a</string> </value> gives "a"; any other content is read as the whole value's text.
    if (typed.size() == 1 && typed.first().name == u"string" && value.content.trimmed() == typed.first().markup)
        return reader.text(typed.first());
    return reader.text(value);
}

} // namespace

QString BuildTavroConnect(const TavroSession& session)
{
    // Connect sends the client GUID instead of a key, because the session key only comes from this
    // call's reply.
    return methodCall(QStringLiteral("tavro.connect"), structValue(member(QStringLiteral("GUID"), session.ClientGUID())));
}

QString BuildTavroLogon(const TavroSession& session) { return keyOnlyCall(QStringLiteral("tavro.logon"), session); }

QString BuildTavroLogoff(const TavroSession& session) { return keyOnlyCall(QStringLiteral("tavro.logoff"), session); }

QString BuildTavroRead(const TavroSession& session, const QString& guid, const QString& lock)
{
    const QString members = member(QStringLiteral("guid"), guid) + member(QStringLiteral("lock"), lock)
        + member(QStringLiteral("key"), session.SessionKey());
    // Read and write put a CRLF before and after the struct; the key-only calls do not.
    return methodCall(QStringLiteral("tavro.read"), kCRLF + structValue(members) + kCRLF);
}

QString BuildTavroWrite(const TavroSession& session, const QString& guid, const QString& xml, const QString& lock,
                        const QString& path)
{
    // Each member opens on a line of its own; a few close after a line end.
    const auto writeMember = [](const QString& name, const QString& value, const QString& after) {
        return QStringLiteral("<member>") + kCRLF + QStringLiteral("<name>") + name + QStringLiteral("</name><value>")
            + escapeValue(value) + QStringLiteral("</value>") + after + QStringLiteral("</member>");
    };
    // Members go in the order guid, xml, path, lock, key; guid, lock and key close after a CRLF,
    // xml and path do not.
    const QString members = writeMember(QStringLiteral("guid"), guid, kCRLF)
        + writeMember(QStringLiteral("xml"), xml, QString()) + writeMember(QStringLiteral("path"), path, QString())
        + writeMember(QStringLiteral("lock"), lock, kCRLF)
        + writeMember(QStringLiteral("key"), session.SessionKey(), kCRLF);
    return methodCall(QStringLiteral("tavro.write"), kCRLF + structValue(members) + kCRLF);
}

QString ParseTavroResponse(TavroSession& session, const QString& text, replyelements::ReadObserver* observer)
{
    const replyelements::Reader reader(observer);
    const std::optional<ReplyElement> response = reader.select(text, u"methodResponse");
    // A reply with no methodResponse, or an empty one, returns before the key check, so the
    // session is not touched.
    if (!response || response->content.isEmpty())
        return {};

    QString receivedKey;
    QString payload;
    if (const auto members = reader.select(response->content, u"params/param/value/struct")) {
        for (const ReplyElement& item : reader.children(members->content)) {
            if (item.name != u"member")
                continue;
            const auto name = reader.child(item.content, u"name");
            const auto value = reader.child(item.content, u"value");
            // Names are upper-cased before comparison, so "Key" and "key" both match; a member
            // missing its name or value counts as empty. When a name repeats, the last one wins.
            const QString memberName = name ? reader.text(*name).toUpper() : QString();
            const QString memberValue = value ? valueText(reader, *value) : QString();
            // The key loses every CR and LF, so "ab\r\ncd" becomes "abcd". In the xml, each LF
            // turns into a CR, so "a\r\nb" becomes "a\r\rb".
            if (memberName == u"KEY")
                receivedKey = QString(memberValue).remove(u'\r').remove(u'\n');
            else if (memberName == u"XML")
                payload = QString(memberValue).replace(u'\n', u'\r');
        }
    }

    // This is read before the check because the check may give the session its key, which would
    // hide that this was the first reply.
    const bool firstReply = session.SessionKey().isEmpty();
    if (!session.VerifyReplyKey(receivedKey))
        return {};
    // A struct without a key member still reaches the check, with an empty receivedKey.
    return firstReply ? receivedKey : payload;
}

} // namespace basXMLRPC
