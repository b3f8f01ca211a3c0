// The second transport: actions started through Action with UseWinInet set run on a worker
// thread through the platform's HTTP client; their events still arrive on the control's thread.
#include "https/CertificateHandles.h"
#include "tests/https/HttpsTestSupport.h"
#include "tests/https/NginxFixture.h"
#include "tests/https/PeakMemory.h"
#include "tests/https/ScriptedPeer.h"
#include "tests/https/TlsPeer.h"
#include "tests/support/QStringPrinter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <openssl/pem.h>

using kelvane::plexant::HTTPS;
using kelvane::test::EventLog;
using kelvane::test::raisedBy;
using kelvane::test::raisedCode;
using kelvane::test::ScriptedPeer;
using kelvane::test::TlsPeer;

namespace {

// Adds nothing to NginxFixture, so these tests share its server, certificates and logged() helper
// under a suite name of their own.
class WinInetTransport : public kelvane::test::NginxFixture {};

// Polls the condition every 5 ms for up to 30 seconds, sleeping the calling thread. It is used for
// counts the peer keeps, which may still lag behind the error the control has already raised.
bool eventually(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 30000)
        QThread::msleep(5);
    // Checks once more after the loop, so a condition that turns true right at the deadline still
    // counts as met.
    return condition();
}

// The test client certificate with its key, as a handle the control can select.
qint32 clientCertificateHandle(const kelvane::test::TestCertificates& certificates)
{
    using namespace kelvane::plexant;
    // An unreadable file gives an empty array. The PEM reads below then yield null instead of
    // stopping the test here.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray certificate = read(certificates.certificate(QStringLiteral("client")));
    const QByteArray key = read(certificates.key(QStringLiteral("client")));
    // Both BIOs read straight from the arrays' memory, so the arrays must outlive them; they do,
    // because the BIOs are freed before the function returns.
    BIO* certificateBio = BIO_new_mem_buf(certificate.constData(), int(certificate.size()));
    BIO* keyBio = BIO_new_mem_buf(key.constData(), int(key.size()));
    // X509Ptr and KeyPtr take the parsed objects. The BIOs are needed only for parsing and are
    // freed right after.
    X509Ptr x509(PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr));
    KeyPtr privateKey(PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr));
    BIO_free(certificateBio);
    BIO_free(keyBio);
    // The returned handle is what setSSLCertHandle takes.
    return certificateHandles::add(std::make_shared<Certificate>(std::move(x509), std::move(privateKey)));
}

} // namespace

TEST_F(WinInetTransport, ActionRunsOnTheWorkerWhileMethodsUseTheOwnLayers)
{
    HTTPS control;
    EventLog log(control);
    // eventThread stays null if no Transfer event comes, so a missing event also fails the check
    // below.
    const QThread* controlThread = QThread::currentThread();
    const QThread* eventThread = nullptr;
    log.onTransfer = [&] { eventThread = QThread::currentThread(); };
    control.setUseWinInet(true);
    control.setLocalFile(kelvane::test::scratchFolder() + QStringLiteral("/wininet.copy"));
    control.setURL(server->url(QStringLiteral("/hello.txt")));
    control.setAction(HTTPS::httpGet);

    EXPECT_EQ(eventThread, controlThread);
    EXPECT_EQ(log.body, QByteArray("hello world\n"));
    EXPECT_TRUE(control.StatusLine().endsWith(QStringLiteral(" 200 OK")));
    // With LocalFile set, the body goes to the file rather than to TransferredData.
    EXPECT_TRUE(control.TransferredData().isEmpty());
    // The worker path raises no Connected event, while Get further down does (it logs "0 OK").
    EXPECT_TRUE(log.of(QStringLiteral("Connected")).isEmpty());
    EXPECT_TRUE(log.of(QStringLiteral("Header")).contains(QStringLiteral("Content-Length: 12")));
    EXPECT_TRUE(log.of(QStringLiteral("SSLStatus")).contains(QStringLiteral("Successfully connected to")));
    // EndTransfer must be raised exactly once, with "1".
    EXPECT_EQ(log.of(QStringLiteral("EndTransfer")), QStringList {QStringLiteral("1")});
    QFile copy(control.LocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("hello world\n"));

    // The log is cleared so the Connected check below sees only the events of Get.
    log.lines.clear();
    // An empty LocalFile makes Get keep the body in TransferredData.
    control.setLocalFile({});
    control.Get(server->url(QStringLiteral("/hello.txt")));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("hello world\n"));
    EXPECT_EQ(log.of(QStringLiteral("Connected")), QStringList {QStringLiteral("0 OK")});
}

