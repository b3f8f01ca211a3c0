/*
 * Puts a TLS client session between the socket engine m_socket and the events above when m_tls is
 * on; otherwise each call and notification passes straight through. connect() sets up a context,
 * onConnected starts the handshake over memory BIOs: received ciphertext is written into m_input,
 * and what OpenSSL writes to m_output is sent through m_socket, with any part the socket does not
 * take kept in m_pendingOutput. Once the server certificate passes, decrypt fills m_plain, a
 * second ReceiveBuffer that cuts plain text by the delimiter while the socket delivers raw bytes.
 * m_state guards every step, because handlers above may disconnect in the middle of a delivery.
 */
#include "https/TlsLayer.h"

#include "https/Certificate.h"
#include "https/CertificateHandles.h"
#include "https/CertificateStore.h"
#include "https/ResultCodes.h"
#include "platform/TextEncoding.h"
#include "platform/sockets/SocketErrors.h"

#include <arpa/inet.h>
#include <openssl/err.h>

namespace kelvane::plexant {

namespace {

// Server names are sent for names only, not for addresses.
bool isAddress(const QByteArray& host)
{
    // The buffer is sized for an IPv6 address, the larger of the two; inet_pton answers 1 only for
    // valid address text.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.constData(), buffer) == 1 || inet_pton(AF_INET6, host.constData(), buffer) == 1;
}

// The value is cut to 32 bits before being written in hex; for example, 26 gives "0x1a".
QByteArray hex(unsigned long value) { return "0x" + QByteArray::number(quint64(quint32(value)), 16); }

// Where an SSL connection keeps its layer, for the client-certificate callback.
int layerIndex()
{
    // The index is allocated once, on the first call, and shared by every connection.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Protocol bits of the enabled-protocols value (client and server bits alike).
constexpr quint32 kTls12Bits = 0x0C00;
constexpr quint32 kTls13Bits = 0x3000;

QByteArray cipherName(const SSL_CIPHER* cipher)
{
    // Unknown cipher identifiers appear as hex, through the default case.
    switch (SSL_CIPHER_get_cipher_nid(cipher)) {
    case NID_aes_128_gcm:
    case NID_aes_256_gcm:
    case NID_aes_128_cbc:
    case NID_aes_256_cbc:
    case NID_aes_128_ccm:
    case NID_aes_256_ccm: return "AES";
    case NID_chacha20_poly1305: return "ChaCha20";
    case NID_des_ede3_cbc: return "Triple DES";
    case NID_des_cbc: return "DES";
    case NID_rc4: return "RC4";
    case NID_rc2_cbc: return "RC2";
    default: return hex(unsigned(SSL_CIPHER_get_cipher_nid(cipher)));
    }
}

QByteArray protocolName(int version)
{
    // Unknown version numbers appear as hex.
    switch (version) {
    case SSL3_VERSION: return "SSL3";
    case TLS1_VERSION: return "TLS1";
    case TLS1_1_VERSION: return "TLS1.1";
    case TLS1_2_VERSION: return "TLS1.2";
    case TLS1_3_VERSION: return "TLS1.3";
    default: return hex(unsigned(version));
    }
}

} // namespace

// m_socket gets this layer as its events, so the socket engine's notifications reach the methods
// below.
TlsLayer::TlsLayer(ConnectionEvents& upper, EngineEvents& events)
    : m_upper(upper)
    , m_events(events)
    , m_socket(*this)
{
}

TlsLayer::~TlsLayer()
{
    // The connection is freed before the context it was made from; the client certificate handle
    // this layer holds is released last.
    m_connection.reset();
    m_context.reset();
    if (m_certificateHandle != 0)
        certificateHandles::release(m_certificateHandle);
}

std::pair<int, int> TlsLayer::protocolRange(quint32 enabledProtocols)
{
    // Answers the least and most protocol versions, where 0 as the most version means no upper
    // limit. Example: only TLS 1.2 bits gives {1.2, 1.2}; only TLS 1.3 bits gives {1.3, 0}; both
    // give {1.2, 0}.
    const bool tls12 = (enabledProtocols & kTls12Bits) != 0;
    const bool tls13 = (enabledProtocols & kTls13Bits) != 0;
    // Older protocols are never offered: without a newer bit the modern default holds.
    if (enabledProtocols == 255 || enabledProtocols == 0 || (!tls12 && !tls13))
        return {TLS1_2_VERSION, 0};
    return {tls12 ? TLS1_2_VERSION : TLS1_3_VERSION, tls13 ? 0 : TLS1_2_VERSION};
}

void TlsLayer::setTls(bool on)
{
    // The delimiter moves with the mode: under TLS the socket must deliver raw ciphertext (an
    // empty delimiter means raw mode), while m_plain cuts the plain text; turning TLS off moves it
    // back.
    if (on == m_tls)
        return;
    m_tls = on;
    if (on) {
        m_plain.setDelimiter(m_socket.delimiter());
        m_socket.setDelimiter({});
    } else {
        m_socket.setDelimiter(m_plain.delimiter());
        m_plain.setDelimiter({});
    }
}

void TlsLayer::setDelimiter(const QByteArray& delimiter)
{
    if (!m_tls) {
        m_socket.setDelimiter(delimiter);
        return;
    }
    // A delivery under way goes on with the new delimiter.
    m_plain.setDelimiter(delimiter);
}

bool TlsLayer::isConnected() const { return m_tls ? m_state == State::Established : m_socket.isConnected(); }

QByteArray TlsLayer::targetHost() const
{
    // A name the firewall resolves carries a leading "*".
    const QByteArray& host = m_socket.remoteHost();
    return host.startsWith('*') ? host.mid(1) : host;
}

int TlsLayer::connect()
{
    if (!m_tls)
        return m_socket.connect();
    // The state is checked too, so a second connect during a handshake is refused.
    if (m_state != State::None || m_socket.hasSocket())
        return m_socket.fail(code::AlreadyConnected,
                             "Already connected. If you want to reconnect, close the current connection first.");
    // Credentials come before the socket, so a context that cannot be made never opens a
    // connection.
    const int credentials = acquireCredentials();
    if (credentials != code::Ok)
        return credentials;
    m_state = State::Handshaking;
    status("Attempting to connect to server.");
    const int result = m_socket.connect();
    // A connect that fails at once leaves no session behind.
    if (result != code::Ok)
        endSession();
    return result;
}

int TlsLayer::acquireCredentials()
{
    ERR_clear_error();
    // Each connect gets a new context, so changes to the protocols or security flags take effect
    // on the next connection.
    m_context.reset(SSL_CTX_new(TLS_client_method()));
    if (!m_context)
        return m_socket.fail(code::Credentials, "Could not acquire security credentials: error " + hex(ERR_get_error()) + '.');
    const auto [least, most] = protocolRange(EnabledProtocols);
    SSL_CTX_set_min_proto_version(m_context.get(), least);
    SSL_CTX_set_max_proto_version(m_context.get(), most);
    // The target host name is checked unless that bit of SecurityFlags is set; an empty name goes
    // to the policy otherwise.
    const bool checkName = (SecurityFlags & 0x80000000u) == 0;
    m_policy = std::make_unique<CertificatePolicy>(SecurityFlags, checkName ? targetHost() : QByteArray(), false);
    m_policy->install(m_context.get());
    // The callback finds this layer through the ex-data index that startHandshake sets.
    SSL_CTX_set_client_cert_cb(m_context.get(), &TlsLayer::clientCertificateRequested);
    return code::Ok;
}

void TlsLayer::startHandshake()
{
    ERR_clear_error();
    m_connection.reset(SSL_new(m_context.get()));
    m_input = BIO_new(BIO_s_mem());
    m_output = BIO_new(BIO_s_mem());
    // The BIOs are freed here because they are not yet attached to a connection; SSL_set_bio below
    // hands both of them to the SSL object.
    if (!m_connection || !m_input || !m_output) {
        BIO_free(m_input);
        BIO_free(m_output);
        m_input = m_output = nullptr;
        failHandshake(code::HandshakeFailed, "error during handshake[2]: " + hex(ERR_get_error()));
        return;
    }
    SSL_set_bio(m_connection.get(), m_input, m_output);
    SSL_set_ex_data(m_connection.get(), layerIndex(), this);
    const QByteArray host = targetHost();
    // The server name is sent only for names, never for address text.
    if (!host.isEmpty() && !isAddress(host))
        SSL_set_tlsext_host_name(m_connection.get(), host.constData());
    SSL_set_connect_state(m_connection.get());
    const int result = SSL_do_handshake(m_connection.get());
    m_lastStatus = unsigned(SSL_get_error(m_connection.get(), result));
    // The first handshake call writes the ClientHello and must then wait for the server; any other
    // answer fails the handshake.
    if (m_lastStatus != SSL_ERROR_WANT_READ) {
        failHandshake(code::HandshakeFailed, "error during handshake[2]: " + hex(ERR_peek_last_error()));
        return;
    }
    flushHandshake("Sending %1 bytes of handshake data.");
}

QByteArray TlsLayer::takeOutput()
{
    QByteArray bytes;
    char* data = nullptr;
    // Each byte is taken only once, because the memory BIO is reset after its contents are copied;
    // without a BIO the answer is empty.
    const long length = m_output ? BIO_get_mem_data(m_output, &data) : 0;
    if (length > 0) {
        bytes = QByteArray(data, length);
        (void)BIO_reset(m_output);
    }
    return bytes;
}

bool TlsLayer::flushHandshake(const char* statusFormat)
{
    const QByteArray bytes = takeOutput();
    // Answers false only when the send failed with something other than WouldBlock; after
    // WouldBlock the rest waits in m_pendingOutput for onReadyToSend.
    if (bytes.isEmpty())
        return true;
    status(QString::fromLatin1(statusFormat).arg(bytes.size()).toLatin1());
    m_pendingOutput += bytes;
    const int result = flushPending();
    return result == code::Ok || result == platform::sockets::error::WouldBlock;
}

int TlsLayer::flushPending()
{
    // New output goes behind what is already pending, so bytes leave in order.
    m_pendingOutput += takeOutput();
    if (m_pendingOutput.isEmpty())
        return code::Ok;
    int sent = 0;
    const int result = m_socket.send(m_pendingOutput.constData(), int(m_pendingOutput.size()), sent);
    // Only what the socket took is removed: with 5000 bytes pending and 3000 sent, 2000 stay.
    m_pendingOutput.remove(0, sent);
    return result;
}

void TlsLayer::onConnected(int code)
{
    if (!m_tls) {
        m_upper.onConnected(code);
        return;
    }
    if (code != code::Ok) {
        // A connect already given up here (a time-out, a failure) was told once already.
        const bool pending = m_state == State::Handshaking;
        endSession();
        if (pending)
            m_upper.onConnected(code);
        return;
    }
    status("Socket connection established.");
    status("Starting secure channel handshake.");
    startHandshake();
}

void TlsLayer::onDataIn(const QByteArray& piece, bool complete)
{
    // With TLS on but no session, received bytes are dropped.
    if (!m_tls || m_state == State::None) {
        if (!m_tls)
            m_upper.onDataIn(piece, complete);
        return;
    }
    // Ciphertext goes into the input BIO, where the handshake or the decryption reads it.
    BIO_write(m_input, piece.constData(), int(piece.size()));
    if (m_state == State::Handshaking) {
        status(QByteArray("Receiving ") + QByteArray::number(piece.size()) + " bytes of handshake data.");
        handshakeStep();
    } else {
        decrypt();
    }
}

void TlsLayer::handshakeStep()
{
    ERR_clear_error();
    const int result = SSL_do_handshake(m_connection.get());
    m_lastStatus = unsigned(SSL_get_error(m_connection.get(), result));
    // The error is peeked right after the handshake call, so the reported code belongs to that
    // call.
    const unsigned long failure = ERR_peek_last_error();
    if (!flushHandshake("Sending %1 handshake bytes."))
        return;
    // Output such as the client's Finished message is flushed before the handshake is declared
    // done.
    if (result == 1) {
        established();
        return;
    }
    // WANT_READ means the handshake waits for more bytes from the server.
    if (m_lastStatus == SSL_ERROR_WANT_READ)
        return;
    failHandshake(code::HandshakeFailed, "error during handshake[2]: " + hex(failure ? failure : m_lastStatus));
}

bool TlsLayer::checkServerCertificate()
{
    // SSL_get1_peer_certificate answers a new reference, which X509Ptr takes over.
    X509Ptr peer(SSL_get1_peer_certificate(m_connection.get()));
    if (!peer) {
        m_events.error(code::NoServerCertificate, "can't find server certificate (error " + hex(ERR_peek_last_error()) + ")");
        return false;
    }
    const auto certificate = std::make_shared<Certificate>(std::move(peer), presentedChain());
    // The verdict is the status the policy recorded during verification; 0 means the certificate
    // passed.
    const quint32 verdict = m_policy->status();
    if (verdict != 0)
        m_events.error(code::CertificateRejected, "error verifying server certificate: " + hex(verdict));
    bool accept = verdict == 0;
    const qint32 handle = certificateHandles::add(certificate);
    // The event gets a handle that lives only for its call; the returned value is accept as it
    // stands after the event.
    m_events.sslServerAuthentication(handle, certificate->subject(), certificate->issuer(),
                                     CertificatePolicy::statusText(verdict), accept);
    certificateHandles::release(handle);
    return accept;
}

std::vector<X509Ptr> TlsLayer::presentedChain() const
{
    // On this side of the connection the chain begins with the server's own certificate.
    std::vector<X509Ptr> chain;
    const STACK_OF(X509)* sent = SSL_get_peer_cert_chain(m_connection.get());
    // The loop starts at index 1, skipping the server's own certificate. Each certificate kept
    // gets its own reference, which the X509Ptr later gives back.
    for (int i = 1; sent && i < sk_X509_num(sent); ++i) {
        X509* certificate = sk_X509_value(sent, i);
        X509_up_ref(certificate);
        chain.emplace_back(certificate);
    }
    return chain;
}

void TlsLayer::established()
{
    if (!checkServerCertificate()) {
        status("Server certificate verification failed. Aborting connection...");
        m_socket.setMessage("Server certificate verification failed. Connection aborted.");
        disconnect(code::HandshakeFailed);
        return;
    }
    // The certificate event may have closed the connection, and then nothing more is done.
    if (m_state != State::Handshaking) // the host dropped the connection meanwhile
        return;
    const SSL_CIPHER* cipher = SSL_get_current_cipher(m_connection.get());
    // A cipher with fewer key bits than CipherStrength fails the handshake even though OpenSSL
    // finished it.
    if (cipher && SSL_CIPHER_get_bits(cipher, nullptr) < CipherStrength) {
        failHandshake(code::HandshakeFailed, "error during handshake[2]: cipher strength "
                                                 + QByteArray::number(SSL_CIPHER_get_bits(cipher, nullptr)));
        return;
    }
    // The state is set before onConnected, so the handler above may already send.
    m_state = State::Established;
    status(negotiatedParameters());
    m_upper.onConnected(code::Ok);
    // Records that came with the end of the handshake.
    if (m_state == State::Established)
        decrypt();
}

void TlsLayer::decrypt()
{
    int reason = SSL_ERROR_NONE;
    unsigned long failure = 0;
    while (m_state == State::Established) {
        // Up to a read's worth of plain text at a time goes up before more is decrypted,
        // so it never piles up here.
        reason = SSL_ERROR_NONE;
        // Records of up to kMaxRecord bytes are decrypted until m_plain holds a read's worth; then
        // the pieces go up before more is decrypted.
        while (m_plain.size() < ReceiveBuffer::kReadSize) {
            ERR_clear_error();
            const int count = SSL_read(m_connection.get(), m_plain.reserve(kMaxRecord), kMaxRecord);
            m_plain.commit(count);
            // A count of 0 or less ends the inner loop; its reason decides whether the outer loop
            // goes on.
            if (count <= 0) {
                reason = SSL_get_error(m_connection.get(), count);
                failure = ERR_peek_last_error();
                break;
            }
        }
        deliverPlainText();
        if (m_state != State::Established) // the layers above closed the connection meanwhile
            return;
        // A piece without its end has reached the buffer's cap.
        if (m_plain.overflowing()) {
            refuseLongLine();
            return;
        }
        // With no reason set the buffer filled up rather than running dry, so another round
        // follows.
        if (reason != SSL_ERROR_NONE)
            break;
    }
    // Answers the protocol may owe the server (key updates).
    flushPending();
    // A zero return means the server sent close_notify.
    if (reason == SSL_ERROR_ZERO_RETURN) {
        serverEndedSession();
        return;
    }
    // WANT_READ only means more ciphertext is needed; any other reason closes the connection.
    if (reason != SSL_ERROR_NONE && reason != SSL_ERROR_WANT_READ) {
        const QByteArray text = "error decrypting data (error " + hex(failure) + ")";
        m_events.error(code::DecryptFailed, text);
        m_socket.setMessage(text);
        disconnect(code::DecryptFailed);
    }
}

void TlsLayer::deliverPlainText()
{
    while (m_state == State::Established) {
        auto piece = m_plain.nextPiece();
        if (!piece)
            return;
        m_upper.onDataIn(*piece, true);
    }
}

void TlsLayer::serverEndedSession()
{
    // The server's close_notify ends its reply: what is left goes up, and ours answers it.
    status("Server signaled end of session.");
    // Complete pieces go up first, and then whatever is left goes up as an incomplete piece.
    deliverPlainText();
    if (m_state == State::Established && !m_plain.isEmpty())
        m_upper.onDataIn(m_plain.takeRest(), false);
    if (m_state == State::Established)
        disconnect(code::Ok);
}

bool TlsLayer::recordUnfinished() const
{
    // Bytes still waiting in the input BIO, or a record that OpenSSL has not fully handed out,
    // mean the stream stopped in the middle of a record.
    return (m_input && BIO_ctrl_pending(m_input) > 0) || (m_connection && SSL_has_pending(m_connection.get()) == 1);
}

void TlsLayer::refuseLongLine()
{
    const QByteArray text = "Received line is too long.";
    m_socket.setMessage(text);
    // The error is reported before the disconnect, so the layer above hears why the connection
    // closes.
    m_upper.onError(platform::sockets::error::NoBufferSpace, text);
    disconnect(platform::sockets::error::NoBufferSpace);
}

int TlsLayer::send(const char* data, int length, int& sent)
{
    sent = 0;
    if (!m_tls)
        return m_socket.send(data, length, sent);
    // The last error is set as well, so callers that read it see NotConnected.
    if (m_state != State::Established) {
        m_socket.api().setLastError(platform::sockets::error::NotConnected);
        return m_socket.fail(platform::sockets::error::NotConnected);
    }
    // Pending bytes must leave first; while they cannot, nothing new is encrypted, so bytes never
    // leave out of order.
    if (!m_pendingOutput.isEmpty()) {
        const int flushed = flushPending();
        if (flushed != code::Ok)
            return flushed;
    }
    // At most one record is encrypted per call; when portion is less than length, the answer is
    // WouldBlock with sent = portion, and the caller sends the rest later.
    const int portion = std::min(length, kMaxRecord);
    ERR_clear_error();
    if (portion > 0 && SSL_write(m_connection.get(), data, portion) != portion)
        return m_socket.fail(code::EncryptFailed, "error encrypting data " + hex(ERR_peek_last_error()) + '.');
    sent = portion;
    const int flushed = flushPending();
    if (flushed != code::Ok && flushed != platform::sockets::error::WouldBlock)
        return flushed;
    return portion < length ? platform::sockets::error::WouldBlock : code::Ok;
}

int TlsLayer::disconnect(int code)
{
    if (!m_tls)
        return m_socket.disconnect(code);
    // Before the session is established there is no TLS close to send; a handshake ended for a
    // failure is reported as the result of the connect.
    if (m_state != State::Established) {
        const bool handshaking = m_state == State::Handshaking;
        endSession();
        if (handshaking && code != code::Ok)
            m_upper.onConnected(code);
        return m_socket.disconnect(code);
    }
    // A clean close needs the pending bytes out first; if they cannot leave, the close is refused
    // with WouldBlock and a message.
    if (code == code::Ok && !m_pendingOutput.isEmpty() && flushPending() == platform::sockets::error::WouldBlock)
        return m_socket.fail(platform::sockets::error::WouldBlock,
                             "Operation would block. (To force disconnection, set Linger false).");
    if (code == code::Ok) {
        // Tells the server the session ends here.
        SSL_shutdown(m_connection.get());
        const QByteArray closing = takeOutput();
        int sent = 0;
        if (!closing.isEmpty())
            m_socket.send(closing.constData(), int(closing.size()), sent);
    }
    endSession();
    return m_socket.disconnect(code);
}

void TlsLayer::endSession()
{
    m_state = State::None;
    // Resetting the connection frees both BIOs it owns, so their pointers are only cleared here.
    // m_plain is kept, so onDisconnected can still hand up its rest.
    m_connection.reset();
    m_input = m_output = nullptr;
    m_policy.reset();
    m_context.reset();
    m_pendingOutput.clear();
}

void TlsLayer::failHandshake(int code, const QByteArray& text)
{
    m_events.error(code, text);
    // The message is set before the disconnect, and fail(code) keeps a message that is already
    // set.
    m_socket.setMessage(text);
    disconnect(code);
}

void TlsLayer::onDisconnected(int code)
{
    if (!m_tls) {
        m_upper.onDisconnected(code);
        return;
    }
    // A close during the handshake is reported both as the connect's failure and then as the
    // disconnect.
    if (m_state == State::Handshaking) {
        const QByteArray text = "Server disconnected before handshake completion [" + hex(m_lastStatus) + "].";
        endSession();
        m_events.error(code::HandshakeFailed, text);
        m_socket.setMessage(text);
        m_upper.onConnected(code::HandshakeFailed);
    } else if (m_state == State::Established) {
        // A close without close_notify ends a reply only at the end of a record: in the
        // middle of one the connection was broken or cut.
        const bool cut = recordUnfinished();
        deliverPlainText();
        endSession();
        if (!m_plain.isEmpty())
            m_upper.onDataIn(m_plain.takeRest(), false);
        // Only a close that would otherwise count as clean becomes Truncated; an error code stays
        // as it is.
        if (cut && code == code::Ok) {
            code = code::Truncated;
            m_socket.setMessage("The connection closed in the middle of a TLS record.");
        }
    }
    // Cleared so the next session starts with an empty plain-text buffer.
    m_plain.clear();
    m_upper.onDisconnected(code);
}

void TlsLayer::onError(int code, const QByteArray& text) { m_upper.onError(code, text); }

void TlsLayer::onReadyToSend()
{
    if (!m_tls) {
        m_upper.onReadyToSend();
        return;
    }
    flushPending();
    // The layer above hears it is ready only when the session is established and nothing is
    // pending, so new data never leaves ahead of bytes still queued.
    if (m_state == State::Established && m_pendingOutput.isEmpty())
        m_upper.onReadyToSend();
}

int TlsLayer::clientCertificateRequested(SSL* connection, X509** certificate, EVP_PKEY** key)
{
    auto* layer = static_cast<TlsLayer*>(SSL_get_ex_data(connection, layerIndex()));
    // Answering 0 sends no client certificate; the handshake goes on without one.
    if (!layer)
        return 0;
    layer->status("Client certificate requested from server.");
    const auto& chosen = layer->m_clientCertificate;
    if (!chosen || !chosen->key())
        return 0;
    // Both references are raised because OpenSSL takes ownership of what the callback returns.
    X509_up_ref(chosen->x509());
    EVP_PKEY_up_ref(chosen->key());
    *certificate = chosen->x509();
    *key = chosen->key();
    return 1;
}

void TlsLayer::selectCertificate(qint32 handle)
{
    // The handle held before is released whether or not the new handle is found.
    if (m_certificateHandle != 0)
        certificateHandles::release(m_certificateHandle);
    m_certificateHandle = 0;
    m_clientCertificate = certificateHandles::find(handle);
    if (!m_clientCertificate) {
        m_certificateSubject.clear();
        return;
    }
    // The control holds its own handle of the certificate, as a duplicated context.
    m_certificateHandle = certificateHandles::add(m_clientCertificate);
    m_certificateSubject = m_clientCertificate->subject();
}

int TlsLayer::setCertificateStore(const QByteArray& store)
{
    m_certificateStore = store;
    return findCertificate();
}

int TlsLayer::setCertificateSubject(const QByteArray& subject)
{
    m_certificateSubject = subject;
    return findCertificate();
}

int TlsLayer::findCertificate()
{
    // Until both the store and the subject are set, there is nothing to look up.
    if (m_certificateStore.isEmpty() || m_certificateSubject.isEmpty())
        return code::Ok;
    const auto store = CertificateStore::open(platform::encoding::fromAnsi(m_certificateStore));
    if (!store)
        return m_socket.fail(code::CertificateStore, "The certificate store could not be opened.");
    const auto found = store->findBySubject(m_certificateSubject);
    // A certificate that is not found is not a failure: a message is set, the subject is cleared
    // and the answer is Ok.
    if (!found) {
        m_socket.setMessage("The certificate could not be found.");
        m_certificateSubject.clear();
        return code::Ok;
    }
    const qint32 handle = certificateHandles::add(found);
    selectCertificate(handle);
    // The temporary handle is released once selectCertificate has taken its own.
    certificateHandles::release(handle);
    return code::Ok;
}

QByteArray TlsLayer::negotiatedParameters() const
{
    const SSL* connection = m_connection.get();
    const SSL_CIPHER* cipher = SSL_get_current_cipher(connection);
    if (!cipher)
        return "Connection info not available.";
    QByteArray text = "Negotiated SSL parameters: ";
    text += "Protocol: " + protocolName(SSL_version(connection)) + ' ';
    text += "Cipher: " + cipherName(cipher) + ' ';
    text += "Cipher strength: " + QByteArray::number(SSL_CIPHER_get_bits(cipher, nullptr)) + ' ';
    const EVP_MD* digest = SSL_CIPHER_get_handshake_digest(cipher);
    const int digestType = digest ? EVP_MD_get_type(digest) : NID_undef;
    if (digestType == NID_md5)
        text += "Hash: MD5 ";
    else if (digestType == NID_sha1)
        text += "Hash: SHA ";
    else if (digestType == NID_sha256)
        text += "Hash: SHA256 ";
    else if (digestType == NID_sha384)
        text += "Hash: SHA384 ";
    else
        text += "Cipher: " + hex(unsigned(digestType)) + ' ';
    // Hash strength is the digest size in bits: SHA256's 32 bytes give 256.
    text += "Hash strength: " + QByteArray::number(digest ? EVP_MD_get_size(digest) * 8 : 0) + ' ';
    EVP_PKEY* exchangeKey = nullptr;
    // The temporary key comes back with its own reference, which EVP_PKEY_free below gives back.
    SSL_get_peer_tmp_key(const_cast<SSL*>(connection), &exchangeKey);
    const int exchange = SSL_CIPHER_get_kx_nid(cipher);
    if (exchange == NID_kx_rsa)
        text += "Key exchange: RSA ";
    else if (exchange == NID_kx_dhe || (exchangeKey && EVP_PKEY_get_base_id(exchangeKey) == EVP_PKEY_DH))
        text += "Key exchange: DH Ephemeral ";
    else if (exchange == NID_kx_ecdhe || exchange == NID_kx_any)
        text += "Key exchange: ECDH Ephemeral ";
    else
        text += "Cipher: " + hex(unsigned(exchange)) + ' ';
    text += "Key exchange strength: " + QByteArray::number(exchangeKey ? EVP_PKEY_get_bits(exchangeKey) : 0) + ' ';
    EVP_PKEY_free(exchangeKey);
    return text;
}

} // namespace kelvane::plexant
