/*
 * Builds and runs a throwaway nginx for HTTPS tests. The constructor writes the static files and
 * the password file into a fresh folder. start asks PeerProcess for one port per entry of
 * m_certificates plus two, and lets configure write an nginx.conf for whichever ports it was
 * handed. configure also sets the port fields that url, secureUrl and tlsPort read, so those give
 * 0 until start has run. request and log read the access and error logs that nginx writes into the
 * same folder.
 */
#include "tests/https/NginxServer.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace kelvane::test {

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    // Creates any missing parent folders first, because paths such as www/private/secret.txt sit
    // below folders that do not exist yet; a file that cannot be opened is skipped silently.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

NginxServer::NginxServer(const TestCertificates& certificates)
    : m_certificateFiles(certificates)
    , m_folder(serverFolder(QStringLiteral("nginx")))
{
    const QString f = m_folder;
    writeFile(f + QStringLiteral("/www/hello.txt"), "hello world\n");
    writeFile(f + QStringLiteral("/www/private/secret.txt"), "the secret\n");
    // The {PLAIN} scheme stores the password unhashed for auth_basic_user_file.
    writeFile(f + QStringLiteral("/htpasswd"), "kelvane:{PLAIN}s3cret\n");
    // The upload folder is created empty so that PUT requests below /upload/ have a folder to
    // write into.
    QDir().mkpath(f + QStringLiteral("/www/upload"));
}

QStringList NginxServer::configure(const QList<quint16>& ports)
{
    // Ports arrive in the order start asked for them: two plain ports, then one TLS port per entry
    // of m_certificates in list order. With seven ports p0..p6, m_port is p0, m_otherPort is p1
    // and the address-only server gets p6.
    m_port = ports.at(0);
    m_otherPort = ports.at(1);
    // m_tlsPorts must be set before the common block below, which calls tlsPort for the address
    // and wrong servers.
    m_tlsPorts = ports.mid(2);
    const QString f = m_folder;
    QString servers;
    // Every server block, plain and TLS, shares this block, so each path behaves the same on every
    // port. %2 is the good server's port, %3 the plain port, %4 the address-only port, %5 the
    // wrong-name port and %6 the second plain port. /post proxies to /echo on the plain port, and
    // /echo does not log, so a POST leaves a single line, under /post.
    const QString common = QStringLiteral(
        "        root %1/www;\n"
        "        location = /redirect { return 302 /hello.txt; }\n"
        "        location = /to-https { return 301 https://localhost:%2/hello.txt; }\n"
        "        location /private/ { auth_basic \"Kelvane\"; auth_basic_user_file %1/htpasswd; }\n"
        "        location = /cookie { add_header Set-Cookie \"session=42; Path=/; Secure\"; return 200 \"cookie\\n\"; }\n"
        "        location /upload/ { dav_methods PUT; create_full_put_path on; }\n"
        "        location = /post { proxy_pass http://127.0.0.1:%3/echo; }\n"
        "        location = /echo { access_log off; return 200 \"posted\\n\"; }\n"
        "        location = /to-plain { return 302 http://localhost:%3/hello.txt?plain; }\n"
        "        location = /to-localhost { return 302 http://localhost:%3/hello.txt?localhost; }\n"
        "        location = /to-address { return 302 https://127.0.0.1:%4/hello.txt?address; }\n"
        "        location = /to-named-address { return 302 https://localhost:%4/hello.txt?named; }\n"
        "        location = /to-wrong { return 302 https://localhost:%5/hello.txt?wrong; }\n"
        "        location = /to-other-port { return 302 http://127.0.0.1:%6/hello.txt?other-port; }\n"
        "        location = /to-ftp { return 302 ftp://127.0.0.1:%3/hello.txt; }\n")
                               .arg(f)
                               .arg(m_tlsPorts.first())
                               .arg(m_port)
                               .arg(tlsPort(QStringLiteral("address")))
                               .arg(tlsPort(QStringLiteral("wrong")))
                               .arg(m_otherPort);
    // The plain server listens on both plain ports, so /to-other-port reaches the same content
    // under a different port.
    servers += QStringLiteral("    server {\n        listen 127.0.0.1:%1;\n        listen 127.0.0.1:%2;\n%3    }\n")
                   .arg(m_port)
                   .arg(m_otherPort)
                   .arg(common);
    // One HTTPS server per certificate name, each asking for an optional client certificate
    // checked against the test authority. The multi-argument arg fills %2 to %5 in one pass, so
    // the inserted paths and the common block are not scanned again for markers.
    for (qsizetype i = 0; i < m_certificates.size(); ++i) {
        servers += QStringLiteral("    server {\n        listen 127.0.0.1:%1 ssl;\n"
                                  "        ssl_certificate %2;\n        ssl_certificate_key %3;\n"
                                  "        ssl_client_certificate %4;\n        ssl_verify_client optional;\n%5    }\n")
                       .arg(m_tlsPorts.at(i))
                       .arg(m_certificateFiles.certificate(m_certificates.at(i)), m_certificateFiles.key(m_certificates.at(i)),
                            m_certificateFiles.authority(), common);
    }
    // daemon off and master_process off keep nginx as the single foreground process that QProcess
    // started. listensOn needs this, because it looks for the listening sockets among that
    // process's own descriptors. The temp paths keep nginx's scratch files inside the folder.
    const QString config = QStringLiteral(
        "daemon off;\nmaster_process off;\nerror_log %1/error.log;\npid %1/nginx.pid;\n"
        "events { worker_connections 64; }\n"
        "http {\n"
        "    types { text/plain txt; application/octet-stream bin; }\n    ssl_protocols TLSv1.2 TLSv1.3;\n"
        "    default_type application/octet-stream;\n"
        "    log_format requests '$request|$http_host|$http_authorization|$http_cookie|$http_user_agent|"
        "$content_length|$request_body|$ssl_client_s_dn|$http_proxy_authorization';\n"
        "    access_log %1/access.log requests;\n"
        "    client_body_temp_path %1/body;\n    proxy_temp_path %1/proxy;\n    fastcgi_temp_path %1/fastcgi;\n"
        "    uwsgi_temp_path %1/uwsgi;\n    scgi_temp_path %1/scgi;\n"
        "%2}\n")
                               .arg(f, servers);
    writeFile(f + QStringLiteral("/nginx.conf"), config.toUtf8());
    // -p makes the folder the prefix, and -e sends startup errors to the folder's error.log, where
    // log can read them.
    return {QStringLiteral("-p"), f, QStringLiteral("-c"), f + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
            f + QStringLiteral("/error.log")};
}

