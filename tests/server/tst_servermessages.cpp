/*
 * Checks the XML-RPC and SOAP requests byte for byte, and how replies are parsed: the payload each
 * kind of reply gives, and how the session key rolls. The key is taken unchecked from the first
 * reply, and after that each reply must carry the digest of the key held. A wrong or undigestible
 * key is told to the user once in a message box, which the fixture's services capture, and the
 * held key stays. The helpers build replies from raw markup. connect() has to run first, giving
 * the session a GUID and a first key. The last test counts the characters a reader looks at, to
 * bound the reading time.
 */
#include "server/FolderListing.h"
#include "server/ReplyElements.h"
#include "server/basXMLRPC.h"
#include "server/basXMLSOAP.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/ErrorAssertions.h"

#include <gtest/gtest.h>

using namespace basXMLRPC;
using namespace basXMLSOAP;
using kelvane::TavroSession;
using kelvane::test::expectedKeyHash;
using kelvane::test::kInvalidResponse;

namespace {

// The members are inserted without escaping, so callers pass text that is already escaped as the
// reply should carry it.
QString methodResponse(const QString& members)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<methodResponse><params><param><value><struct>") + members
        + QStringLiteral("</struct></value></param></params></methodResponse>");
}

// The two-argument arg() replaces both markers in one pass, so a "%2" inside a name is never taken
// for the value.
QString member(const QString& name, const QString& value)
{
    return QStringLiteral("<member><name>%1</name><value>%2</value></member>").arg(name, value);
}

// With Anomynous false, the parser checks the reply's Key against the digest of the held key;
// `more` is placed after that element inside the operation's response.
QString soapResponse(const QString& operation, const QString& key, const QString& more)
{
    return QStringLiteral("<?xml version=\"1.0\"?><SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<SOAP:Body><m:%1Response xmlns:m=\"urn:soapserver/soap:AuthorizationModule\">"
                          "<Key>%2</Key><Anomynous>false</Anomynous>%3</m:%1Response></SOAP:Body></SOAP:Envelope>")
        .arg(operation, key, more);
}

// Each test gets a fresh session, and the services collect the message boxes that parsing raises.
class ServerMessages : public ::testing::Test {
protected:
    // A session whose first reply has been taken: the key is the digest of `first`.
    void connect(const QString& first = QStringLiteral("R0"))
    {
        // An ASSERT inside a void helper returns only from the helper, so a failure here does not
        // stop the test that called it.
        session.NewClientGUID();
        // The first reply's result is its key itself, and the session then holds that key's
        // digest.
        ASSERT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("key"), first))), first);
    }

    kelvane::test::ServerServices services;
    TavroSession session;
};

} // namespace

TEST_F(ServerMessages, XmlRpcRequestsAreBuiltByteForByte)
{
    connect();
    const QString guid = session.ClientGUID();
    const QString key = session.SessionKey();
    // The client GUID that NewClientGUID makes is 44 characters long.
    ASSERT_EQ(guid.size(), 44);

    // Connect sends the GUID; logon, logoff, read and write all send the session key.
    EXPECT_EQ(BuildTavroConnect(session),
              "<?xml version=\"1.0\"?><methodCall><methodName>tavro.connect</methodName><params><param><value><struct>"
              "<member><name>GUID</name><value>" + guid + "</value></member></struct></value></param></params></methodCall>");
    EXPECT_EQ(BuildTavroLogon(session),
              "<?xml version=\"1.0\"?><methodCall><methodName>tavro.logon</methodName><params><param><value><struct>"
              "<member><name>key</name><value>" + key + "</value></member></struct></value></param></params></methodCall>");
    EXPECT_EQ(BuildTavroLogoff(session),
              "<?xml version=\"1.0\"?><methodCall><methodName>tavro.logoff</methodName><params><param><value><struct>"
              "<member><name>key</name><value>" + key + "</value></member></struct></value></param></params></methodCall>");
    // Unlike connect and logon, read puts a CRLF before <value> and after </value>; an empty GUID
    // travels as an empty value.
    EXPECT_EQ(BuildTavroRead(session, QString(), QStringLiteral("false")),
              "<?xml version=\"1.0\"?><methodCall><methodName>tavro.read</methodName><params><param>\r\n<value><struct>"
              "<member><name>guid</name><value></value></member><member><name>lock</name><value>false</value></member>"
              "<member><name>key</name><value>" + key + "</value></member></struct></value>\r\n</param></params></methodCall>");
    // The document is escaped once, "&" first; the other values too, so none can break the message.
    EXPECT_EQ(BuildTavroWrite(session, QStringLiteral("G1"), QStringLiteral("<a>x &lt; y & z</a>"), QStringLiteral("false"),
                              QStringLiteral("kb/<new>")),
              "<?xml version=\"1.0\"?><methodCall><methodName>tavro.write</methodName><params><param>\r\n<value><struct>"
              "<member>\r\n<name>guid</name><value>G1</value>\r\n</member>"
              "<member>\r\n<name>xml</name><value>&lt;a&gt;x &amp;lt; y &amp; z&lt;/a&gt;</value></member>"
              "<member>\r\n<name>path</name><value>kb/&lt;new&gt;</value></member>"
              "<member>\r\n<name>lock</name><value>false</value>\r\n</member>"
              "<member>\r\n<name>key</name><value>" + key + "</value>\r\n</member>"
              "</struct></value>\r\n</param></params></methodCall>");
}

