/*
 * Runs tests/server/fake_tavro_server.py under python3 as a child process on a free port of
 * 127.0.0.1. The constructor hands it its mode, the certificate and key it presents, the user
 * name, a listing and four documents under fixed GUIDs, and a log file. The server writes one JSON
 * object per line to that log, and requests() reads the objects back. One set of test certificates
 * is made per run and shared by every server. endpoint() and refusingURL() give the addresses and
 * trust settings the client side of the tests uses.
 */
#include "tests/server/FakeKnowledgeServer.h"

#include "tests/https/TestCertificates.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>

namespace kelvane::test {

namespace {

// The function-local static makes the certificates on the first call and hands the same set to
// every later server in the run.
const TestCertificates& certificates()
{
    static const TestCertificates made(serverFolder(QStringLiteral("certificates")));
    return made;
}

// KELVANE_SOURCE_DIR comes from the build and roots the paths of the script and the sample
// documents in the source tree.
QString sourcePath(const QString& relative) { return QStringLiteral(KELVANE_SOURCE_DIR) + u'/' + relative; }

} // namespace

// These are the GUIDs under which the server offers its documents; the tests ask for documents by
// these constants.
const QString FakeKnowledgeServer::kCarGUID = QStringLiteral("01DD8755DA5A6B857070E5A740E90A31BA8A40BB27E0");
const QString FakeKnowledgeServer::kQuotedGUID = QStringLiteral("01AA0000000000000000000000000000000000000001");
const QString FakeKnowledgeServer::kNoKnowledgeBaseGUID = QStringLiteral("01AA0000000000000000000000000000000000000002");
const QString FakeKnowledgeServer::kDamagedGUID = QStringLiteral("01AA0000000000000000000000000000000000000003");

// Without an identity, the server presents the "good" certificate and key and names the test
// authority as the one to trust. The members are initialised in their declared order, so the port
// is chosen before the body passes it to the script.
FakeKnowledgeServer::FakeKnowledgeServer(const QString& mode, const QString& listing,
                                         const std::optional<ServerIdentity>& identity, const QString& userName)
    : m_identity(identity.value_or(ServerIdentity {certificates().certificate(QStringLiteral("good")),
                                                   certificates().key(QStringLiteral("good")), certificates().authority()}))
    , m_port(freePort())
    , m_log(serverFolder(QStringLiteral("tavro")) + QStringLiteral("/requests.log"))
{
    // Each --document pairs a GUID with a file path as GUID=path; the listing comes from the test
    // data folder, and the car document comes from the examples in the source tree.
    const QStringList arguments {
        sourcePath(QStringLiteral("tests/server/fake_tavro_server.py")),
        QStringLiteral("--port"), QString::number(m_port),
        QStringLiteral("--mode"), mode,
        QStringLiteral("--cert"), m_identity.certificate,
        QStringLiteral("--key"), m_identity.key,
        QStringLiteral("--user"), userName,
        QStringLiteral("--listing"), dataPath(QStringLiteral("server/") + listing),
        QStringLiteral("--document"), kCarGUID + u'=' + sourcePath(QStringLiteral("examples/car-diagnosis.xml")),
        QStringLiteral("--document"), kQuotedGUID + u'=' + dataPath(QStringLiteral("server/quoted-font.xml")),
        QStringLiteral("--document"), kNoKnowledgeBaseGUID + u'=' + dataPath(QStringLiteral("server/listing.xml")),
        QStringLiteral("--document"), kDamagedGUID + u'=' + dataPath(QStringLiteral("server/damaged-number.xml")),
        QStringLiteral("--log"), m_log,
    };
    // started() reports what start returned, and every test asserts it before it talks to the
    // server.
    m_started = m_process.start(QStringLiteral("python3"), arguments, m_port);
}

QString FakeKnowledgeServer::url() const { return QStringLiteral("https://127.0.0.1:%1/tavro").arg(m_port); }

// The URL lambda captures a copy of the address, so the endpoint does not refer back to this
// server object. An untrusted endpoint passes an empty authority, which leaves only the system's
// authorities.
ServerEndpoint FakeKnowledgeServer::endpoint(bool trusted) const
{
    const QString address = url();
    return ServerEndpoint {[address] { return address; }, scratchFolder() + QStringLiteral("/tmp"),
                           trusted ? m_identity.authority : QString()};
}

// Before the server has logged anything, the file may not exist, and then the list is empty. Blank
// lines are skipped, and a line that is not valid JSON gives an empty object, because that is what
// fromJson and object() yield.
QList<QJsonObject> FakeKnowledgeServer::requests() const
{
    QList<QJsonObject> entries;
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

// The port comes from freePort() and no server is started on it, so a connection to it is refused.
QString FakeKnowledgeServer::refusingURL() { return QStringLiteral("https://127.0.0.1:%1/tavro").arg(freePort()); }

} // namespace kelvane::test
