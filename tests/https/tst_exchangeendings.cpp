// How an exchange ends: with the server's close, a complete announced length or the TLS
// close_notify, and never with a connection left for the next request; a time limit that
// holds whatever the server sends, and caps on what a reply may make the control keep.
#include "https/ResultCodes.h"
#include "tests/https/HttpsTestSupport.h"
#include "tests/https/PeakMemory.h"
#include "tests/https/ScriptedPeer.h"
#include "tests/https/TestCertificates.h"
#include "tests/https/TlsPeer.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using kelvane::plexant::HTTPS;
using kelvane::test::EventLog;
using kelvane::test::peakMemoryGrowthMiB;
using kelvane::test::raisedBy;
using kelvane::test::raisedCode;
using kelvane::test::ScriptedPeer;
using kelvane::test::useFirewall;
using kelvane::test::TlsPeer;
using kelvane::test::Transport;
using kelvane::test::transportName;
namespace code = kelvane::plexant::code;

namespace {

// Bound on the peak memory a bounded action may add. Staying under it shows the received data was
// not accumulated without limit.
constexpr qint64 kMemoryCapMiB = 64;

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, which then fails the content checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever the peer keeps sending, the action ends, at its time limit or sooner for its own
// cause (a cause told by its error), with the memory it took bounded.
struct Bounded {
    // The error the action raised, as captured by raisedBy.
    kelvane::test::RaisedError raised;
    qint64 elapsedMs = 0;
    qint64 memoryMiB = 0;
};

Bounded runBounded(const std::function<void()>& action)
{
    Bounded outcome;
    QElapsedTimer clock;
    clock.start();
    // Only the action is measured; raisedBy catches its error inside the measured call, so the
    // measurement itself ends normally.
    outcome.memoryMiB = peakMemoryGrowthMiB([&] { outcome.raised = raisedBy(action); });
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

// Transfer events counted, not kept: an endless body must not fill the test's own memory.
struct TransferCounter {
    explicit TransferCounter(HTTPS& control)
    {
        // Events with direction 1 are counted by size only, so the test's memory stays flat
        // however long the body runs.
        QObject::connect(&control, &HTTPS::Transfer, &control, [this](qint16& direction, qint32&, QString& text) {
            if (direction == 1)
                bytes += text.size();
        });
    }
    qint64 bytes = 0;
};

} // namespace

TEST(ExchangeEndings, ReplyThatNeverClosesLeavesNothingForTheNextRequest)
{
    ScriptedPeer first(QStringLiteral("never-closes"));
    ScriptedPeer second(QStringLiteral("hello"));
    HTTPS control;
    // The never-closes case keeps its connection open, so this Get ends only through the
    // two-second limit.
    control.setTimeout(2);
    const auto raised = raisedBy([&] { control.Get(first.url(QStringLiteral("/one"))); });
    EXPECT_EQ(raised.number, raisedCode(code::Interrupted));
    EXPECT_EQ(raised.description, QStringLiteral("Timeout."));
    // After the timeout the connection is dropped rather than kept, and the next Get relies on
    // that.
    EXPECT_FALSE(control.Connected());

    // The next request goes to its own server over a connection of its own.
    control.Get(second.url(QStringLiteral("/two")));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("hello from the second server\r\n"));
    EXPECT_TRUE(second.received().startsWith("GET /two HTTP/1.0\r\n"));
    // Exactly one request reached the first peer, so the second Get did not reuse its connection.
    EXPECT_EQ(first.received().count("GET "), 1);
}