TEST_F(ServerMessages, SoapRequestsAreBuiltByteForByte)
{
    // Requests carry an empty SOAP:Header, while the replies that soapResponse builds have none.
    const QString head = QStringLiteral("<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP:Header></SOAP:Header>"
                                        "<SOAP:Body>");
    const QString tail = QStringLiteral("</SOAP:Body></SOAP:Envelope>");
    EXPECT_EQ(BuildSoapConnect(QStringLiteral("G")),
              head + "<m:Connect xmlns:m=\"urn:soapserver/soap:AuthorizationModule\"><GUID>G</GUID></m:Connect>" + tail);
    // The lock value travels exactly as given, here "False" with a capital letter.
    EXPECT_EQ(BuildSoapGetFileObject(QStringLiteral("K"), QStringLiteral("G"), QStringLiteral("False")),
              head + "<m:GetFileObject xmlns:m=\"urn:soapserver/soap:AuthorizationModule\"><Key>K</Key>"
                     "<FileObjectGUID>G</FileObjectGUID><Lock>False</Lock></m:GetFileObject>" + tail);

    // The document loses its declaration and document type but keeps the line ends after
    // them, and travels as markup; the caller gets the stripped text back.
    QString document = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\r\n<!DOCTYPE kelvanedocument>\r\n"
                                      "<kelvanedocument><a q='&quote;'/></kelvanedocument>");
    // Removing the declaration and the DOCTYPE keeps the CRLF after each of them, which leaves two
    // line ends at the start.
    const QString stripped = QStringLiteral("\r\n\r\n<kelvanedocument><a q='&quote;'/></kelvanedocument>");
    // The key is escaped (K&1 becomes K&amp;1), but the document goes in as markup, with its
    // "&quote;" untouched.
    EXPECT_EQ(BuildSoapPutFileObject(QStringLiteral("K&1"), QStringLiteral("G"), document, QStringLiteral("False")),
              head + "<m:PutFileObject xmlns:m=\"urn:soapserver/soap:AuthorizationModule\"><Key>K&amp;1</Key>"
                     "<FileObjectGUID>G</FileObjectGUID><Lock>False</Lock><FileObject>" + stripped
                  + "</FileObject></m:PutFileObject>" + tail);
    // The document argument is changed in place to the stripped text.
    EXPECT_EQ(document, stripped);
}

