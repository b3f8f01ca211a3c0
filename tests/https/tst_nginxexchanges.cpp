// The HTTPS control against nginx on 127.0.0.1: HTTP and HTTPS with certificates made for
// the run, as nginx logged each request.
#include "https/CertificateStore.h"
#include "tests/https/CuttingRelay.h"
#include "tests/https/HttpsTestSupport.h"
#include "tests/https/NginxFixture.h"
#include "tests/https/ScriptedPeer.h"
#include "tests/https/TlsPeer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>

using kelvane::plexant::CertificateStoreFolders;
using kelvane::plexant::HTTPS;
using kelvane::test::EventLog;
using kelvane::test::raisedBy;
using kelvane::test::raisedCode;
using kelvane::test::TlsPeer;
using kelvane::test::Transport;

namespace {

// The user's and the machine's certificate stores in the scratch folder.
class ScratchStoreFolders : public CertificateStoreFolders {
public:
    QString userFolder() const override { return kelvane::test::scratchFolder() + QStringLiteral("/stores/user"); }
    QString machineFolder() const override { return kelvane::test::scratchFolder() + QStringLiteral("/stores/machine"); }
};

class NginxExchanges : public kelvane::test::NginxFixture {};

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST_F(NginxExchanges, GetAndHeadReturnTheFileAndLogTheRequest)
{
    HTTPS control;
    EventLog log(control);
    control.setLocalFile(kelvane::test::scratchFolder() + QStringLiteral("/hello.copy"));
    control.Get(server->url(QStringLiteral("/hello.txt")));
    EXPECT_EQ(control.StatusLine(), QStringLiteral("HTTP/1.1 200 OK"));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("hello world\n"));
    EXPECT_EQ(fileContent(control.LocalFile()), QByteArray("hello world\n"));
    EXPECT_EQ(logged(QStringLiteral("GET /hello.txt")), QStringLiteral("GET /hello.txt HTTP/1.0|127.0.0.1|-|-|Plexant/5.0|-|-|-|-"));
    EXPECT_EQ(log.lines.first(), QStringLiteral("Connected 0 OK"));
    EXPECT_EQ(log.lines.last(), QStringLiteral("Disconnected 0 OK"));

    control.setLocalFile({});
    control.Head(server->url(QStringLiteral("/hello.txt")));
    EXPECT_EQ(control.TransferredData(), QString());
    EXPECT_TRUE(control.TransferredHeaders().contains(QStringLiteral("Content-Length: 12\r\n")));
    EXPECT_FALSE(logged(QStringLiteral("HEAD /hello.txt HTTP/1.0|")).isEmpty());

    const auto raised = raisedBy([&] { control.Get(server->url(QStringLiteral("/nowhere"))); });
    EXPECT_EQ(raised.number, raisedCode(151));
    EXPECT_EQ(raised.description, QStringLiteral("404 Not Found"));
}

TEST_F(NginxExchanges, PostAndPutDeliverTheirBodies)
{
    const QString attached = kelvane::test::scratchFolder() + QStringLiteral("/request.txt");
    QFile file(attached);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<call>tavro.connect</call>\r\n");
    file.close();

    HTTPS control;
    // As the program posts to its server: the request in a file, no post data.
    control.setAttachedFile(attached);
    control.setPostData(QString());
    control.Post(server->url(QStringLiteral("/post")));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("posted\n"));
    EXPECT_EQ(logged(QStringLiteral("POST /post")), QStringLiteral("POST /post HTTP/1.0|127.0.0.1|-|-|Plexant/5.0|28|<call>tavro.connect</call>\\x0D\\x0A|-|-"));

    control.setAttachedFile({});
    control.setPostData(QStringLiteral("stored text"));
    control.Put(server->url(QStringLiteral("/upload/new.txt")));
    EXPECT_EQ(control.StatusLine(), QStringLiteral("HTTP/1.1 201 Created"));
    EXPECT_EQ(fileContent(server->folder() + QStringLiteral("/www/upload/new.txt")), QByteArray("stored text"));
}

