/*
 * Runs tinyproxy and two SOCKS servers through PeerProcess, each on a free loopback port. Each
 * start builds the program's configuration and arguments in a callback. startOnFreePorts calls
 * that callback with the chosen port, possibly several times, and start then records the port that
 * worked, or 0. log reads the server's own log file from its folder.
 */
#include "tests/https/ProxyServers.h"

#include <QFile>

namespace kelvane::test {

namespace {

void writeFile(const QString& path, const QString& content)
{
    // A file that cannot be opened is skipped without notice.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content.toUtf8());
}

QString readFile(const QString& path)
{
    QFile file(path);
    // Empty when the file is missing, as before the server has logged anything.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TinyProxy::TinyProxy(const QString& user, const QString& password)
    : m_folder(serverFolder(QStringLiteral("tinyproxy")))
    , m_user(user)
    , m_password(password)
{
}

bool TinyProxy::start()
{
    const auto ports = m_process.startOnFreePorts(QStringLiteral("tinyproxy"), 1, [this](const QList<quint16>& ports) {
        // Listen and Allow limit the proxy to loopback; the file is rewritten for each port tried.
        QString config = QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 10\nLogFile \"%2/tinyproxy.log\"\n"
                                        "LogLevel Info\nMaxClients 8\nAllow 127.0.0.1\n")
                             .arg(ports.first())
                             .arg(m_folder);
        // BasicAuth is added only for a non-empty user, matching the constructor's default of no
        // credentials.
        if (!m_user.isEmpty())
            config += QStringLiteral("BasicAuth %1 %2\n").arg(m_user, m_password);
        writeFile(m_folder + QStringLiteral("/tinyproxy.conf"), config);
        // -d keeps tinyproxy in the foreground as the started process, whose descriptors listensOn
        // searches for the socket.
        return QStringList {QStringLiteral("-d"), QStringLiteral("-c"), m_folder + QStringLiteral("/tinyproxy.conf")};
    });
    // value(0) gives 0 when every attempt failed.
    m_port = ports.value(0);
    return !ports.isEmpty();
}

QString TinyProxy::log() const { return readFile(m_folder + QStringLiteral("/tinyproxy.log")); }

SocksServer::SocksServer(QString program, QString folder, Arguments arguments)
    : m_program(std::move(program))
    , m_folder(std::move(folder))
    , m_arguments(std::move(arguments))
{
}

SocksServer SocksServer::dante()
{
    // The danted configuration allows clients from loopback only, with no authentication; -p puts
    // the pid file inside the folder.
    return SocksServer(QStringLiteral("danted"), serverFolder(QStringLiteral("dante")), [](const QString& folder, quint16 port) {
        writeFile(folder + QStringLiteral("/danted.conf"),
                  QStringLiteral("logoutput: %1/danted.log\ninternal: 127.0.0.1 port = %2\nexternal: 127.0.0.1\n"
                                 "clientmethod: none\nsocksmethod: none\nuser.privileged: root\nuser.unprivileged: nobody\n"
                                 "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 log: connect }\n"
                                 "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 log: connect }\n")
                      .arg(folder)
                      .arg(port));
        return QStringList {QStringLiteral("-f"), folder + QStringLiteral("/danted.conf"), QStringLiteral("-N"),
                            QStringLiteral("1"), QStringLiteral("-p"), folder + QStringLiteral("/danted.pid")};
    });
}

SocksServer SocksServer::withCredentials(const QString& user, const QString& password)
{
    // microsocks takes everything on its command line, so the folder is unused and nothing is
    // written; user and password are captured by copy.
    return SocksServer(QStringLiteral("microsocks"), serverFolder(QStringLiteral("microsocks")),
                       [user, password](const QString&, quint16 port) {
                           return QStringList {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                               QString::number(port), QStringLiteral("-u"), user, QStringLiteral("-P"),
                                               password};
                       });
}

bool SocksServer::start()
{
    // m_process is held by pointer so that SocksServer can be moved out of its factories even
    // though PeerProcess cannot be copied. The callback runs only inside this call, while this
    // object is alive.
    const auto ports = m_process->startOnFreePorts(m_program, 1, [this](const QList<quint16>& ports) {
        return m_arguments(m_folder, ports.first());
    });
    m_port = ports.value(0);
    return !ports.isEmpty();
}

// For microsocks no danted.log is written, so this returns an empty string.
QString SocksServer::log() const { return readFile(m_folder + QStringLiteral("/danted.log")); }

} // namespace kelvane::test
