/*
 * Helpers for starting outside servers on loopback ports and for telling whether the started
 * process itself is the one listening. freePorts finds ports by binding sockets and then releasing
 * them. PeerProcess starts a program, then confirms that each port is its own by matching the
 * inodes of listening sockets in /proc/net/tcp and tcp6 against the links under its
 * /proc/<pid>/fd. startOnFreePorts combines the two and retries with fresh ports, because a
 * released port can be taken by another program before the server binds it.
 */
#include "tests/https/PeerProcess.h"

#include "tests/https/LoopbackSockets.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace kelvane::test {

quint16 freePort() { return freePorts(1).first(); }

QList<quint16> freePorts(int count)
{
    // Every socket stays bound until all are, so no port comes twice.
    QList<int> sockets;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        quint16 port = 0;
        sockets.append(boundOnLoopback(port));
        ports.append(port);
    }
    // Closing the sockets releases the ports, so they are only likely to be free when a server
    // later binds them.
    for (const int s : sockets)
        ::close(s);
    return ports;
}

namespace {

// The inodes of the sockets listening on the port of 127.0.0.1 or of any address.
QSet<QByteArray> listeningSockets(quint16 port)
{
    QSet<QByteArray> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The header line's "st" field is not hex, so it parses as 0 and is skipped; blank lines
        // have fewer than ten fields and are skipped too.
        for (const QByteArray& line : file.readAll().split('\n')) {
            // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ..."
            const QList<QByteArray> fields = line.simplified().split(' ');
            // 0x0A is the Linux TCP state code for a listening socket.
            constexpr int kListening = 0x0A;
            if (fields.size() < 10 || fields.at(3).toInt(nullptr, 16) != kListening)
                continue;
            const QByteArray& local = fields.at(1);
            // The local address looks like "0100007F:1F90", with the port in hex after the last
            // colon (1F90 is 8080). The address part is not checked, so a listener on any address
            // counts.
            if (local.mid(local.lastIndexOf(':') + 1).toUInt(nullptr, 16) == port)
                inodes.insert(fields.at(9));
        }
    }
    return inodes;
}

} // namespace

bool portAccepts(quint16 port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // A timeout of zero or less returns false without trying.
    while (clock.elapsed() < timeoutMs) {
        // A fresh socket is made for each try, since one whose connect failed cannot be reused; it
        // is closed either way.
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(port);
        const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        if (connected)
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool programExists(const QString& program)
{
    // Looks only in these three folders, not in PATH.
    return !QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")})
                .isEmpty();
}

QString serverFolder(const QString& name)
{
    // Eight hex digits of a random UUID keep apart the folders of several servers with the same
    // name.
    const QString folder = scratchFolder() + QLatin1Char('/') + name + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(folder);
    return folder;
}

PeerProcess::~PeerProcess() { stop(); }

bool PeerProcess::start(const QString& program, const QStringList& arguments, quint16 port)
{
    // Merged channels put the program's error output into the same buffer that log reads.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(30000))
        return false;
    // A peer that is still starting on a busy machine is waited for; one that has ended is not.
    QElapsedTimer clock;
    clock.start();
    // Stops waiting as soon as the process ends, so a program that failed to bind ends the loop
    // early instead of running out the 30 seconds.
    while (m_process.state() == QProcess::Running && clock.elapsed() < 30000) {
        if (listensOn(port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QList<quint16> PeerProcess::startOnFreePorts(const QString& program, int count,
                                             const std::function<QStringList(const QList<quint16>&)>& prepare)
{
    // Up to five attempts. prepare is called again with each new set of ports, so configuration
    // files are rewritten for them.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QList<quint16> ports = freePorts(count);
        // Only the first port is waited on; the rest are checked once, right afterwards.
        if (start(program, prepare(ports), ports.first())
            && std::all_of(ports.cbegin(), ports.cend(), [this](quint16 port) { return listensOn(port); }))
            return ports;
        // Stops a half-started program before the next attempt so that it does not keep its ports
        // or the QProcess.
        stop();
    }
    return {};
}

bool PeerProcess::listensOn(quint16 port) const
{
    const QSet<QByteArray> inodes = listeningSockets(port);
    // With no listener on the port at all, or a process that has ended, the check fails without
    // reading any descriptors.
    if (inodes.isEmpty() || m_process.state() != QProcess::Running)
        return false;
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(m_process.processId());
    const QStringList entries = QDir(descriptors).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // A socket's descriptor links to "socket:[inode]".
        char target[64] = {};
        const QByteArray path = QFile::encodeName(descriptors + QLatin1Char('/') + entry);
        // readlink does not terminate its text, hence the zeroed buffer and the explicit length; a
        // failed read yields an empty name.
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        const QByteArray name(target, length > 0 ? length : 0);
        // "socket:[12345]" becomes "12345" by dropping the eight-character prefix and the closing
        // bracket.
        if (name.startsWith("socket:[") && inodes.contains(name.mid(8).chopped(1)))
            return true;
    }
    return false;
}

void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first and allows three seconds for the program to exit, then SIGKILL.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

// Reads everything buffered so far, so each call returns only output that no earlier call
// returned.
QString PeerProcess::log() { return QString::fromLocal8Bit(m_process.readAll()); }

} // namespace kelvane::test
