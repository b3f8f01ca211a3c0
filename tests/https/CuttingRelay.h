#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

namespace kelvane::test {

// A relay on 127.0.0.1 in front of a TLS server, for a connection that breaks where no
// server breaks it: it passes the bytes both ways and, once the server's stream reaches
// `cutAt` bytes, closes both connections in the middle of the TLS record that holds that
// byte (one byte into the next record when a record begins there), so the client holds
// cipher text of a record that never ends. It serves one connection after another.
class CuttingRelay {
public:
    CuttingRelay(quint16 serverPort, qint64 cutAt);
    ~CuttingRelay();
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    quint16 port() const { return m_port; }
    QString url(const QString& path = QStringLiteral("/")) const;

private:
    void serve();
    void relay(int client);
    // Where the server's stream is cut, once its records up to `cutAt` are known; -1 before.
    qint64 cutPoint(const QByteArray& stream) const;

    quint16 m_serverPort;
    qint64 m_cutAt;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace kelvane::test