TEST_F(NginxExchanges, RedirectsAreFollowedAsAsked)
{
    HTTPS control;
    const auto refused = raisedBy([&] { control.Get(server->url(QStringLiteral("/redirect"))); });
    EXPECT_EQ(refused.number, raisedCode(151));
    EXPECT_EQ(refused.description, QStringLiteral("302 Moved Temporarily"));

    control.setFollowRedirects(HTTPS::frAlways);
    control.Get(server->url(QStringLiteral("/redirect")));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("hello world\n"));

    // From http to https only when any scheme may be followed.
    control.setFollowRedirects(HTTPS::frSameScheme);
    EXPECT_EQ(raisedBy([&] { control.Get(server->url(QStringLiteral("/to-https"))); }).number, raisedCode(151));
    control.setFollowRedirects(HTTPS::frAlways);
    control.Get(server->url(QStringLiteral("/to-https")));
    EXPECT_EQ(control.URL(), server->secureUrl(QStringLiteral("good"), QStringLiteral("/hello.txt")));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("hello world\n"));
}

TEST_F(NginxExchanges, BasicAuthenticationFromPropertiesOrTheUrl)
{
    HTTPS control;
    const auto refused = raisedBy([&] { control.Get(server->url(QStringLiteral("/private/secret.txt"))); });
    EXPECT_EQ(refused.description, QStringLiteral("401 Unauthorized"));

    control.setUser(QStringLiteral("kelvane"));
    control.setPassword(QStringLiteral("s3cret"));
    control.Get(server->url(QStringLiteral("/private/secret.txt?with-credentials")));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("the secret\n"));
    EXPECT_TRUE(logged(QStringLiteral("GET /private/secret.txt?with-credentials ")).contains(QStringLiteral("|Basic a2VsdmFuZTpzM2NyZXQ=|")));

    HTTPS fromUrl;
    fromUrl.Get(QStringLiteral("http://kelvane:s3cret@127.0.0.1:%1/private/secret.txt").arg(server->port()));
    EXPECT_EQ(fromUrl.User(), QStringLiteral("kelvane"));
    EXPECT_EQ(fromUrl.TransferredData(), QStringLiteral("the secret\n"));
}

TEST_F(NginxExchanges, CookiesAreReportedAndSent)
{
    HTTPS control;
    EventLog log(control);
    control.AddCookie(QStringLiteral("a"), QStringLiteral("1"));
    control.AddCookie(QStringLiteral("b"), QStringLiteral("2"));
    control.Get(server->url(QStringLiteral("/cookie")));
    EXPECT_EQ(log.of(QStringLiteral("SetCookie")), QStringList {QStringLiteral("session=42 expires= domain= path=/ secure=1")});
    EXPECT_TRUE(logged(QStringLiteral("GET /cookie")).contains(QStringLiteral("|a=1; b=2|")));
}