TEST_F(WinInetTransport, PostsVerifiesCertificatesAndKeepsCookies)
{
    HTTPS control;
    control.setUseWinInet(true);
    control.setPostData(QStringLiteral("a=1&b=2"));
    control.setURL(server->url(QStringLiteral("/post")));
    control.setAction(HTTPS::httpPost);
    // The logged POST line carries the body length between bars: "a=1&b=2" has 7 bytes.
    EXPECT_TRUE(logged(QStringLiteral("POST /post")).contains(QStringLiteral("|7|a=1&b=2|")));

    control.setURL(server->secureUrl(QStringLiteral("wrong"), QStringLiteral("/hello.txt")));
    const auto refused = raisedBy([&] { control.setAction(HTTPS::httpGet); });
    // Transport errors come back as the transport's own code plus 15001.
    EXPECT_EQ(refused.number, 12037 + 15001);
    EXPECT_EQ(refused.description, QStringLiteral("The Certificate has an Invalid Name, or different from Host Name."));
    // The same request passes once this flag is set. It is called outside raisedBy, so a raise
    // here fails the test. The flag stays set for the cookie requests below.
    control.setSSLSecurityFlags(qint32(0x80000000));
    control.setAction(HTTPS::httpGet);

    // The transport keeps the cookies it was given, unless the caller sends its own.
    control.setURL(server->secureUrl(QStringLiteral("good"), QStringLiteral("/cookie")));
    // The /cookie answer has to leave the session=42 cookie that the next request is checked for.
    control.setAction(HTTPS::httpGet);
    control.setURL(server->secureUrl(QStringLiteral("good"), QStringLiteral("/hello.txt?again")));
    control.setAction(HTTPS::httpGet);
    EXPECT_TRUE(logged(QStringLiteral("GET /hello.txt?again")).contains(QStringLiteral("|session=42|")));
    // A Cookie line in OtherHeaders replaces the stored cookie. The logged cookie field is then
    // only mine=1.
    control.setOtherHeaders(QStringLiteral("Cookie: mine=1"));
    control.setURL(server->secureUrl(QStringLiteral("good"), QStringLiteral("/hello.txt?own")));
    control.setAction(HTTPS::httpGet);
    EXPECT_TRUE(logged(QStringLiteral("GET /hello.txt?own")).contains(QStringLiteral("|mine=1|")));
}

TEST_F(WinInetTransport, TimeOutStopsTheWorkerWithoutKillingIt)
{
    ScriptedPeer peer(QStringLiteral("never-answers"));
    HTTPS control;
    control.setUseWinInet(true);
    // A 1-second timeout against a peer that never answers. The raised number uses a different
    // offset (20001) from the transport errors.
    control.setTimeout(1);
    control.setURL(peer.url());
    const auto raised = raisedBy([&] { control.setAction(HTTPS::httpGet); });
    EXPECT_EQ(raised.number, 301 + 20001);
    EXPECT_EQ(raised.description, QStringLiteral("Timeout."));
    // Action is back at 0 after the timeout, which is the state the next action needs.
    EXPECT_EQ(control.Action(), 0);

    // The next action runs as usual.
    control.setTimeout(0);
    control.setURL(server->url(QStringLiteral("/hello.txt")));
    control.setAction(HTTPS::httpHead);
    EXPECT_TRUE(control.StatusLine().endsWith(QStringLiteral(" 200 OK")));
}

