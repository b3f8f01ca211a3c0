// The FTP control against real servers started on loopback: pyftpdlib and vsftpd.
#include "tests/ftp/FtpServerProcess.h"
#include "tests/ftp/FtpTestSupport.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace kelvane::ftp;
using kelvane::test::FtpEvents;
using kelvane::test::FtpServerProcess;
using kelvane::test::raised;

namespace {

using Kind = FtpServerProcess::Kind;

// Seeded with the size, so the same size gives the same bytes on every run.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char& c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file reads as "<missing>" so it never equals expected content, not even empty content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A path on the local side, in the scratch folder.
QString local(const QString& name) { return kelvane::test::scratchFolder() + u'/' + name; }

// A control logged on to the server of the test's kind; each server starts once.
class FtpServers : public ::testing::TestWithParam<Kind> {
protected:
    // Stops the shared servers once every test of the suite has run.
    static void TearDownTestSuite() { servers().clear(); }

    // One server process per kind, kept across tests in this static map and made on first use by
    // SetUp.
    static std::map<Kind, std::unique_ptr<FtpServerProcess>>& servers()
    {
        static std::map<Kind, std::unique_ptr<FtpServerProcess>> running;
        return running;
    }

    void SetUp() override
    {
        // operator[] adds an empty entry for a kind not yet started.
        auto& entry = servers()[GetParam()];
        if (!entry)
            entry = std::make_unique<FtpServerProcess>(GetParam(), kelvane::test::scratchFolder());
        server = entry.get();
        // An empty failure text means the server started; otherwise the test stops here.
        ASSERT_EQ(server->failure(), QString());
        ftp.setWinsockLoaded(true);
        ftp.setRemoteHost(QStringLiteral("localhost"));
        ftp.setRemotePort(server->port());
        ftp.setUser(server->user());
        ftp.setPassword(server->password());
        // raised returns the error the action raised, empty when there was none, so every test
        // starts logged on.
        ASSERT_EQ(raised([&] { ftp.setAction(CFTPCtrl::a_Logon); }), QString());
    }

    // Each test ends logged off, while the server itself keeps running.
    void TearDown() override { ftp.setAction(CFTPCtrl::a_Logoff); }

    // The file's path on disk inside the served folder, so tests prepare and check the server's
    // files directly.
    QString remote(const QString& name) const { return server->root() + u'/' + name; }

    // Runs an action and returns the error text it raised, or an empty string.
    QString run(CFTPCtrl::TAction action)
    {
        return raised([&] { ftp.setAction(action); });
    }

    FtpServerProcess* server = nullptr;
    CFTPCtrl ftp;
    // Built after ftp, which it watches, since members are constructed in declaration order.
    FtpEvents events {ftp};
};

} // namespace

TEST_P(FtpServers, ManagesFoldersAndFiles)
{
    // The host name given in SetUp reads back as the address it resolved to.
    EXPECT_EQ(ftp.RemoteHost(), QStringLiteral("127.0.0.1"));
    // vsftpd runs without a changed root: its home is the served folder's own path.
    const QString home = ftp.RemotePath();
    // pyftpdlib shows its served folder as "/", while vsftpd shows the folder's real path.
    EXPECT_EQ(home, GetParam() == Kind::Pyftpdlib ? QStringLiteral("/") : server->root());
    // Joining onto "/" would give "//docs", so a root home adds nothing before "/docs".
    const QString docs = (home == QStringLiteral("/") ? QString() : home) + QStringLiteral("/docs");
    ftp.setRemoteFile(QStringLiteral("docs"));
    EXPECT_EQ(run(CFTPCtrl::a_MakeDirectory), QString());
    // A relative path is resolved against the current folder, and RemotePath reads back the full
    // one.
    ftp.setRemotePath(QStringLiteral("docs"));
    EXPECT_EQ(ftp.RemotePath(), docs);
    // Going up with ".." is sent as CDUP, which is checked at the end.
    ftp.setRemotePath(QStringLiteral(".."));
    EXPECT_EQ(ftp.RemotePath(), home);
    // The error text is the control's code followed by the server's reply, here 550.
    EXPECT_EQ(raised([&] { ftp.setRemotePath(QStringLiteral("no-such-folder")); }).left(9), QStringLiteral("20142 550"));

    writeFile(remote(QStringLiteral("old.txt")), "text");
    ftp.setRemoteFile(QStringLiteral("old.txt"));
    // AltFile is the new name, here in another folder.
    ftp.setAltFile(QStringLiteral("docs/new.txt"));
    EXPECT_EQ(run(CFTPCtrl::a_RenameFile), QString());
    EXPECT_EQ(readFile(remote(QStringLiteral("docs/new.txt"))), QByteArray("text"));
    ftp.setRemoteFile(QStringLiteral("docs/new.txt"));
    EXPECT_EQ(run(CFTPCtrl::a_DeleteFile), QString());
    ftp.setRemoteFile(QStringLiteral("docs"));
    EXPECT_EQ(run(CFTPCtrl::a_RemoveDirectory), QString());
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("docs"))));
    EXPECT_TRUE(events.commands().contains(QStringLiteral("CDUP")));
    // No Error event came during any step.
    EXPECT_EQ(events.errors, QStringList());
}