TEST_F(NginxExchanges, TrustedServerOverTlsWithStatusTextsAndVerdict)
{
    HTTPS control;
    EventLog log(control);
    control.Get(server->secureUrl(QStringLiteral("good"), QStringLiteral("/hello.txt")));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("hello world\n"));
    const QStringList status = log.of(QStringLiteral("SSLStatus"));
    ASSERT_GE(status.size(), 5);
    EXPECT_EQ(status.mid(0, 3), (QStringList {QStringLiteral("Attempting to connect to server."),
                                              QStringLiteral("Socket connection established."),
                                              QStringLiteral("Starting secure channel handshake.")}));
    EXPECT_TRUE(status.at(3).startsWith(QStringLiteral("Sending ")));
    const auto negotiated = [&log] {
        for (const QString& line : log.of(QStringLiteral("SSLStatus"))) {
            if (line.startsWith(QStringLiteral("Negotiated SSL parameters: ")))
                return line;
        }
        return QString();
    };
    EXPECT_TRUE(negotiated().startsWith(QStringLiteral("Negotiated SSL parameters: Protocol: TLS1.3 Cipher: AES Cipher strength: ")))
        << negotiated().toStdString();
    EXPECT_EQ(log.of(QStringLiteral("SSLServerAuthentication")),
              QStringList {QStringLiteral("CN=localhost, O=Kelvane Tests | CN=Kelvane Test Authority, O=Kelvane Tests | "
                                          "[0x0] OK | 1")});
    // The host sees the exchange after the secure channel is up.
    EXPECT_EQ(log.of(QStringLiteral("Connected")), QStringList {QStringLiteral("0 OK")});

    // Only explicitly enabled newer protocols narrow the choice.
    control.setSSLEnabledProtocols(0x800);
    log.lines.clear();
    control.Get(server->secureUrl(QStringLiteral("good"), QStringLiteral("/hello.txt"), QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(negotiated().startsWith(QStringLiteral("Negotiated SSL parameters: Protocol: TLS1.2 "))) << negotiated().toStdString();
}

TEST_F(NginxExchanges, BadCertificatesAreRefusedUnlessTheHostOrTheFlagsAcceptThem)
{
    struct Case {
        const char* certificate;
        const char* status;
        qint32 ignoringFlag;
    };
    const Case cases[] = {
        {"wrong", "[0x800b010f] The certificate's CN name does not match the passed value.", qint32(0x80000000)},
        {"expired", "[0x800b0101] A required certificate is not within its validity period.", 0x2000},
        {"untrusted",
         "[0x800b0109] A certification chain processed correctly but terminated in a root certificate not trusted by the "
         "trust provider.",
         0x100},
    };
    for (const Case& c : cases) {
        const QString url = server->secureUrl(QString::fromLatin1(c.certificate), QStringLiteral("/hello.txt"));
        HTTPS control;
        EventLog log(control);
        const auto refused = raisedBy([&] { control.Get(url); });
        EXPECT_EQ(refused.number, raisedCode(276)) << c.certificate;
        EXPECT_EQ(refused.description, QStringLiteral("Server certificate verification failed. Connection aborted."));
        ASSERT_EQ(log.of(QStringLiteral("SSLServerAuthentication")).size(), 1) << c.certificate;
        EXPECT_TRUE(log.of(QStringLiteral("SSLServerAuthentication")).first().endsWith(
            QStringLiteral("| %1 | 0").arg(QLatin1String(c.status))))
            << log.of(QStringLiteral("SSLServerAuthentication")).first().toStdString();
        EXPECT_TRUE(log.of(QStringLiteral("Error")).first().startsWith(QStringLiteral("280 error verifying server certificate: 0x800b01")));
        EXPECT_FALSE(control.Connected());

        // The host's verdict lets the exchange go on.
        log.acceptCertificate = true;
        control.Get(url);
        EXPECT_EQ(control.TransferredData(), QStringLiteral("hello world\n")) << c.certificate;

        // So do the security flags that leave that check out.
        HTTPS lenient;
        lenient.setSSLSecurityFlags(c.ignoringFlag);
        lenient.Get(url);
        EXPECT_EQ(lenient.TransferredData(), QStringLiteral("hello world\n")) << c.certificate;
    }
}

TEST_F(NginxExchanges, ClientCertificateFromAStoreReachesTheServer)
{
    platform::ScopedService<CertificateStoreFolders, ScratchStoreFolders> folders;
    const QByteArray pem = fileContent(certificates->certificate(QStringLiteral("client")))
        + fileContent(certificates->key(QStringLiteral("client")));
    for (const QString& folder : {folders->userFolder(), folders->machineFolder()}) {
        QDir().mkpath(folder);
        QFile store(folder + QStringLiteral("/MY.pem"));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(pem);
    }
    for (const QString& storeName : {QStringLiteral("MY"), QStringLiteral("LOCAL_MACHINE\\MY")}) {
        HTTPS control;
        EventLog log(control);
        control.setSSLCertStore(storeName);
        control.setSSLCertSubject(QStringLiteral("Kelvane Client"));
        EXPECT_EQ(control.SSLCertSubject(), QStringLiteral("CN=Kelvane Client, O=Kelvane Tests"));
        EXPECT_NE(control.SSLCertHandle(), 0);
        // A path of its own for each store: nginx may log a request after the client is done.
        const QString path = QStringLiteral("/hello.txt?store=") + storeName.section(QLatin1Char('\\'), 0, 0);
        control.Get(server->secureUrl(QStringLiteral("good"), path));
        EXPECT_TRUE(log.of(QStringLiteral("SSLStatus")).contains(QStringLiteral("Client certificate requested from server.")));
        EXPECT_TRUE(logged(QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.0|localhost"))
                        .contains(QStringLiteral("|O=Kelvane Tests,CN=Kelvane Client|")));
    }

    HTTPS missing;
    missing.setSSLCertStore(QStringLiteral("MY"));
    missing.setSSLCertSubject(QStringLiteral("Nobody"));
    EXPECT_EQ(missing.SSLCertSubject(), QString());
    missing.setSSLCertSubject(QStringLiteral("Kelvane Client"));
    EXPECT_EQ(raisedBy([&] { missing.setSSLCertStore(QStringLiteral("NOSUCHSTORE")); }).number, raisedCode(271));
}

TEST_F(NginxExchanges, LargeBodyOverTlsTravelsInSeveralRecords)
{
    HTTPS control;
    QByteArray body;
    for (int i = 0; i < 20000; ++i)
        body += char('a' + i % 26);
    control.setPostBytes(body);
    control.Put(server->secureUrl(QStringLiteral("good"), QStringLiteral("/upload/large.txt")));
    EXPECT_EQ(fileContent(server->folder() + QStringLiteral("/www/upload/large.txt")), body);
}

TEST_F(NginxExchanges, RedirectsKeepCredentialsAndCookiesWithTheirHosts)
{
    // Credentials given for a secure request never go out in clear, not even to the same host.
    HTTPS secure;
    secure.setFollowRedirects(HTTPS::frAlways);
    secure.setUser(QStringLiteral("kelvane"));
    secure.setPassword(QStringLiteral("s3cret"));
    secure.Get(server->secureUrl(QStringLiteral("good"), QStringLiteral("/to-plain")));
    EXPECT_EQ(secure.TransferredData(), QStringLiteral("hello world\n"));
    EXPECT_TRUE(logged(QStringLiteral("GET /to-plain ")).contains(QStringLiteral("|localhost|Basic a2VsdmFuZTpzM2NyZXQ=|")));
    EXPECT_TRUE(logged(QStringLiteral("GET /hello.txt?plain ")).startsWith(QStringLiteral("GET /hello.txt?plain HTTP/1.0|localhost|-|")));

    // Cookies go to the host they were given for, and no further.
    HTTPS cookies;
    cookies.setFollowRedirects(HTTPS::frAlways);
    cookies.AddCookie(QStringLiteral("a"), QStringLiteral("1"));
    cookies.Get(server->url(QStringLiteral("/to-localhost")));
    EXPECT_EQ(cookies.TransferredData(), QStringLiteral("hello world\n"));
    EXPECT_TRUE(logged(QStringLiteral("GET /to-localhost ")).contains(QStringLiteral("|127.0.0.1|-|a=1|")));
    EXPECT_TRUE(logged(QStringLiteral("GET /hello.txt?localhost ")).contains(QStringLiteral("|localhost|-|-|")));

    // Nor to another port of the same host: credentials set or given in the URL, the cookies,
    // and the caller's own Cookie and Authorization lines.
    const auto sent = [](const QString& beginning) { return logged(beginning).section(QLatin1Char('|'), 2, 3); };
    const QString viaUrl = QStringLiteral("http://kelvane:s3cret@127.0.0.1:%1/to-other-port").arg(server->port());
    for (const QString& url : {server->url(QStringLiteral("/to-other-port")), viaUrl}) {
        HTTPS control;
        control.setFollowRedirects(HTTPS::frAlways);
        if (url != viaUrl) {
            control.setUser(QStringLiteral("kelvane"));
            control.setPassword(QStringLiteral("s3cret"));
        }
        control.AddCookie(QStringLiteral("a"), QStringLiteral("1"));
        control.Get(url);
        EXPECT_EQ(control.TransferredData(), QStringLiteral("hello world\n"));
        EXPECT_EQ(sent(QStringLiteral("GET /to-other-port ")), QStringLiteral("Basic a2VsdmFuZTpzM2NyZXQ=|a=1")) << url.toStdString();
        EXPECT_EQ(sent(QStringLiteral("GET /hello.txt?other-port ")), QStringLiteral("-|-")) << url.toStdString();
    }
    HTTPS own;
    own.setFollowRedirects(HTTPS::frAlways);
    own.setOtherHeaders(QStringLiteral("Cookie: b=2\r\nauthorization: Basic b3duOng=\r\nX-Other: kept"));
    own.Get(server->url(QStringLiteral("/to-other-port?own")));
    EXPECT_EQ(own.TransferredData(), QStringLiteral("hello world\n"));
    EXPECT_EQ(sent(QStringLiteral("GET /to-other-port?own ")), QStringLiteral("Basic b3duOng=|b=2"));
    EXPECT_EQ(sent(QStringLiteral("GET /hello.txt?other-port ")), QStringLiteral("-|-"));
}

TEST_F(NginxExchanges, ADownloadReplacesLocalFileOnlyOnceItsEndWasProven)
{
    // A reply without a length, whose server ends it with a close at a record boundary but
    // without close_notify (as some servers do); behind the relay the connection breaks in
    // the middle of a record instead.
    const QByteArray body = QByteArray("0123456789abcdef").repeated(64 * 1024);
    TlsPeer tls(certificates->certificate(QStringLiteral("good")), certificates->key(QStringLiteral("good")),
                "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + body, TlsPeer::Ending::AbruptClose);
    kelvane::test::CuttingRelay cut(tls.port(), 500003);
    for (const Transport transport : kelvane::test::kTransports) {
        SCOPED_TRACE(kelvane::test::transportName(transport));
        const bool own = transport == Transport::Own;
        const QString folder = kelvane::test::serverFolder(QStringLiteral("downloads"));
        const QString path = folder + QStringLiteral("/kept.bin");
        writeFile(path, "the old content");
        kelvane::test::ScriptedPeer shortReply(QStringLiteral("length-short"));
        HTTPS control;
        EventLog log(control);
        control.setTimeout(20);
        control.setLocalFile(path);

        const auto fails = [&](const QString& url) {
            const auto raised = raisedBy([&] { kelvane::test::get(control, url, transport); });
            EXPECT_EQ(fileContent(path), QByteArray("the old content")) << url.toStdString();
            return raised;
        };
        EXPECT_EQ(fails(server->url(QStringLiteral("/nowhere"))).number, raisedCode(151));
        EXPECT_EQ(fails(shortReply.url()).number, raisedCode(own ? 157 : 12030));
        const auto broken = fails(cut.url());
        EXPECT_EQ(broken.number, raisedCode(own ? 157 : 12030));
        EXPECT_EQ(broken.description, own ? QStringLiteral("The connection closed in the middle of a TLS record.")
                                          : QStringLiteral("Internet Connection Aborted."));
        EXPECT_LT(log.body.size(), 500003);
        // Whole, but interrupted by the host at its last block.
        log.onTransfer = [&] { control.Interrupt(); };
        EXPECT_EQ(fails(server->url(QStringLiteral("/hello.txt"))).number, raisedCode(301));
        log.onTransfer = {};
        {
            // A disk that cannot take the whole body.
            const kelvane::test::FileSizeLimit full(100 * 1024);
            const auto unwritten = fails(tls.url());
            EXPECT_EQ(unwritten.number, raisedCode(7));
            EXPECT_EQ(unwritten.description, QStringLiteral("Error writing to LocalFile."));
        }

        log.body.clear();
        kelvane::test::get(control, tls.url(), transport);
        EXPECT_EQ(log.body.size(), body.size());
        EXPECT_EQ(fileContent(path), body);
        // Nothing else is left in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList {QStringLiteral("kept.bin")});

        // A pipe is no file to replace: refused at once rather than waited on for a reader.
        const QString pipe = folder + QStringLiteral("/pipe");
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        control.setLocalFile(pipe);
        const auto refused = raisedBy([&] { kelvane::test::get(control, server->url(QStringLiteral("/hello.txt")), transport); });
        EXPECT_EQ(refused.number, raisedCode(302));
        EXPECT_EQ(refused.description, QStringLiteral("Can't open local file for writing."));
        EXPECT_FALSE(QFileInfo(pipe).isFile());
    }
}

// A Transfer handler slower than the network: the host's own events still run between any
// two blocks, so its timers keep their time and an Interrupt from one ends the download at
// once, leaving LocalFile as it was.
TEST_F(NginxExchanges, TheHostsEventsRunBetweenTheBlocksOfADownloadFasterThanItsHandler)
{
    QByteArray bytes(4 << 20, Qt::Uninitialized);
    QRandomGenerator(47).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / qsizetype(sizeof(quint32)));
    writeFile(server->folder() + QStringLiteral("/www/fast.bin"), bytes);
    const QString path = kelvane::test::scratchFolder() + QStringLiteral("/kept.bin");
    writeFile(path, "kept");
    for (const Transport transport : kelvane::test::kTransports) {
        for (const QString& url : {server->url(QStringLiteral("/fast.bin")),
                                   server->secureUrl(QStringLiteral("good"), QStringLiteral("/fast.bin"))}) {
            SCOPED_TRACE(kelvane::test::transportName(transport) + (" " + url.toStdString()));
            HTTPS control;
            EventLog log(control);
            control.setLocalFile(path);
            // A timer of no interval ticks at each turn of the event loop.
            int turns = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
            ticker.start(0);
            int blocks = 0;
            int turnsAtLastBlock = -1;
            int blocksWithoutATurn = 0;
            log.onTransfer = [&] {
                ++blocks;
                blocksWithoutATurn += turns == turnsAtLastBlock;
                turnsAtLastBlock = turns;
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            };
            QTimer::singleShot(300, &control, [&] { control.Interrupt(); });
            EXPECT_EQ(raisedBy([&] { kelvane::test::get(control, url, transport); }).number, raisedCode(301));
            EXPECT_GT(blocks, 1);
            EXPECT_EQ(blocksWithoutATurn, 0);
            EXPECT_EQ(fileContent(path), QByteArray("kept"));
        }
    }
}

// The file a download goes to is sent to the disk as it arrives, so that the sync that puts it
// in place at the end, while the host's events wait, has little left to write: told by the
// system's count of the file's pages not yet sent to the disk (cachestat), near the end of the
// download. A folder in memory (tmpfs) has no disk to send them to.
TEST_F(NginxExchanges, ADownloadGoesToTheDiskAsItArrivesSoItsEndHoldsTheHostBriefly)
{
    const QString folder = kelvane::test::scratchFolder() + QStringLiteral("/sent");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct statfs system {};
    ASSERT_EQ(::statfs(QFile::encodeName(folder).constData(), &system), 0);
    if (system.f_type == TMPFS_MAGIC)
        GTEST_SKIP() << "the scratch folder is in memory";
    // The count of a file's pages the system has yet to send to the disk.
    const auto unsentBytes = [](const QString& path) -> std::optional<qint64> {
        struct {
            quint64 offset = 0, length = 0; // the whole file
        } range;
        struct {
            quint64 cached, dirty, writeback, evicted, recentlyEvicted;
        } counts {};
        const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const long counted = ::syscall(451 /* cachestat */, file, &range, &counts, 0);
        ::close(file);
        return counted == 0 ? std::optional(qint64(counts.dirty) * ::sysconf(_SC_PAGESIZE)) : std::nullopt;
    };
    constexpr qint64 kSize = 48 << 20;
    QByteArray bytes(kSize, Qt::Uninitialized);
    QRandomGenerator(48).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / qsizetype(sizeof(quint32)));
    writeFile(server->folder() + QStringLiteral("/www/large.bin"), bytes);
    const QString path = folder + QStringLiteral("/large.bin");
    for (const Transport transport : kelvane::test::kTransports) {
        SCOPED_TRACE(kelvane::test::transportName(transport));
        QFile::remove(path);
        HTTPS control;
        EventLog log(control);
        control.setLocalFile(path);
        std::optional<qint64> unsent;
        log.onTransfer = [&] {
            // The file being written is unnamed until it takes its place: found among this
            // process's open files.
            for (const QFileInfo& open : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
                if (!unsent && open.symLinkTarget().startsWith(folder) && open.size() > kSize - (8 << 20))
                    unsent = unsentBytes(open.filePath());
            }
        };
        kelvane::test::get(control, server->url(QStringLiteral("/large.bin")), transport);
        EXPECT_EQ(QFileInfo(path).size(), kSize);
        if (!unsent)
            GTEST_SKIP() << "the system does not count a file's pages (cachestat)";
        EXPECT_LT(*unsent, kSize / 3);
    }
}