TEST_F(ServerMessages, SessionKeyRollsWithEveryAcceptedReplyAndHoldsOnAFailedOne)
{
    // A new client GUID makes the next reply a first reply, whose key is taken without a check.
    session.NewClientGUID();
    const QString first = QStringLiteral("FIRST\r\nKEY");
    // The first reply's key is taken unchecked (line breaks dropped) and is the result.
    EXPECT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("key"), first))), QStringLiteral("FIRSTKEY"));
    // Trace: "FIRST\r\nKEY" loses its line break to give "FIRSTKEY", and the session then holds
    // the digest of "FIRSTKEY".
    EXPECT_EQ(session.SessionKey(), expectedKeyHash(session, QStringLiteral("FIRSTKEY")));

    // Each exchange must answer with the digest of the key held, and accepting it moves the
    // session on to the digest of that answer. The "Key" spelling is matched, while "keys" is not
    // taken for the key; the result comes from "xml".
    for (int exchange = 0; exchange < 2; ++exchange) {
        const QString held = session.SessionKey();
        const QString replyKey = expectedKeyHash(session, held);
        const QString reply = methodResponse(member(QStringLiteral("Key"), replyKey) + member(QStringLiteral("keys"), QStringLiteral("x"))
                                             + member(QStringLiteral("xml"), QStringLiteral("payload %1").arg(exchange)));
        EXPECT_EQ(ParseTavroResponse(session, reply), QStringLiteral("payload %1").arg(exchange));
        EXPECT_EQ(session.SessionKey(), expectedKeyHash(session, replyKey));
    }

    // A wrong key: told once, no result, the key stays; the right key is still accepted after.
    const QString held = session.SessionKey();
    // A reply whose key is "WRONG", under the name "KEY", gives no result even though it has an
    // xml member.
    EXPECT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("KEY"), QStringLiteral("WRONG"))
                                                         + member(QStringLiteral("xml"), QStringLiteral("p")))),
              QString());
    ASSERT_EQ(services.ui->messageBoxes.size(), 1u);
    EXPECT_EQ(services.ui->messageBoxes[0].text, kInvalidResponse);
    EXPECT_EQ(services.ui->messageBoxes[0].style, platform::msgbox::Critical);
    // A refused reply leaves the held key in place, so the next reply can still be checked against
    // it.
    EXPECT_EQ(session.SessionKey(), held);
    // The correct key after a failure is accepted; with no xml member the result is empty, but the
    // key still rolls.
    EXPECT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("key"), expectedKeyHash(session, held)))),
              QString());
    EXPECT_NE(session.SessionKey(), held);
}

TEST_F(ServerMessages, XmlRpcPayloadIsUnescapedOnce)
{
    connect();
    // The listing arrives escaped; an entity inside it survives as the listing's own.
    const QString reply = methodResponse(member(QStringLiteral("key"), expectedKeyHash(session, session.SessionKey()))
                                         + member(QStringLiteral("xml"), QStringLiteral("&lt;Name&gt;A &amp;amp; B&lt;/Name&gt;\r\nx\ny")));
    // Trace: "&amp;amp;" is unescaped once, to "&amp;", and every "\n" becomes "\r", so "\r\nx\ny"
    // turns into "\r\rx\ry".
    EXPECT_EQ(ParseTavroResponse(session, reply), QStringLiteral("<Name>A &amp; B</Name>\r\rx\ry"));
}

TEST_F(ServerMessages, SoapRepliesGiveTheirResultsAndRollTheKey)
{
    // A fresh GUID, so the Connect reply below is the first one, and its key is taken unchecked.
    session.NewClientGUID();
    const auto next = [&] { return expectedKeyHash(session, session.SessionKey()); };

    // Connect: no result, but the key is taken and rolled.
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("Connect"), QStringLiteral("R0"), QString())), QString());
    EXPECT_EQ(session.SessionKey(), expectedKeyHash(session, QStringLiteral("R0")));
    // The Logon result is unescaped once: "Welcome &amp; hello" becomes "Welcome & hello".
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("Logon"), next(), QStringLiteral("<LogonResult>Welcome &amp; hello</LogonResult>"))),
              QStringLiteral("Welcome & hello"));

    // A document comes back whole, as the reply holds it, its own "&quote;" included.
    const QString file = QStringLiteral("<File><kelvanenetwork>\r\n<question>Say &quote;hi&quote; &amp; &lt;go&gt;</question>\r\n</kelvanenetwork></File>");
    // A file result comes back raw, with its entities kept, and with the declaration and DOCTYPE
    // that PutFileObject strips put back in front.
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("GetFileObject"), next(), "<GetFileObjectResult>" + file + "</GetFileObjectResult>")),
              "<?xml version='1.0' encoding='UTF-8'?>\r\n<!DOCTYPE kelvanedocument>\r\n" + file);
    // A folder result is the inner markup as it stands.
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("GetFolderObject"), next(),
                                                      QStringLiteral("<GetFolderObjectResult><Folder><Name>A</Name></Folder></GetFolderObjectResult>"))),
              QStringLiteral("<Folder><Name>A</Name></Folder>"));
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("PutFileObject"), next(), QString())), QString());

    const QString held = session.SessionKey();
    // A reply that is not XML gives nothing and raises no message box.
    EXPECT_EQ(ParseSoapResponse(session, QStringLiteral("not xml <at all")), QString());
    EXPECT_TRUE(services.ui->messageBoxes.empty());

    // A wrong key is told once and gives nothing.
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("PutFileObject"), QStringLiteral("BAD"), QString())), QString());
    EXPECT_EQ(services.ui->messageBoxes.size(), 1u);
    EXPECT_EQ(session.SessionKey(), held);
    // A response without its key is an error of the reply.
    EXPECT_EQ(kelvane::test::errorNumberOf([&] {
                  // This envelope holds no Key element, and parsing it raises ObjectNotSet instead
                  // of returning empty.
                  ParseSoapResponse(session, QStringLiteral("<SOAP:Envelope><SOAP:Body><m:LogonResponse><LogonResult>x</LogonResult>"
                                                            "</m:LogonResponse></SOAP:Body></SOAP:Envelope>"));
              }),
              kelvane::err::ObjectNotSet);
}

