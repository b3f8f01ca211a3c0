// Downloads and uploads of a 512 MiB file of random bytes on loopback through the FTP control
// and through curl, with pyftpdlib and with vsftpd, in passive and in active mode. Each round
// runs every cell once, the two clients in turn (which goes first alternates), so both see the
// same machine; each is timed by its own clock over the same work, from the connection to the
// end of the transfer: the control by a clock around its log-on and transfer, curl by its own
// transfer time (-w %{time_total}), never by its process start-up. A download ends with the
// last byte on disk, an upload with the server's reply once it has stored the whole file.
// Prints the medians of each cell with the processor time each side used (a figure the other
// engineers' load disturbs far less than the time on the clock) and the median of the per-round
// ratios (curl's time over the control's: the control's speed as a share of curl's). Run it
// from a Release build:
//   bench_ftp [rounds] [--overwrite] [--download | --upload]     (default 7 rounds, at least 5)
// Each download makes a new file; with --overwrite both clients write over the 512 MiB file
// the last download left. --download or --upload runs only those cells.
#include "bench/BenchTiming.h"
#include "ftp/FTPCtrl.h"
#include "tests/ftp/FtpServerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using kelvane::bench::loadAverage;

namespace {

using kelvane::ftp::CFTPCtrl;
using kelvane::test::FtpServerProcess;

constexpr qint64 kFileBytes = qint64(512) << 20;
constexpr int kDefaultRounds = 7;
constexpr int kLeastRounds = 5;

bool writeRandomFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The processor time this process (RUSAGE_SELF) or its finished children (curl) used, in seconds.
double processorSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double mebibytesPerSecond(double seconds) { return double(kFileBytes) / (1 << 20) / seconds; }

// One cell of the table: a server, a mode and a direction.
struct Cell {
    Cell(FtpServerProcess* serving, bool passiveMode, bool uploads) : server(serving), passive(passiveMode), upload(uploads) {}

    FtpServerProcess* server;
    bool passive;
    bool upload;
    std::vector<double> control;
    std::vector<double> curl;
    std::vector<double> ratios;
    std::vector<double> controlProcessor;
    std::vector<double> curlProcessor;
    bool complete = true;
};

const char* serverName(const FtpServerProcess& server)
{
    return server.kind() == FtpServerProcess::Kind::Pyftpdlib ? "pyftpdlib" : "vsftpd";
}

// The file each transfer makes: the local copy of a download, the server's copy of an upload.
struct Files {
    QString source;     // the 512 MiB file, served as big.bin and uploaded
    QString download;   // where downloads go
    QString uploadName; // the name uploads are stored under