TEST_P(FtpServers, TransfersAndListsInPassiveAndActiveMode)
{
    // Ends with bare CR and LF bytes that an ASCII transfer would change, so only binary mode
    // gives the content back exactly.
    const QByteArray content = randomBytes(150000) + "\r\n\n\r";
    writeFile(local(QStringLiteral("up.bin")), content);
    // Switching to ASCII sends TYPE A, checked at the end, before binary is set for the transfers.
    ftp.setTransferMode(CFTPCtrl::tm_ASCII);
    EXPECT_EQ(ftp.TransferMode(), CFTPCtrl::tm_ASCII);
    ftp.setTransferMode(CFTPCtrl::tm_Binary);
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        const QString name = passive ? QStringLiteral("passive.bin") : QStringLiteral("active.bin");
        ftp.setPassive(passive);
        ftp.setLocalFile(local(QStringLiteral("up.bin")));
        ftp.setRemoteFile(name);
        EXPECT_EQ(run(CFTPCtrl::a_Upload), QString());
        EXPECT_EQ(readFile(remote(name)), content);

        ftp.setLocalFile(local(QStringLiteral("down.bin")));
        EXPECT_EQ(run(CFTPCtrl::a_Download), QString());
        EXPECT_EQ(readFile(local(QStringLiteral("down.bin"))), content);
        // The last Transfer count is the full size.
        EXPECT_EQ(events.counts.constLast(), content.size());

        writeFile(remote(QStringLiteral("note.txt")), "a short note");
        events.data.clear();
        // With no local file, the download arrives through the data events instead.
        ftp.setLocalFile(QString());
        ftp.setRemoteFile(QStringLiteral("note.txt"));
        EXPECT_EQ(run(CFTPCtrl::a_Download), QString());
        EXPECT_EQ(events.data, QByteArray("a short note"));

        events.dirList.clear();
        // With no remote file, the listing covers the current folder.
        ftp.setRemoteFile(QString());
        EXPECT_EQ(run(CFTPCtrl::a_ListDirectory), QString());
        EXPECT_TRUE(events.dirList.contains(name)) << events.dirList.join(u'|').toStdString();
        events.dirList.clear();
        EXPECT_EQ(run(CFTPCtrl::a_ListDirectoryLong), QString());
        // The long listing names the file on one line, and its first line is longer than the bare
        // name.
        EXPECT_TRUE(events.dirList.filter(name).size() == 1 && events.dirList.first().size() > name.size())
            << events.dirList.join(u'|').toStdString();
    }
    // Five transfers in each mode: one upload, two downloads and two listings.
    EXPECT_EQ(events.starts, 10);
    EXPECT_EQ(events.ends, 10);
    EXPECT_TRUE(events.commands().contains(QStringLiteral("TYPE A")));
    EXPECT_EQ(events.errors, QStringList());
}