TEST(ExchangeEndings, AnnouncedLengthIsHeldToBothWays)
{
    {
        ScriptedPeer peer(QStringLiteral("length-short"));
        HTTPS control;
        EventLog log(control);
        const auto raised = raisedBy([&] { control.Get(peer.url()); });
        EXPECT_EQ(raised.number, raisedCode(code::Truncated));
        // The length-short case announces 1000 bytes, sends 500 and closes. The 500 still reach
        // the body events before the error.
        EXPECT_EQ(raised.description, QStringLiteral("The connection closed after 500 of the 1000 bytes the server announced."));
        EXPECT_EQ(log.body.size(), 500);
    }
    {
        // Complete at its length: nothing after it is taken, and the server need not close.
        ScriptedPeer peer(QStringLiteral("length-long"));
        HTTPS control;
        EventLog log(control);
        control.setTimeout(5);
        // Even with this set to 0, TransferredData holds the full 100 bytes, as checked below.
        control.setMaxTransferredData(0);
        // The file must hold exactly the 100 announced bytes and nothing the peer sends after
        // them.
        control.setLocalFile(kelvane::test::scratchFolder() + QStringLiteral("/length-long.copy"));
        control.Get(peer.url());
        EXPECT_EQ(control.TransferredData(), QString(100, QLatin1Char('L')));
        EXPECT_EQ(log.body, QByteArray(100, 'L'));
        EXPECT_EQ(log.of(QStringLiteral("Transfer")).last(), QStringLiteral("1 100"));
        EXPECT_EQ(fileContent(control.LocalFile()), QByteArray(100, 'L'));
        // The exchange ends cleanly even though the peer never closed: the announced length alone
        // ended it.
        EXPECT_EQ(log.lines.mid(log.lines.size() - 2),
                  (QStringList {QStringLiteral("EndTransfer 1"), QStringLiteral("Disconnected 0 OK")}));
        EXPECT_FALSE(control.Connected());
    }
    for (const char* name : {"length-contradicting", "length-negative"}) {
        // A length that cannot be told is a broken reply, not one that runs to the close.
        ScriptedPeer peer(QString::fromLatin1(name));
        HTTPS control;
        EventLog log(control);
        const auto raised = raisedBy([&] { control.Get(peer.url()); });
        EXPECT_EQ(raised.number, raisedCode(code::BadReply)) << name;
        EXPECT_EQ(raised.description, QStringLiteral("The reply's length cannot be told from its headers.")) << name;
        EXPECT_TRUE(log.body.isEmpty()) << name;
        EXPECT_TRUE(log.of(QStringLiteral("StartTransfer")).isEmpty()) << name;
    }
}

TEST(ExchangeEndings, ReplyCutOffInItsHeadersFails)
{
    for (const char* name : {"headers-cut", "header-line-cut", "redirect-headers-cut"}) {
        ScriptedPeer peer(QString::fromLatin1(name));
        HTTPS control;
        EventLog log(control);
        control.setTimeout(3);
        // Redirects are followed so that redirect-headers-cut can show that a cut-off redirect is
        // not taken; the single GET at the peer proves no second request.
        control.setFollowRedirects(HTTPS::frAlways);
        const auto raised = raisedBy([&] { control.Get(peer.url()); });
        EXPECT_EQ(raised.number, raisedCode(code::Truncated)) << name;
        EXPECT_EQ(raised.description, QStringLiteral("The connection closed before the end of the reply's headers.")) << name;
        // No reply was delivered, and a cut-off redirect is not followed.
        EXPECT_TRUE(log.of(QStringLiteral("StartTransfer")).isEmpty()) << name;
        EXPECT_EQ(peer.received().count("GET "), 1) << name;
        EXPECT_FALSE(control.Connected()) << name;
    }
}

TEST(ExchangeEndings, TimeLimitHoldsWhileTheBodyNeverEnds)
{
    ScriptedPeer peer(QStringLiteral("endless-body"));
    HTTPS control;
    TransferCounter counted(control);
    control.setTimeout(2);
    const Bounded outcome = runBounded([&] { control.Get(peer.url()); });
    EXPECT_EQ(outcome.raised.number, raisedCode(code::Interrupted));
    EXPECT_EQ(outcome.raised.description, QStringLiteral("Timeout."));
    // The 1900 bound leaves 100 ms of slack for timer granularity and still shows the end came
    // from the limit.
    EXPECT_GE(outcome.elapsedMs, 1900);
    EXPECT_LT(outcome.memoryMiB, kMemoryCapMiB);
    EXPECT_GT(counted.bytes, 0);
    // The kept data stops at 4096 characters, while the counter shows that received bytes kept
    // being reported.
    EXPECT_EQ(control.TransferredData().size(), 4096);
    EXPECT_FALSE(control.Connected());
}