    QString made(const Cell& cell) const { return cell.upload ? cell.server->root() + u'/' + uploadName : download; }
};

// Seconds from the connection to the end of the transfer; negative when it failed.
double controlRun(const Cell& cell, const Files& files)
{
    CFTPCtrl ftp;
    ftp.setWinsockLoaded(true);
    ftp.setRemoteHost(QStringLiteral("127.0.0.1"));
    ftp.setRemotePort(cell.server->port());
    ftp.setUser(cell.server->user());
    ftp.setPassword(cell.server->password());
    ftp.setPassive(cell.passive);
    ftp.setTransferMode(CFTPCtrl::tm_Binary);
    ftp.setRemoteFile(cell.upload ? files.uploadName : QStringLiteral("big.bin"));
    ftp.setLocalFile(cell.upload ? files.source : files.download);
    const auto start = std::chrono::steady_clock::now();
    if (ftp.SetAction(CFTPCtrl::a_Logon) != 0 || ftp.SetAction(cell.upload ? CFTPCtrl::a_Upload : CFTPCtrl::a_Download) != 0)
        return -1;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    ftp.SetAction(CFTPCtrl::a_Logoff);
    return elapsed.count();
}

// curl's own transfer time for the same transfer; negative when it failed.
double curlRun(const Cell& cell, const Files& files)
{
    // PASV and PORT, as the control uses, not their extended forms.
    QStringList arguments {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--disable-epsv"),
                           QStringLiteral("-w"), QStringLiteral("%{time_total}")};
    if (!cell.passive)
        arguments << QStringLiteral("-P") << QStringLiteral("127.0.0.1") << QStringLiteral("--disable-eprt");
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/").arg(cell.server->port());
    if (cell.upload)
        arguments << QStringLiteral("-T") << files.source << url + files.uploadName;
    else
        arguments << QStringLiteral("-o") << files.download << url + QStringLiteral("big.bin");
    arguments << QStringLiteral("--user") << cell.server->user() + u':' + cell.server->password();
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(600000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = curl.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool overwrite = arguments.contains(QStringLiteral("--overwrite"));
    const bool downloads = !arguments.contains(QStringLiteral("--upload"));
    const bool uploads = !arguments.contains(QStringLiteral("--download"));
    const QStringList counts = arguments.filter(QRegularExpression(QStringLiteral("^\\d+$")));
    const int rounds = counts.isEmpty() ? kDefaultRounds : std::max(kLeastRounds, counts.first().toInt());
    QTemporaryDir folder;
    const Files files {folder.filePath(QStringLiteral("big.bin")), folder.filePath(QStringLiteral("copy.bin")),
                       QStringLiteral("uploaded.bin")};
    if (!folder.isValid() || !writeRandomFile(files.source)) {
        std::fprintf(stderr, "cannot write the 512 MiB file\n");
        return 1;
    }
    FtpServerProcess pyftpdlib(FtpServerProcess::Kind::Pyftpdlib, folder.path());
    FtpServerProcess vsftpd(FtpServerProcess::Kind::Vsftpd, folder.path());
    for (const FtpServerProcess* server : {&pyftpdlib, &vsftpd}) {
        // One file on disk, served by both.
        const QByteArray link = QFile::encodeName(server->root() + QStringLiteral("/big.bin"));
        if (!server->failure().isEmpty() || ::link(QFile::encodeName(files.source).constData(), link.constData()) != 0) {
            std::fprintf(stderr, "%s: %s\n", serverName(*server), qPrintable(server->failure()));
            return 1;
        }
    }
    std::vector<Cell> cells;
    for (const bool upload : {false, true}) {
        if (upload ? !uploads : !downloads)
            continue;
        for (FtpServerProcess* server : {&pyftpdlib, &vsftpd}) {
            for (const bool passive : {true, false})
                cells.emplace_back(server, passive, upload);
        }
    }
    if (overwrite && !QFile::copy(files.source, files.download)) {
        std::fprintf(stderr, "cannot write the file to overwrite\n");
        return 1;
    }
    const QString loadBefore = loadAverage();
    for (int round = 0; round < rounds; ++round) {
        for (Cell& cell : cells) {
            double control = 0;
            double curl = 0;
            for (int turn = 0; turn < 2; ++turn) {
                // An upload always makes a new file: an anonymous user may not write over one.
                if (cell.upload || !overwrite)
                    QFile::remove(files.made(cell));
                const bool controlTurn = (turn == 0) == (round % 2 == 0);
                const int who = controlTurn ? RUSAGE_SELF : RUSAGE_CHILDREN;
                const double processorBefore = processorSeconds(who);
                const double seconds = controlTurn ? controlRun(cell, files) : curlRun(cell, files);
                (controlTurn ? cell.controlProcessor : cell.curlProcessor).push_back(processorSeconds(who) - processorBefore);
                cell.complete = cell.complete && seconds > 0 && QFile(files.made(cell)).size() == kFileBytes;
                (controlTurn ? control : curl) = seconds;
            }
            cell.control.push_back(control);
            cell.curl.push_back(curl);
            cell.ratios.push_back(curl / control);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
    for (const Cell& cell : cells)
        QFile::remove(files.made(cell));

    std::printf("FTP transfers of 512 MiB on loopback%s, %d interleaved rounds, medians (load average %s before, %s after)\n",
                overwrite ? ", downloads over an existing file" : "", rounds, qPrintable(loadBefore),
                qPrintable(loadAverage()));
    std::printf("  %-10s %-8s %-9s %14s %14s %12s %12s %13s\n", "server", "mode", "direction", "control MiB/s",
                "curl MiB/s", "control cpu", "curl cpu", "control/curl");
    bool allComplete = true;
    for (const Cell& cell : cells) {
        std::printf("  %-10s %-8s %-9s %14.1f %14.1f %11.3fs %11.3fs %13.2f%s\n", serverName(*cell.server),
                    cell.passive ? "passive" : "active", cell.upload ? "upload" : "download",
                    mebibytesPerSecond(median(cell.control)), mebibytesPerSecond(median(cell.curl)),
                    median(cell.controlProcessor), median(cell.curlProcessor), median(cell.ratios),
                    cell.complete ? "" : "  (a transfer failed!)");
        allComplete = allComplete && cell.complete;
    }
    return allComplete ? 0 : 1;
}