TEST_P(FtpServers, RestartsTransfersAtStartByte)
{
    const QByteArray content = randomBytes(5000);
    writeFile(remote(QStringLiteral("whole.bin")), content);
    // The local copy already holds the first 1200 bytes; StartByte 1200 fetches the rest onto its
    // end.
    writeFile(local(QStringLiteral("part.bin")), content.left(1200));
    ftp.setTransferMode(CFTPCtrl::tm_Binary);
    ftp.setPassive(true);
    ftp.setStartByte(1200);
    ftp.setRemoteFile(QStringLiteral("whole.bin"));
    ftp.setLocalFile(local(QStringLiteral("part.bin")));
    EXPECT_EQ(run(CFTPCtrl::a_Download), QString());
    EXPECT_EQ(readFile(local(QStringLiteral("part.bin"))), content);
    ASSERT_FALSE(events.counts.isEmpty());
    // Transfer counts include the start, so even the first one exceeds 1200.
    EXPECT_GT(events.counts.first(), 1200);

    // The remote copy holds the first 3000 bytes, and the upload adds the remaining 2000.
    writeFile(remote(QStringLiteral("resumed.bin")), content.left(3000));
    ftp.setStartByte(3000);
    ftp.setRemoteFile(QStringLiteral("resumed.bin"));
    EXPECT_EQ(run(CFTPCtrl::a_Upload), QString());
    EXPECT_EQ(readFile(remote(QStringLiteral("resumed.bin"))), content);
    EXPECT_TRUE(events.commands().contains(QStringLiteral("REST 3000")));
}

TEST_P(FtpServers, AnAbortFromATransferEventEndsTheDownload)
{
    // At 8 MiB the transfer is still running at its first Transfer event.
    writeFile(remote(QStringLiteral("big.bin")), randomBytes(8 << 20));
    ftp.setTransferMode(CFTPCtrl::tm_Binary);
    ftp.setPassive(GetParam() == Kind::Pyftpdlib);
    ftp.setRemoteFile(QStringLiteral("big.bin"));
    ftp.setLocalFile(local(QStringLiteral("big.bin")));
    qint16 actionInEvent = -1;
    // Aborts once, from inside the first Transfer event, noting the action in progress there.
    events.onTransfer = [&](qint32) {
        if (actionInEvent >= 0)
            return;
        actionInEvent = ftp.Action();
        ftp.setAction(CFTPCtrl::a_Abort);
    };
    EXPECT_EQ(run(CFTPCtrl::a_Download), QStringLiteral("20302 Interrupted."));
    EXPECT_EQ(actionInEvent, CFTPCtrl::a_Download);
    // After the abort the action is back to 0.
    EXPECT_EQ(ftp.Action(), 0);
    // The local file never reached the full size.
    EXPECT_LT(QFileInfo(local(QStringLiteral("big.bin"))).size(), 8 << 20);
    // The session goes on.
    events.onTransfer = nullptr;
    // A NOOP still gets its own 200 reply, so no reply of the download is left in the way.
    EXPECT_EQ(raised([&] { ftp.setCommand(QStringLiteral("NOOP")); }), QString());
    EXPECT_TRUE(ftp.LastReply().startsWith(QStringLiteral("200")));
}

TEST_P(FtpServers, ARefusedDownloadLeavesTheLocalFileAsItWas)
{
    writeFile(local(QStringLiteral("keep.txt")), "keep me");
    ftp.setLocalFile(local(QStringLiteral("keep.txt")));
    ftp.setRemoteFile(QStringLiteral("missing.bin"));
    for (const bool passive : {true, false}) {
        ftp.setPassive(passive);
        // Both modes fail on the server's 550.
        EXPECT_EQ(run(CFTPCtrl::a_Download).left(9), QStringLiteral("20142 550"));
        EXPECT_EQ(readFile(local(QStringLiteral("keep.txt"))), QByteArray("keep me"));
    }
    // Every Transfer start had its end, refusals included.
    EXPECT_EQ(events.starts, events.ends);
}