TEST(ExchangeEndings, TimeLimitHoldsWhileTheListenerIsSlowerThanTheServer)
{
    // The server always has more waiting than one read takes, so the read loop never runs dry.
    ScriptedPeer peer(QStringLiteral("endless-body"));
    HTTPS control;
    control.setTimeout(1);
    QElapsedTimer clock;
    clock.start();
    // Each event sleeps 5 ms, so data is always waiting and reads never block. After 8 s the
    // handler interrupts, so a loop that ignored its one-second limit fails the test instead of
    // hanging it.
    QObject::connect(&control, &HTTPS::Transfer, &control, [&](qint16&, qint32&, QString&) {
        QThread::msleep(5);
        if (clock.elapsed() > 8000) // a read loop that does not stop at the deadline
            control.Interrupt();
    });
    const auto raised = raisedBy([&] { control.Get(peer.url()); });
    EXPECT_EQ(raised.description, QStringLiteral("Timeout."));
}

TEST(ExchangeEndings, HeaderFloodsFailAtTheirCaps)
{
    {
        ScriptedPeer peer(QStringLiteral("header-flood"));
        HTTPS control;
        EventLog log(control);
        control.setTimeout(5);
        const Bounded outcome = runBounded([&] { control.Get(peer.url()); });
        EXPECT_EQ(outcome.raised.number, raisedCode(10055));
        EXPECT_EQ(outcome.raised.description, QStringLiteral("Received headers are too long."));
        EXPECT_LT(outcome.memoryMiB, kMemoryCapMiB);
        // However long the flood runs, no more than 256 KiB of headers may be kept when the cap
        // error is raised.
        EXPECT_LE(control.TransferredHeaders().size(), 256 * 1024);
        EXPECT_EQ(log.of(QStringLiteral("Error")), QStringList {QStringLiteral("10055 Received headers are too long.")});
    }
    for (const char* name : {"tunnel-flood", "tunnel-no-blank", "tunnel-only-blanks"}) {
        // A tunnel's proxy that never ends its reply, whatever the reply holds: the cap ends
        // it long before the time limit.
        ScriptedPeer peer(QString::fromLatin1(name));
        HTTPS control;
        control.setTimeout(10);
        // The scripted peer acts as the tunnel's proxy; secure.test is only the target named in
        // the request.
        useFirewall(control, HTTPS::fwTunnel, peer.port());
        const Bounded outcome = runBounded([&] { control.Get(QStringLiteral("https://secure.test/")); });
        EXPECT_EQ(outcome.raised.number, raisedCode(code::FirewallFailed)) << name;
        EXPECT_EQ(outcome.raised.description, QStringLiteral("firewall reply too long")) << name;
        EXPECT_LT(outcome.memoryMiB, kMemoryCapMiB) << name;
    }
}

TEST(ExchangeEndings, SilentFirewallTimesOutAsATimeOut)
{
    // Plain and TLS URLs both go through a SOCKS5 proxy that never answers, so the limit must
    // apply before any TLS starts.
    for (const QString& url : {QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("https://127.0.0.1:8443/")}) {
        ScriptedPeer peer(QStringLiteral("silent-firewall"));
        HTTPS control;
        EventLog log(control);
        control.setTimeout(1);
        useFirewall(control, HTTPS::fwSOCKS5, peer.port());
        const auto raised = raisedBy([&] { control.Get(url); });
        EXPECT_EQ(raised.number, raisedCode(code::Interrupted)) << url.toStdString();
        EXPECT_EQ(raised.description, QStringLiteral("Timeout.")) << url.toStdString();
        // The timeout is reported once, through the Connected event, and no Error event is raised.
        EXPECT_EQ(log.of(QStringLiteral("Connected")), QStringList {QStringLiteral("301 Timeout.")}) << url.toStdString();
        EXPECT_TRUE(log.of(QStringLiteral("Error")).isEmpty()) << url.toStdString();
    }
}