TEST_F(WinInetTransport, RedirectsFollowTheOwnEnginesRules)
{
    HTTPS control;
    control.setUseWinInet(true);
    // Not asked to follow: the redirect is the answer, as on the own layers.
    control.setURL(server->url(QStringLiteral("/redirect")));
    const auto kept = raisedBy([&] { control.setAction(HTTPS::httpGet); });
    // Without FollowRedirects, the 302 is raised as error 151, with the status line as its
    // description.
    EXPECT_EQ(kept.number, raisedCode(151));
    EXPECT_EQ(kept.description, QStringLiteral("302 Moved Temporarily"));

    control.setFollowRedirects(HTTPS::frAlways);
    // Each hop's certificate is checked against that hop's own host.
    control.setURL(server->secureUrl(QStringLiteral("good"), QStringLiteral("/to-address")));
    control.setAction(HTTPS::httpGet);
    EXPECT_FALSE(logged(QStringLiteral("GET /hello.txt?address ")).isEmpty());
    // The reverse hop is refused with the same certificate error as a wrong host name.
    control.setURL(server->secureUrl(QStringLiteral("address"), QStringLiteral("/to-named-address"), QStringLiteral("127.0.0.1")));
    const auto refused = raisedBy([&] { control.setAction(HTTPS::httpGet); });
    EXPECT_EQ(refused.number, 12037 + 15001);

    // From http to https the control's trust and its security flags hold.
    control.setURL(server->url(QStringLiteral("/to-https")));
    control.setAction(HTTPS::httpGet);
    EXPECT_TRUE(control.StatusLine().endsWith(QStringLiteral(" 200 OK")));
    control.setURL(server->url(QStringLiteral("/to-wrong")));
    EXPECT_EQ(raisedBy([&] { control.setAction(HTTPS::httpGet); }).number, 12037 + 15001);
    control.setSSLSecurityFlags(qint32(0x80000000));
    control.setAction(HTTPS::httpGet);
    EXPECT_FALSE(logged(QStringLiteral("GET /hello.txt?wrong ")).isEmpty());
    // The flags are reset so the hops below are checked again.
    control.setSSLSecurityFlags(0);

    // Credentials of a secure request never go out in clear.
    control.setURL(server->secureUrl(QStringLiteral("good"), QStringLiteral("/to-plain")));
    control.setUser(QStringLiteral("kelvane"));
    control.setPassword(QStringLiteral("s3cret"));
    control.setAction(HTTPS::httpGet);
    // Takes the third bar-separated field of a logged request, which holds the Authorization
    // header.
    const auto authorization = [](const QString& logLine) { return logLine.section(QLatin1Char('|'), 2, 2); };
    EXPECT_EQ(authorization(logged(QStringLiteral("GET /to-plain "))), QStringLiteral("Basic a2VsdmFuZTpzM2NyZXQ="));
    // "-" in the log means the header was absent, so the redirect to plain http carried no
    // credentials.
    EXPECT_EQ(authorization(logged(QStringLiteral("GET /hello.txt?plain "))), QStringLiteral("-"));

    // Nor to another port of the same host, and no more do the caller's own Cookie lines.
    control.setURL(server->url(QStringLiteral("/to-other-port")));
    control.setUser(QStringLiteral("kelvane"));
    control.setPassword(QStringLiteral("s3cret"));
    control.setOtherHeaders(QStringLiteral("Cookie: b=2"));
    control.setAction(HTTPS::httpGet);
    // Takes fields 2 to 3, the Authorization and Cookie values, still joined by a bar.
    const auto sent = [](const QString& logLine) { return logLine.section(QLatin1Char('|'), 2, 3); };
    EXPECT_EQ(sent(logged(QStringLiteral("GET /to-other-port "))), QStringLiteral("Basic a2VsdmFuZTpzM2NyZXQ=|b=2"));
    EXPECT_EQ(sent(logged(QStringLiteral("GET /hello.txt?other-port "))), QStringLiteral("-|-"));
    // Cleared so that later requests send no Cookie line.
    control.setOtherHeaders({});

    // 304 and 305 are answers, not redirects.
    control.setTimeout(3);
    for (const auto& [name, status] : {std::pair {"use-proxy", "305 Use Proxy"}, std::pair {"not-modified", "304 Not Modified"}}) {
        ScriptedPeer peer(QString::fromLatin1(name));
        control.setURL(peer.url(QStringLiteral("/first")));
        const auto answer = raisedBy([&] { control.setAction(HTTPS::httpGet); });
        EXPECT_EQ(answer.number, raisedCode(151)) << name;
        EXPECT_EQ(answer.description, QString::fromLatin1(status));
        // Exactly one GET reaching the peer shows that the status was not followed.
        EXPECT_EQ(peer.received().count("GET "), 1) << name;
    }
}

TEST_F(WinInetTransport, ReplyCutOffInItsHeadersFails)
{
    for (const char* name : {"headers-cut", "header-line-cut", "redirect-headers-cut"}) {
        ScriptedPeer peer(QString::fromLatin1(name));
        HTTPS control;
        EventLog log(control);
        control.setUseWinInet(true);
        control.setTimeout(3);
        control.setFollowRedirects(HTTPS::frAlways);
        control.setURL(peer.url());
        // FollowRedirects is set to always. The redirect case fails only if the cut redirect is
        // neither followed nor treated as complete, which the single GET below confirms.
        const auto raised = raisedBy([&] { control.setAction(HTTPS::httpGet); });
        EXPECT_EQ(raised.number, 12030 + 15001) << name;
        EXPECT_EQ(raised.description, QStringLiteral("Internet Connection Aborted.")) << name;
        // No StartTransfer event is raised, so the caller never sees a transfer begin on a reply
        // with incomplete headers.
        EXPECT_TRUE(log.of(QStringLiteral("StartTransfer")).isEmpty()) << name;
        EXPECT_EQ(peer.received().count("GET "), 1) << name;
    }
}

