/*
 * A fake server that plays a script from a .case file against one client on a loopback port, in a
 * thread of its own. The constructor opens the listener first and loads the steps with %PORT%
 * replaced by its port. It then starts play, which runs the steps in order: accept and read a
 * request, send text in chunks, send forever, wait, hang, close or reset. m_received keeps
 * everything received, under m_lock, for the test thread, while m_pending holds what steps have
 * yet to consume. m_stop carries stop requests into the thread and m_done reports that it has
 * finished.
 */
#include "tests/https/ScriptedPeer.h"

#include "tests/https/LoopbackSockets.h"

#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvane::test {

namespace {

// The longest wait for a connection or for data in a recv step.
constexpr int kReadTimeoutMs = 8000;

QByteArray unescape(const QByteArray& text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // A backslash that is the last byte is kept as it is.
        if (c != '\\' || i + 1 >= text.size()) {
            bytes += c;
            continue;
        }
        const char next = text.at(++i);
        if (next == 'r')
            bytes += '\r';
        else if (next == 'n')
            bytes += '\n';
        else if (next == 'x' && i + 2 < text.size()) {
            // "\x41" gives the byte 0x41. A \x without two more characters keeps the x, and
            // non-hex digits give a zero byte.
            bytes += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            bytes += next;
    }
    return bytes;
}

// The body of a tag: lines ending in CR LF, or (raw) escapes only.
QByteArray body(const QList<QByteArray>& lines, bool raw)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += raw ? line : line + "\r\n";
    return raw ? unescape(text) : text;
}

int attribute(const QString& tag, const char* name, int fallback)
{
    // Matches name="digits"; any other value format gives the fallback. For example, "chunk" on
    // <send chunk="3"> gives 3.
    const QRegularExpression pattern(QStringLiteral("%1=\"(\\d+)\"").arg(QLatin1String(name)));
    const auto match = pattern.match(tag);
    return match.hasMatch() ? match.captured(1).toInt() : fallback;
}

} // namespace

ScriptedPeer::ScriptedPeer(const QString& caseName)
{
    // The port must exist before load, which writes it into the script.
    m_listener = listeningOnLoopback(m_port);
    load(dataPath(QStringLiteral("https/%1.case").arg(caseName)));
    // The thread starts last, so play sees the full step list without locking it.
    m_thread = std::thread([this] { play(); });
}

ScriptedPeer::~ScriptedPeer()
{
    // The waiting loops check m_stop between 50 ms polls, so join returns soon afterwards; a wait
    // step or a send delay sleeps out its full time first.
    m_stop = true;
    m_thread.join();
    closeConnection();
    ::close(m_listener);
}

QString ScriptedPeer::url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

void ScriptedPeer::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file leaves no steps, so play finishes at once and failure names the path.
        m_failure = QStringLiteral("no case file ") + path;
        return;
    }
    const QByteArray port = QByteArray::number(m_port);
    // The port is substituted before parsing, so %PORT% may appear in attributes as well as in
    // bodies.
    QList<QByteArray> lines = file.readAll().replace("%PORT%", port).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        // Only lines that begin with a tag start a step; all other lines are ignored.
        if (!line.startsWith(QLatin1Char('<')))
            continue;
        // The tag name is the text after < up to the first space, slash or >.
        const QString kind = line.mid(1).section(QRegularExpression(QStringLiteral("[ />]")), 0, 0);
        // number takes bytes, else ms, else 0. For example, <recv bytes="5"/> reads exactly five
        // bytes and <wait ms="200"/> sleeps 200 ms.
        Step step {kind, {}, attribute(line, "bytes", attribute(line, "ms", 0)), attribute(line, "delay", 0)};
        if (kind == QLatin1String("send")) {
            // For send, number is the chunk size instead; the endless flag turns the step into one
            // that repeats its text.
            step.number = attribute(line, "chunk", 0);
            if (line.contains(QLatin1String(" endless")))
                step.kind = QStringLiteral("endless");
        }
        const int repeat = attribute(line, "repeat", 1);
        // A tag not closed with /> owns the lines that follow, up to its closing tag, or to the
        // end of the file if there is none.
        if (!line.endsWith(QLatin1String("/>"))) {
            const bool raw = line.contains(QLatin1String(" raw"));
            const QByteArray closing = "</" + kind.toLatin1() + '>';
            QList<QByteArray> content;
            for (++i; i < lines.size() && lines.at(i).trimmed() != closing; ++i)
                content.append(lines.at(i));
            // repeat="3" makes the text three copies of the body in a row.
            step.text = body(content, raw).repeated(repeat);
        }
        // The protocol tag is stored apart and is never played as a step.
        if (kind == QLatin1String("protocol"))
            m_protocol = step.text;
        else
            m_steps.append(step);
    }
}