TEST(ExchangeEndings, SocksAnswersThatArriveTogetherAreAllRead)
{
    ScriptedPeer peer(QStringLiteral("socks5-together"));
    HTTPS control;
    control.setTimeout(5);
    useFirewall(control, HTTPS::fwSOCKS5, peer.port());
    control.setFirewallUser(QStringLiteral("user"));
    control.setFirewallPassword(QStringLiteral("secret"));
    control.Get(QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(control.TransferredData(), QStringLiteral("together"));
    // The bytes the client sent, the greeting and credentials included, must match the case's
    // protocol exactly.
    EXPECT_EQ(peer.received(), peer.expectedProtocol());
}

// Over TLS, against a server of the test's own.
class TlsEndings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString folder = kelvane::test::scratchFolder() + QStringLiteral("/tls-endings");
        QDir().mkpath(folder);
        certificates = std::make_unique<kelvane::test::TestCertificates>(folder);
        // OpenSSL's default verify paths read these variables, so clients verify the peer's
        // certificate against the generated test authority.
        qputenv("SSL_CERT_FILE", certificates->authority().toLocal8Bit());
        qputenv("SSL_CERT_DIR", folder.toLocal8Bit());
    }
    static void TearDownTestSuite() { certificates.reset(); }

    static std::unique_ptr<TlsPeer> peer(const QByteArray& reply, TlsPeer::Ending ending, const QByteArray& repeated = {})
    {
        // Each call makes a peer on a fresh port with the good certificate; the peer stops when
        // the returned pointer is destroyed.
        return std::make_unique<TlsPeer>(certificates->certificate(QStringLiteral("good")),
                                         certificates->key(QStringLiteral("good")), reply, ending, repeated);
    }

    static inline std::unique_ptr<kelvane::test::TestCertificates> certificates;
};

TEST_F(TlsEndings, CloseNotifyEndsTheReplyAndIsAnswered)
{
    const auto server = peer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsealed", TlsPeer::Ending::CloseNotifyThenWait);
    HTTPS control;
    EventLog log(control);
    control.setTimeout(5);
    control.Get(server->url());
    EXPECT_EQ(control.TransferredData(), QStringLiteral("sealed"));
    // The close_notify ends a reply that announced no length and is reported as an SSL status, not
    // as an error.
    EXPECT_TRUE(log.of(QStringLiteral("SSLStatus")).contains(QStringLiteral("Server signaled end of session.")));
    EXPECT_EQ(log.lines.mid(log.lines.size() - 2),
              (QStringList {QStringLiteral("EndTransfer 1"), QStringLiteral("Disconnected 0 OK")}));
    // The client must answer the peer's close_notify with its own before the connection ends.
    EXPECT_TRUE(server->clientSentCloseNotify());
}