bool NginxServer::start()
{
    // configure runs again with fresh ports on each retry and rewrites nginx.conf; an empty list
    // means every attempt failed.
    return !m_process
                .startOnFreePorts(QStringLiteral("nginx"), int(m_certificates.size()) + 2,
                                  [this](const QList<quint16>& ports) { return configure(ports); })
                .isEmpty();
}

quint16 NginxServer::tlsPort(const QString& certificate) const
{
    // indexOf gives -1 for a name that is not in the list, and value(-1) gives 0, so an unknown
    // certificate yields port 0.
    return m_tlsPorts.value(m_certificates.indexOf(certificate));
}

QString NginxServer::url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

QString NginxServer::secureUrl(const QString& certificate, const QString& path, const QString& host) const
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(tlsPort(certificate)).arg(path);
}

QString NginxServer::log()
{
    QFile file(m_folder + QStringLiteral("/error.log"));
    // An error log that does not exist yet contributes nothing. The process output follows it, and
    // reading that output consumes it, so a second call does not repeat it.
    const QString errors = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    return errors + m_process.log();
}

QString NginxServer::request(const QString& beginning) const
{
    // Polls up to 100 times, 20 ms apart (about two seconds in all), rereading the whole file on
    // each attempt.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QFile file(m_folder + QStringLiteral("/access.log"));
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
                if (line->startsWith(beginning))
                    return *line;
            }
        }
        QThread::msleep(20);
    }
    // Empty when no line matched within the attempts.
    return {};
}

} // namespace kelvane::test