// The host cuts a transfer short from its Transfer event, by an abort (Action 1) or by no
// longer waiting (Action 0); either way the next commands get their own replies, and a
// download leaves the local file as it was.
TEST_P(FtpServers, ATransferCutShortInAnyPhaseLeavesTheNextCommandItsOwnReply)
{
    constexpr int kSize = 8 << 20;
    writeFile(remote(QStringLiteral("big.bin")), randomBytes(kSize));
    writeFile(local(QStringLiteral("up.bin")), randomBytes(kSize));
    ftp.setTransferMode(CFTPCtrl::tm_Binary);
    struct Phase {
        const char* name;
        CFTPCtrl::TAction action;
        qint32 cutAt; // the Transfer count from which the host cuts it short
        CFTPCtrl::TAction cut;
    };
    // cutAt 0 cuts at the first event, and kSize - 256 KiB cuts a download 256 KiB before its end;
    // a_Idle stops waiting instead of aborting.
    const Phase phases[] = {{"abort a download at its first piece", CFTPCtrl::a_Download, 0, CFTPCtrl::a_Abort},
                            {"abort a download near its end", CFTPCtrl::a_Download, kSize - (256 << 10), CFTPCtrl::a_Abort},
                            {"abort an upload at 5 MB", CFTPCtrl::a_Upload, 5 << 20, CFTPCtrl::a_Abort},
                            {"stop waiting for a download", CFTPCtrl::a_Download, 0, CFTPCtrl::a_Idle}};
    for (const bool passive : {true, false}) {
        for (const Phase& phase : phases) {
            SCOPED_TRACE(std::string(phase.name) + (passive ? ", passive" : ", active"));
            ftp.setPassive(passive);
            const bool upload = phase.action == CFTPCtrl::a_Upload;
            ftp.setRemoteFile(upload ? QStringLiteral("up.bin") : QStringLiteral("big.bin"));
            // Rewritten on each pass: a cut download must leave it as "kept".
            writeFile(local(QStringLiteral("kept.bin")), "kept");
            ftp.setLocalFile(local(upload ? QStringLiteral("up.bin") : QStringLiteral("kept.bin")));
            bool cut = false;
            events.onTransfer = [&](qint32 count) {
                // std::exchange lets only the first event at or past cutAt cut the transfer.
                if (count < phase.cutAt || std::exchange(cut, true))
                    return;
                ftp.setAction(phase.cut);
            };
            const QString result = run(phase.action);
            events.onTransfer = nullptr;
            EXPECT_TRUE(cut);
            EXPECT_EQ(result, QStringLiteral("20302 Interrupted."));
            EXPECT_EQ(readFile(local(QStringLiteral("kept.bin"))), QByteArray("kept"));
            ftp.setRemoteFile(QStringLiteral("no-such-file.bin"));
            // The missing file's 550 must reach this DELE, not a reply left over from the cut
            // transfer.
            EXPECT_EQ(run(CFTPCtrl::a_DeleteFile).left(9), QStringLiteral("20142 550"));
            EXPECT_EQ(raised([&] { ftp.setCommand(QStringLiteral("NOOP")); }), QString());
            EXPECT_TRUE(ftp.LastReply().startsWith(QStringLiteral("200")));
        }
    }
    EXPECT_EQ(events.starts, events.ends);
}

