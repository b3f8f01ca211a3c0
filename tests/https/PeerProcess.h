#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvane::test {

// A free TCP port on 127.0.0.1, as the system hands one out.
quint16 freePort();
// `count` free ports, all different.
QList<quint16> freePorts(int count);
// Whether something accepts connections on 127.0.0.1:port, tried until the time is up.
bool portAccepts(quint16 port, int timeoutMs = 5000);
// Whether the program is installed (found on the path).
bool programExists(const QString& program);

// An outside server a test starts on 127.0.0.1 in its own folder and stops when it goes.
class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the program and waits until it listens on the port itself; false (with its
    // output in `log`) when it does not in a few seconds, or ends (a port that another
    // program took meanwhile). Another program's server on the port never passes for it.
    bool start(const QString& program, const QStringList& arguments, quint16 port);
    // Starts the program on `count` free ports, all its own: `prepare` writes what the program
    // needs for them and gives its arguments (the first port is the one waited on). When it
    // does not come to listen on all of them (another program took one meanwhile), it starts
    // again on others. The ports, or none.
    QList<quint16> startOnFreePorts(const QString& program, int count,
                                    const std::function<QStringList(const QList<quint16>&)>& prepare);
    // Whether the program itself listens on the port.
    bool listensOn(quint16 port) const;
    void stop();
    QString log();

private:
    QProcess m_process;
};

// A scratch folder of its own for one server, under the test program's scratch folder.
QString serverFolder(const QString& name);

} // namespace kelvane::test