TEST_F(ServerMessages, SoapTextsAreReadWithoutTheWhiteSpaceAroundThem)
{
    session.NewClientGUID();
    const auto next = [&] { return expectedKeyHash(session, session.SessionKey()); };
    // The key is trimmed before it is digested: "\r\n  R0 \t\r\n" is read as "R0".
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("Connect"), QStringLiteral("\r\n  R0 \t\r\n"), QString())), QString());
    EXPECT_EQ(session.SessionKey(), expectedKeyHash(session, QStringLiteral("R0")));
    // Results are trimmed only at their ends, so the double blank inside "Welcome  back" remains.
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("Logon"), QStringLiteral("\n") + next() + QStringLiteral("\n"),
                                                      QStringLiteral("<LogonResult>\r\n Welcome  back \r\n</LogonResult>"))),
              QStringLiteral("Welcome  back"));

    // Anonymous, written on lines of their own: the key is taken as it stands between the blanks.
    const QString anonymous = QStringLiteral("<?xml version=\"1.0\"?><SOAP:Envelope><SOAP:Body><m:PutFileObjectResponse>"
                                             "<Key>\r\n A  B \r\n</Key><Anomynous>\r\n True\r\n</Anomynous>"
                                             "</m:PutFileObjectResponse></SOAP:Body></SOAP:Envelope>");
    // Anomynous "True", surrounded by blanks and line ends, marks the reply anonymous: its key is
    // not checked.
    EXPECT_EQ(ParseSoapResponse(session, anonymous), QString());
    // An anonymous key is held as it stands, neither digested nor checked, and only its outer
    // blanks are dropped.
    EXPECT_EQ(session.SessionKey(), QStringLiteral("A  B"));
    EXPECT_TRUE(services.ui->messageBoxes.empty());
}

TEST_F(ServerMessages, AKeyOutsideTheAnsiCodePageFailsItsExchangeAndLeavesTheSessionUsable)
{
    connect();
    const QString held = session.SessionKey();
    // U+4E2D is outside the ANSI code page, so a key holding it cannot be digested.
    const QString foreign = QStringLiteral("KEY\u4E2D");
    // Anonymous (SOAP) and checked (XML-RPC, SOAP) replies alike.
    const QString anonymous = QStringLiteral("<SOAP:Envelope><SOAP:Body><m:PutFileObjectResponse><Key>%1</Key>"
                                             "<Anomynous>true</Anomynous></m:PutFileObjectResponse></SOAP:Body></SOAP:Envelope>").arg(foreign);
    EXPECT_EQ(ParseSoapResponse(session, anonymous), QString());
    EXPECT_EQ(ParseSoapResponse(session, soapResponse(QStringLiteral("PutFileObject"), foreign, QString())), QString());
    EXPECT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("key"), foreign) + member(QStringLiteral("xml"), QStringLiteral("p")))),
              QString());
    // Each of the three replies, anonymous SOAP, checked SOAP and XML-RPC, raises one message box
    // of its own.
    ASSERT_EQ(services.ui->messageBoxes.size(), 3u);
    for (const auto& box : services.ui->messageBoxes)
        EXPECT_EQ(box.text, kInvalidResponse);
    EXPECT_EQ(session.SessionKey(), held);

    // The next proper reply is taken.
    EXPECT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("key"), expectedKeyHash(session, held))
                                                         + member(QStringLiteral("xml"), QStringLiteral("p")))),
              QStringLiteral("p"));

    // A new session whose first key cannot be digested fails the same way, and one after it succeeds.
    session.NewClientGUID();
    // A first key that cannot be taken leaves the session with no key at all, and the next reply
    // is still treated as the first one.
    EXPECT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("key"), foreign))), QString());
    EXPECT_TRUE(session.SessionKey().isEmpty());
    EXPECT_EQ(ParseTavroResponse(session, methodResponse(member(QStringLiteral("key"), QStringLiteral("R0")))), QStringLiteral("R0"));
}