TEST_F(WinInetTransport, EndlessTrailersFailAtTheirCap)
{
    ScriptedPeer peer(QStringLiteral("chunked-endless-trailers"));
    HTTPS control;
    EventLog log(control);
    control.setUseWinInet(true);
    // HTTP/1.1 is set because chunked transfer encoding exists only in that version, and this peer
    // answers chunked.
    control.setHTTPVersion(QStringLiteral("HTTP/1.1"));
    control.setTimeout(20);
    control.setURL(peer.url());
    kelvane::test::RaisedError raised;
    // Measures the peak memory growth while the action runs. Staying under 64 MiB shows the
    // endless trailers are cut off at a cap rather than buffered.
    const qint64 growthMiB = kelvane::test::peakMemoryGrowthMiB([&] { raised = raisedBy([&] { control.setAction(HTTPS::httpGet); }); });
    EXPECT_EQ(raised.number, 12152 + 15001);
    EXPECT_EQ(raised.description, QStringLiteral("Received headers are too long."));
    EXPECT_LT(growthMiB, 64);
    // Only the Transfer-Encoding header is reported, so no trailer line reaches the Header event.
    EXPECT_EQ(log.of(QStringLiteral("Header")), QStringList {QStringLiteral("Transfer-Encoding: chunked")});
}

TEST_F(WinInetTransport, LengthsThatContradictEachOtherFail)
{
    ScriptedPeer peer(QStringLiteral("length-contradicting"));
    HTTPS control;
    EventLog log(control);
    control.setUseWinInet(true);
    control.setURL(peer.url());
    // Contradicting lengths fail with the same error as over-long headers.
    EXPECT_EQ(raisedBy([&] { control.setAction(HTTPS::httpGet); }).number, 12152 + 15001);
    // No body is delivered at all before the error.
    EXPECT_TRUE(log.body.isEmpty());
}

TEST_F(WinInetTransport, RequestsAskForAFreshCopy)
{
    for (const QString& pragma : {QString(), QStringLiteral("x-custom")}) {
        ScriptedPeer peer(QStringLiteral("hello"));
        HTTPS control;
        control.setUseWinInet(true);
        control.setPragma(pragma);
        control.setURL(peer.url());
        control.setAction(HTTPS::httpGet);
        // The CRLF on both sides makes the match cover a whole header line, not a prefix of
        // another.
        const QByteArray expected = "\r\nPragma: " + (pragma.isEmpty() ? QByteArray("no-cache") : pragma.toLatin1()) + "\r\n";
        EXPECT_TRUE(peer.received().contains(expected)) << peer.received().toStdString();
        EXPECT_EQ(peer.received().count("Pragma:"), 1);
    }
}

TEST_F(WinInetTransport, ClientCertificateIsOfferedWhenAskedForOrOnRetry)
{
    // A server that will not go on without a client certificate.
    TlsPeer peer(certificates->certificate(QStringLiteral("good")), certificates->key(QStringLiteral("good")),
                 "HTTP/1.0 200 OK\r\n\r\nwelcome", TlsPeer::Ending::AbruptClose, {}, certificates->authority());
    HTTPS control;
    EventLog log(control);
    control.setUseWinInet(true);
    // A handle is set, but with no flags it is not offered on the first request.
    control.setSSLCertHandle(clientCertificateHandle(*certificates));
    control.setURL(peer.url());
    const auto needed = raisedBy([&] { control.setAction(HTTPS::httpGet); });
    EXPECT_EQ(needed.number, 12044 + 15001);
    EXPECT_EQ(needed.description, QStringLiteral("Internet Client Auth Cert Needed."));
    // The peer is shared across all the requests below, so served() counts its connections
    // cumulatively.
    EXPECT_TRUE(eventually([&] { return peer.served() == 1; }));

    // Sent again with the certificate when the flags allow it ...
    control.setSSLSecurityFlags(0x04000000);
    control.setAction(HTTPS::httpGet);
    EXPECT_EQ(log.body, QByteArray("welcome"));
    // Two more connections: this request is refused once more, then sent again with the
    // certificate.
    EXPECT_TRUE(eventually([&] { return peer.served() == 3; })); // refused once more, then sent with it
    EXPECT_TRUE(peer.clientSubject().contains("CN=Kelvane Client")) << peer.clientSubject().toStdString();

    // ... or offered from the start.
    control.setSSLSecurityFlags(0x40000000);
    control.setAction(HTTPS::httpGet);
    // With this flag, the certificate goes out on the first attempt, adding only one connection.
    EXPECT_TRUE(eventually([&] { return peer.served() == 4; }));

    // Without a certificate to offer, the second request is refused alike.
    HTTPS without;
    without.setUseWinInet(true);
    // The retry flag without a handle: both attempts are refused, taking the count from 4 to 6.
    without.setSSLSecurityFlags(0x04000000);
    without.setURL(peer.url());
    EXPECT_EQ(raisedBy([&] { without.setAction(HTTPS::httpGet); }).number, 12044 + 15001);
    EXPECT_TRUE(eventually([&] { return peer.served() == 6; }));
}
