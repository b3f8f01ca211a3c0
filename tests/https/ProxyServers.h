#pragma once

#include "tests/https/PeerProcess.h"

#include <QString>
#include <functional>
#include <memory>

namespace kelvane::test {

// tinyproxy on 127.0.0.1 (HTTP proxy and CONNECT tunnels), with or without Basic credentials.
class TinyProxy {
public:
    // Empty user: no credentials asked.
    explicit TinyProxy(const QString& user = {}, const QString& password = {});
    bool start();
    quint16 port() const { return m_port; }
    QString log() const;

private:
    QString m_folder;
    QString m_user;
    QString m_password;
    quint16 m_port = 0;
    PeerProcess m_process;
};

// A SOCKS4 and SOCKS5 server without authentication (dante), or a SOCKS5 server that asks
// for a user name and password (microsocks).
class SocksServer {
public:
    static SocksServer dante();
    static SocksServer withCredentials(const QString& user, const QString& password);

    SocksServer(SocksServer&&) = default;
    bool start();
    quint16 port() const { return m_port; }
    // What the server logged (dante only).
    QString log() const;

private:
    using Arguments = std::function<QStringList(const QString& folder, quint16 port)>;
    SocksServer(QString program, QString folder, Arguments arguments);

    QString m_program;
    QString m_folder;
    Arguments m_arguments; // for a port, with what the server needs written
    quint16 m_port = 0;
    std::unique_ptr<PeerProcess> m_process = std::make_unique<PeerProcess>();
};

} // namespace kelvane::test