// Handlers slower than the network: the host's own events still run between the pieces of a
// download and every few lines of a listing, so its timers keep their time and a Cancel from
// one ends the transfer at once.
TEST_P(FtpServers, TheHostsEventsRunWhileATransferOutrunsItsHandlers)
{
    writeFile(remote(QStringLiteral("fast.bin")), randomBytes(4 << 20));
    writeFile(local(QStringLiteral("kept.bin")), "kept");
    QDir().mkpath(remote(QStringLiteral("many")));
    // 400 names of more than 150 characters make a long listing of many lines.
    for (int i = 0; i < 400; ++i)
        writeFile(remote(QStringLiteral("many/%1-").arg(i) + QString(150, u'n')), {});
    ftp.setTransferMode(CFTPCtrl::tm_Binary);
    ftp.setPassive(true);
    ftp.setLocalFile(local(QStringLiteral("kept.bin")));
    // A timer of no interval ticks at each turn of the event loop; the longest run of events
    // without a turn between them is kept.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    int turnsAtLastEvent = -1;
    int run = 0;
    int longestRun = 0;
    const auto slowHandler = [&] {
        // Counts handler calls in a row with no tick between them: if turns has not moved since
        // the last call the run grows, otherwise it starts again at 1.
        run = turns == turnsAtLastEvent ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
        turnsAtLastEvent = turns;
        // Each handler takes 5 ms, so two of them already fill a pass of ten milliseconds, and the
        // check below allows three.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    events.onTransfer = [&](qint32) { slowHandler(); };
    // Listing lines reach the same slow handler through DirList.
    QObject::connect(&ftp, &CFTPCtrl::DirList, &ftp, slowHandler);
    for (const CFTPCtrl::TAction action : {CFTPCtrl::a_Download, CFTPCtrl::a_ListDirectoryLong}) {
        SCOPED_TRACE(action == CFTPCtrl::a_Download ? "download" : "listing");
        ftp.setRemoteFile(action == CFTPCtrl::a_Download ? QStringLiteral("fast.bin") : QStringLiteral("many"));
        longestRun = 0;
        // Fires only if the event loop turns during the transfer, which the Interrupted result
        // then shows.
        QTimer::singleShot(300, &ftp, [&] { ftp.setAction(CFTPCtrl::a_Idle); });
        EXPECT_EQ(raised([&] { ftp.setAction(action); }), QStringLiteral("20302 Interrupted."));
        // The ticker ran at least once while events were being handled.
        EXPECT_GT(turnsAtLastEvent, 0);
        // A pass ends once it has run for ten milliseconds.
        EXPECT_LE(longestRun, 3);
    }
    // The interrupted download left the local file alone.
    EXPECT_EQ(readFile(local(QStringLiteral("kept.bin"))), QByteArray("kept"));
}

TEST_P(FtpServers, NamesOutsideTheAnsiCodePageTravelInUtf8)
{
    // é is in the ANSI code page but the Japanese name is not, so only UTF-8 can carry it.
    const QStringList names {QStringLiteral("caf\u00e9.txt"), QStringLiteral("\u65e5\u672c.txt")};
    writeFile(local(QStringLiteral("name.txt")), "named");
    ftp.setPassive(true);
    for (const QString& name : names) {
        ftp.setLocalFile(local(QStringLiteral("name.txt")));
        ftp.setRemoteFile(name);
        EXPECT_EQ(run(CFTPCtrl::a_Upload), QString()) << name.toStdString();
        EXPECT_EQ(readFile(remote(name)), QByteArray("named")) << name.toStdString();
    }
    ftp.setRemoteFile(QString());
    // The listing must decode both names back.
    EXPECT_EQ(run(CFTPCtrl::a_ListDirectory), QString());
    for (const QString& name : names)
        EXPECT_TRUE(events.dirList.contains(name)) << events.dirList.join(u'|').toStdString();
    for (const QString& name : names) {
        ftp.setRemoteFile(name);
        ftp.setLocalFile(local(QStringLiteral("back.txt")));
        EXPECT_EQ(run(CFTPCtrl::a_Download), QString());
        EXPECT_EQ(readFile(local(QStringLiteral("back.txt"))), QByteArray("named"));
        // Each file is removed again on the server.
        EXPECT_EQ(run(CFTPCtrl::a_DeleteFile), QString());
        EXPECT_FALSE(QFile::exists(remote(name)));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpServers, ::testing::Values(Kind::Pyftpdlib, Kind::Vsftpd),
                         [](const auto& info) {
                             return std::string(info.param == Kind::Pyftpdlib ? "pyftpdlib" : "vsftpd");
                         });

TEST(FtpLogOn, AWrongPasswordIsRefusedWithTheServersReply)
{
    // A server of its own, outside the shared map.
    FtpServerProcess server(Kind::Pyftpdlib, kelvane::test::scratchFolder());
    ASSERT_EQ(server.failure(), QString());
    CFTPCtrl ftp;
    ftp.setWinsockLoaded(true);
    ftp.setRemoteHost(QStringLiteral("127.0.0.1"));
    ftp.setRemotePort(server.port());
    ftp.setUser(server.user());
    ftp.setPassword(QStringLiteral("wrong"));
    // The error carries the server's 530 refusal.
    EXPECT_EQ(raised([&] { ftp.setAction(CFTPCtrl::a_Logon); }).left(9), QStringLiteral("20142 530"));
}