TEST_F(TlsEndings, CloseWithoutCloseNotifyBeforeTheLengthFails)
{
    // Without close_notify, a close at 500 of the 1000 announced bytes is a truncation, not a
    // normal end.
    const auto server = peer("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(500, 'x'), TlsPeer::Ending::AbruptClose);
    HTTPS control;
    const auto raised = raisedBy([&] { control.Get(server->url()); });
    EXPECT_EQ(raised.number, raisedCode(code::Truncated));
    EXPECT_EQ(raised.description, QStringLiteral("The connection closed after 500 of the 1000 bytes the server announced."));
}

TEST_F(TlsEndings, ReplyCutOffInItsHeadersFailsWithOrWithoutCloseNotify)
{
    // A close_notify does not make headers that were cut off acceptable.
    for (const auto ending : {TlsPeer::Ending::AbruptClose, TlsPeer::Ending::CloseNotifyThenWait}) {
        const auto server = peer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n", ending);
        HTTPS control;
        control.setTimeout(5);
        const auto raised = raisedBy([&] { control.Get(server->url()); });
        EXPECT_EQ(raised.number, raisedCode(code::Truncated));
        EXPECT_EQ(raised.description, QStringLiteral("The connection closed before the end of the reply's headers."));
    }
}

TEST_F(TlsEndings, EndlessBodyAndEndlessLineStopInTimeAndMemory)
{
    {
        const auto server = peer("HTTP/1.0 200 OK\r\n\r\n", TlsPeer::Ending::Endless, QByteArray(64 * 1024, 'b'));
        HTTPS control;
        TransferCounter counted(control);
        control.setTimeout(2);
        const Bounded outcome = runBounded([&] { control.Get(server->url()); });
        EXPECT_EQ(outcome.raised.description, QStringLiteral("Timeout."));
        EXPECT_GE(outcome.elapsedMs, 1900);
        EXPECT_LT(outcome.memoryMiB, kMemoryCapMiB);
        EXPECT_GT(counted.bytes, 0);
    }
    {
        // The header line never ends, so the cap on one line fires, with a different description
        // than the header flood above.
        const auto server = peer("HTTP/1.0 200 OK\r\nX-Long: ", TlsPeer::Ending::Endless, QByteArray(64 * 1024, 'h'));
        HTTPS control;
        EventLog log(control);
        control.setTimeout(5);
        const Bounded outcome = runBounded([&] { control.Get(server->url()); });
        EXPECT_EQ(outcome.raised.number, raisedCode(10055));
        EXPECT_EQ(outcome.raised.description, QStringLiteral("Received line is too long."));
        EXPECT_LT(outcome.memoryMiB, kMemoryCapMiB);
        EXPECT_EQ(log.of(QStringLiteral("Error")).size(), 1);
    }
}

TEST_F(TlsEndings, ResetOrEmptyCloseBeforeTheReplyEndsFailsOnEitherTransport)
{
    // Posted, so that the own engine can be held after its request until the peer has done:
    // the reset then waits behind the bytes that came before it, as on a busy client.
    const auto postHeld = [](HTTPS& control, const QString& url, Transport transport, const std::function<void()>& peerDone) {
        control.setTimeout(5);
        control.setPostData(QStringLiteral("question"));
        // Direction 0 is handled as the end of the request's own sending. Only then does the test
        // block on the peer, so the peer's reset arrives behind the bytes before it.
        QObject::connect(&control, &HTTPS::EndTransfer, &control, [peerDone](qint16& direction) {
            if (direction == 0)
                peerDone();
        });
        kelvane::test::post(control, url, transport);
    };
    for (const Transport transport : kelvane::test::kTransports) {
        SCOPED_TRACE(transportName(transport));
        // Each transport reports a reset with its own code.
        const int reset = transport == Transport::Own ? raisedCode(10054) : raisedCode(12030);
        {
            // Session tickets, then the reset, and no reply at all.
            const auto server = peer({}, TlsPeer::Ending::TicketsThenReset);
            HTTPS control;
            const auto raised = raisedBy([&] { postHeld(control, server->url(), transport, [&] { server->waitUntilServed(); }); });
            EXPECT_EQ(raised.number, reset) << raised.description.toStdString();
        }
        // Plain: a reset before the reply or before its end, and a close without any reply.
        const std::pair<const char*, int> cases[] = {
            {"reset-before-reply", reset},
            {"reset-mid-body", reset},
            {"no-reply", transport == Transport::Own ? raisedCode(code::Truncated) : raisedCode(12152)},
        };
        for (const auto& [name, expected] : cases) {
            ScriptedPeer server(QString::fromLatin1(name));
            HTTPS control;
            // received() waits for the scripted case to end, as waitUntilServed does for TlsPeer.
            const auto raised = raisedBy([&] { postHeld(control, server.url(), transport, [&] { server.received(); }); });
            EXPECT_EQ(raised.number, expected) << name << ": " << raised.description.toStdString();
        }
    }
}