namespace {

// Counts the characters a reader looks at.
class LookCount : public kelvane::server::replyelements::ReadObserver {
public:
    // The reader reports how many characters it looks at, and the counts add up over the whole
    // parse.
    void looked(qsizetype characters) override { count += characters; }
    qint64 count = 0;
};

} // namespace

// However a reply is shaped, reading it looks at each of its characters a few times at most: a
// payload of ampersands that start no reference, and a folder listing nested far deeper than
// the browser shows (read down to the deepest folder it shows). A document reply is read in one
// pass, however many parts of it are looked for.
TEST_F(ServerMessages, RepliesAreReadInTimeLinearInTheirSize)
{
    // At most 16 looks per character of the reply is taken as linear.
    constexpr qint64 kLooksPerCharacter = 16;
    connect();
    // 40000 ampersands, none of which starts a reference, must come back unchanged.
    const QString ampersands(40000, u'&');
    {
        LookCount looks;
        const QString reply = methodResponse(member(QStringLiteral("key"), expectedKeyHash(session, session.SessionKey()))
                                             + member(QStringLiteral("xml"), ampersands));
        EXPECT_EQ(ParseTavroResponse(session, reply, &looks), ampersands);
        EXPECT_LE(looks.count, kLooksPerCharacter * reply.size());
    }
    {
        LookCount looks;
        const QString file = QStringLiteral("<File>") + QStringLiteral("<a>x</a>").repeated(20000) + QStringLiteral("</File>");
        const QString reply = soapResponse(QStringLiteral("GetFileObject"), expectedKeyHash(session, session.SessionKey()),
                                           QStringLiteral("<GetFileObjectResult>") + file + QStringLiteral("</GetFileObjectResult>"));
        EXPECT_TRUE(ParseSoapResponse(session, reply, &looks).endsWith(file));
        // The document reply is allowed only 2 looks per character, so it has to be read in a
        // single pass.
        EXPECT_LE(looks.count, 2 * reply.size());
    }

    // This builds 3000 nested folders. Trace: the first closing pass has level 1 and writes "At
    // 3000" into the innermost folder, so each folder "Level n" gets the file "At n", and Bottom
    // is below them all.
    constexpr int kLevels = 3000;
    QString listing;
    for (int level = 1; level <= kLevels; ++level)
        listing += QStringLiteral("<Folder><Name>Level %1</Name><Folders>").arg(level);
    listing += QStringLiteral("<Folder><Name>Bottom</Name><Files><File><Name>Car</Name><GUID>01DD</GUID></File></Files></Folder>");
    for (int level = 1; level <= kLevels; ++level)
        listing += QStringLiteral("</Folders><Files><File><Name>At %1</Name><GUID>01AA</GUID></File></Files></Folder>").arg(kLevels + 1 - level);
    LookCount looks;
    const kelvane::ServerFolder root = kelvane::ReadFolderListing(listing, &looks);
    EXPECT_LE(looks.count, kLooksPerCharacter * listing.size());
    int depth = 1;
    const kelvane::ServerFolder* deepest = &root;
    // The walk follows the first subfolder down, counting the root, "Level 1", as depth 1.
    for (; !deepest->Folders.isEmpty(); deepest = &deepest->Folders.first())
        ++depth;
    // The reader keeps kDeepestFolder levels and drops everything deeper, Bottom included.
    EXPECT_EQ(depth, kelvane::kDeepestFolder);
    EXPECT_EQ(deepest->Name, QStringLiteral("Level %1").arg(kelvane::kDeepestFolder));
    ASSERT_EQ(deepest->Files.size(), 1);
    // The deepest folder kept still has its own file, so files are read at the cut-off level.
    EXPECT_EQ(deepest->Files[0].Name, QStringLiteral("At %1").arg(kelvane::kDeepestFolder));
}