QByteArray ScriptedPeer::received()
{
    QElapsedTimer clock;
    clock.start();
    // Waits up to five seconds for play to finish, then returns what has arrived either way.
    while (!m_done && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::lock_guard guard(m_lock);
    return m_received;
}

QString ScriptedPeer::failure()
{
    const std::lock_guard guard(m_lock);
    return m_failure;
}

void ScriptedPeer::play()
{
    for (const Step& step : std::as_const(m_steps)) {
        if (m_stop)
            break;
        bool ok = true;
        // Every recv first makes sure a client is connected. bytes="n" reads exactly n bytes;
        // otherwise it reads one HTTP request with its Content-Length body. Unknown kinds do
        // nothing.
        if (step.kind == QLatin1String("recv"))
            ok = ensureConnection() && (step.number > 0 ? receiveBytes(step.number) : receiveHead());
        else if (step.kind == QLatin1String("send"))
            sendText(step);
        else if (step.kind == QLatin1String("endless"))
            sendEndlessly(step.text);
        else if (step.kind == QLatin1String("wait"))
            std::this_thread::sleep_for(std::chrono::milliseconds(step.number));
        else if (step.kind == QLatin1String("hang"))
            hang();
        else if (step.kind == QLatin1String("close"))
            closeConnection();
        else if (step.kind == QLatin1String("reset"))
            resetConnection();
        // Only a failed recv ends the script early; send steps report nothing.
        if (!ok) {
            const std::lock_guard guard(m_lock);
            m_failure = QStringLiteral("step %1 failed").arg(step.kind);
            break;
        }
    }
    // Closes before m_done is set, so the connection is closed by the time received returns.
    closeConnection();
    m_done = true;
}

bool ScriptedPeer::ensureConnection()
{
    // A connection stays open across steps; only after close or reset does the next recv accept a
    // new client.
    if (m_connection >= 0)
        return true;
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && clock.elapsed() < kReadTimeoutMs) {
        pollfd ready {m_listener, POLLIN, 0};
        // Polls in 50 ms slices so that m_stop is checked while waiting.
        if (::poll(&ready, 1, 50) > 0) {
            m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // Unconsumed bytes from a previous connection are dropped.
            m_pending.clear();
            return m_connection >= 0;
        }
    }
    return false;
}

bool ScriptedPeer::receiveSome(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && clock.elapsed() < timeoutMs) {
        pollfd ready {m_connection, POLLIN, 0};
        // A timeout or poll error retries until the time is up.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = ::recv(m_connection, buffer, sizeof buffer, 0);
        // Zero means the client closed; that and an error both end the read.
        if (count <= 0)
            return false;
        // m_pending is consumed by recv steps. m_received keeps everything and is shared with the
        // test thread, hence the lock.
        m_pending.append(buffer, count);
        const std::lock_guard guard(m_lock);
        m_received.append(buffer, count);
        return true;
    }
    return false;
}

bool ScriptedPeer::receiveHead()
{
    qsizetype end = -1;
    while ((end = m_pending.indexOf("\r\n\r\n")) < 0) {
        if (!receiveSome(kReadTimeoutMs))
            return false;
    }
    const QByteArray head = m_pending.left(end + 4);
    const QRegularExpression lengthPattern(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"));
    const auto match = lengthPattern.match(QString::fromLatin1(head));
    // A 60-byte head with Content-Length: 11 gives wanted 71, so the body is consumed with the
    // head; without that header, only the head is consumed.
    const qsizetype wanted = head.size() + (match.hasMatch() ? match.captured(1).toLongLong() : 0);
    while (m_pending.size() < wanted) {
        if (!receiveSome(kReadTimeoutMs))
            return false;
    }
    // Bytes beyond this request stay pending for the next recv step.
    m_pending.remove(0, wanted);
    return true;
}

bool ScriptedPeer::receiveBytes(int count)
{
    while (m_pending.size() < count) {
        if (!receiveSome(kReadTimeoutMs))
            return false;
    }
    m_pending.remove(0, count);
    return true;
}

void ScriptedPeer::sendText(const Step& step)
{
    if (m_connection < 0)
        return;
    // A chunk of 0 sends the text in one piece. Ten bytes with chunk 4 go out as 4, 4 and 2 bytes,
    // each after the delay.
    const qsizetype chunk = step.number > 0 ? step.number : step.text.size();
    for (qsizetype offset = 0; offset < step.text.size() && !m_stop; offset += chunk) {
        if (step.delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delay));
        const QByteArray piece = step.text.mid(offset, chunk);
        ::send(m_connection, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
    }
}

bool ScriptedPeer::sendWhole(const QByteArray& bytes)
{
    // Waits for room in short polls, so a client that stops reading cannot hold the peer.
    qsizetype offset = 0;
    while (offset < bytes.size() && !m_stop) {
        pollfd ready {m_connection, POLLOUT, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const ssize_t sent = ::send(m_connection, bytes.constData() + offset, size_t(bytes.size() - offset),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        // EAGAIN and EINTR retry; any other error, such as from a closed client, ends the sending.
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        offset += std::max<ssize_t>(sent, 0);
    }
    // False when m_stop cut the sending short.
    return offset == bytes.size();
}

void ScriptedPeer::sendEndlessly(const QByteArray& text)
{
    // An empty text would let sendWhole succeed at once without sending anything, so the loop
    // would spin forever.
    if (m_connection < 0 || text.isEmpty())
        return;
    while (!m_stop && sendWhole(text)) {
    }
}

// Returns at once when there is no connection.
void ScriptedPeer::hang()
{
    // Reads (and keeps) what the client sends until it closes or the peer is stopped.
    while (m_connection >= 0 && receiveSome(std::numeric_limits<int>::max())) {
    }
}

void ScriptedPeer::resetConnection()
{
    if (m_connection < 0)
        return;
    // SO_LINGER on with a zero time makes close drop unsent data and send a reset instead of an
    // orderly shutdown.
    const linger abort {1, 0};
    ::setsockopt(m_connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    closeConnection();
}

void ScriptedPeer::closeConnection()
{
    if (m_connection < 0)
        return;
    ::close(m_connection);
    // -1 marks that there is no connection, so a second close or a later send step does nothing.
    m_connection = -1;
}

} // namespace kelvane::test
