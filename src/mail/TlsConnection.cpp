// The TLS connection of a check; see TlsConnection.h.
#include "TlsConnection.h"

#include "TlsSessionCache.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Milliseconds on a clock that setting the system time does not move, so time-outs stay true. The
// origin is arbitrary: only differences and comparisons mean anything. 12 s and 345678901 ns give
// 12345.
qint64 monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Empties this thread's OpenSSL error queue into one line, oldest error first, joined with "; ". A
// second call straight after it returns an empty string, so the text must be kept by whoever needs
// it.
QString opensslErrors() {
    QString out;
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        const char* reason = ERR_reason_error_string(e);
        if (!out.isEmpty())
            out += QStringLiteral("; ");
        // Some codes have no reason text; the formatted code in buf stands in for it.
        out += QString::fromUtf8(reason ? reason : buf);
    }
    return out;
}

// Writing to a socket the peer has closed raises SIGPIPE, which would end the whole program. OpenSSL
// writes with write(), so SIGPIPE is blocked in this thread for the write and a pending one is
// swallowed before the old mask comes back.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigpending(&m_pending);
        // A SIGPIPE already pending before the write belongs to someone else, so the destructor
        // must leave it pending.
        m_wasPending = sigismember(&m_pending, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    }
    ~SigpipeGuard() {
        if (!m_wasPending) {
            sigset_t pipe, now;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            sigpending(&now);
            if (sigismember(&now, SIGPIPE)) {
                timespec zero{0, 0};
                // The zero time-out makes this take the pending signal and return at once. It has
                // to happen before the old mask returns, or the signal would be delivered at that
                // moment.
                sigtimedwait(&pipe, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_old{};
    sigset_t m_pending{};
    bool m_wasPending = false;
};

} // namespace

struct TlsConnection::SslState {
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    // Each pointer is tested because setting up may throw after the context is made and before the
    // SSL object is.
    ~SslState() {
        if (ssl)
            SSL_free(ssl);
        if (ctx)
            SSL_CTX_free(ctx);
    }
};

// Connects nothing yet; that is open's work. Without a cache of its own, the connection shares the
// common one, which is how a later connection can resume an earlier one's session.
TlsConnection::TlsConnection(const ImapAbort& abort, ImapTimeouts timeouts, TlsSessionCache* sessions)
    : m_abort(abort), m_timeouts(timeouts), m_sessions(sessions ? sessions : &TlsSessionCache::shared()) {}

TlsConnection::~TlsConnection() {
    close();
}

// May be called at any time and more than once: open calls it first to drop an earlier connection,
// the destructor last. A connection whose handshake never finished gets no shutdown message.
void TlsConnection::close() {
    // A connection freed without close_notify counts as broken, and OpenSSL would no longer let its
    // session be resumed. One try, without waiting: the server may be gone already.
    if (m_ssl && m_ssl->ssl && m_fd >= 0 && SSL_is_init_finished(m_ssl->ssl)) {
        SigpipeGuard noSigpipe;
        ERR_clear_error();
        SSL_shutdown(m_ssl->ssl);
        ERR_clear_error();
    }
    // SSL_set_fd leaves the descriptor with us, so freeing the SSL object does not close it; the
    // socket is closed separately, after the object that uses it is gone.
    m_ssl.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TlsConnection::checkDeadline() const {
    // An m_deadline of 0 means the check as a whole has no time limit. Dividing by 1000.0 keeps
    // fractions in the message: 1500 ms reads as 1.5 s.
    if (m_deadline > 0 && monotonicMs() >= m_deadline)
        throw ImapError{
            QStringLiteral("the check took longer than %1 s and was ended").arg(m_timeouts.checkMs / 1000.0)};
}

// Blocks until the socket is ready, and throws on a stop, a time-out or a failed poll. Returning
// promises only that the SSL or connect step is worth trying again, since an error or a hang-up on
// the socket also ends the wait.
void TlsConnection::wait(bool forWrite, int timeoutMs, const char* what) {
    pollfd p[2] = {{m_fd, short(forWrite ? POLLOUT : POLLIN), 0}, {m_abort.fd(), POLLIN, 0}};
    const qint64 waitEnd = monotonicMs() + timeoutMs;
    // The nearer of the two limits ends the wait and picks the message. With 10 s left for the
    // check and a 30 s time-out, the wait ends after 10 s and checkDeadline reports it, not the
    // "did not answer" error.
    const bool checkEndsFirst = m_deadline > 0 && m_deadline < waitEnd;
    const qint64 deadline = checkEndsFirst ? m_deadline : waitEnd;
    for (;;) {
        if (m_abort.aborted())
            throw ImapError{QStringLiteral("the check was stopped"), CheckFailureKind::Stopped};
        // Worked out anew on each round, so a poll interrupted by a signal goes on with the time
        // that remains instead of starting over.
        const qint64 left = deadline - monotonicMs();
        if (left <= 0 && checkEndsFirst)
            checkDeadline();
        if (left <= 0)
            throw ImapError{QStringLiteral("the server did not answer within %1 s (%2)")
                                .arg(timeoutMs / 1000.0)
                                .arg(QString::fromLatin1(what)),
                            CheckFailureKind::Unreachable};
        const int r = ::poll(p, 2, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw ImapError{QStringLiteral("poll failed: %1").arg(QString::fromLocal8Bit(strerror(errno)))};
        // Looked at before the socket, so a stop wins when both are ready.
        if (p[1].revents)
            throw ImapError{QStringLiteral("the check was stopped"), CheckFailureKind::Stopped};
        if (p[0].revents)
            return;
    }
}

void TlsConnection::open(const QString& host, quint16 port) {
    close();
    // Host and port are kept before any TLS work because setUpTls looks up the stored session by
    // them and onNewSession files new ones under them.
    m_host = host;
    m_port = port;
    m_resumed = false;
    if (host.isEmpty())
        throw ImapError{QStringLiteral("no IMAP server is set for the account")};
    if (port == 0)
        throw ImapError{QStringLiteral("no IMAP port is set for the account")};
    // The time for the whole check starts here, before the name lookup, and later reads and writes
    // are measured against the same moment. It is not renewed by traffic.
    m_deadline = m_timeouts.checkMs > 0 ? monotonicMs() + m_timeouts.checkMs : 0;
    connectSocket(host, port);
    setUpTls(host.toUtf8());
    try {
        handshake(host);
    } catch (const ImapError&) {
        // A stored session may itself be why the handshake failed, so it is dropped and the next
        // try makes a full handshake. This happens on any failure here, a stop or a time-out
        // included.
        m_sessions->forget(host, port);
        throw;
    }
    m_resumed = SSL_session_reused(m_ssl->ssl) == 1;
}

// A session the server gave us, at the end of a TLS 1.2 handshake or in a TLS 1.3 ticket that comes
// after it, is filed for the next connection to the same host name and port.
int TlsConnection::onNewSession(SSL* ssl, SSL_SESSION* session) {
    // OpenSSL calls this from inside the handshake or a later read, with no object of ours in the
    // arguments; setUpTls left the pointer in the app data. Returning 0 leaves the session's
    // reference with OpenSSL. Sessions from a peer that failed verification are not filed.
    auto* self = static_cast<TlsConnection*>(SSL_get_app_data(ssl));
    if (!self || SSL_get_verify_result(ssl) != X509_V_OK)
        return 0;
    self->m_sessions->store(self->m_host, self->m_port, session);
    return 1; // the cache holds the reference now
}

// Tries each address of the host in turn within one connect time-out; the socket is non-blocking
// from the start, so an abort or the time-out ends a connect that hangs.
void TlsConnection::connectSocket(const QString& host, quint16 port) {
    const QByteArray hostUtf8 = host.toUtf8();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int gai = getaddrinfo(hostUtf8.constData(), QByteArray::number(port).constData(), &hints, &list);
    if (gai != 0)
        throw ImapError{
            QStringLiteral("cannot find the server %1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(gai))),
            CheckFailureKind::Unreachable};
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(list, freeaddrinfo);

    QString lastError;
    // One limit for all addresses together: with 10 s allowed and 7 s spent on the first, the
    // second gets 3 s. Once it is used up, each address still left gets a wait of 1 ms.
    const qint64 deadline = monotonicMs() + m_timeouts.connectMs;
    for (addrinfo* a = list; a && m_fd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = QString::fromLocal8Bit(strerror(errno));
            continue;
        }
        // Set before the connection is made because wait polls m_fd. Every failed try must
        // therefore put it back to -1, which is also what lets the loop go on to the next address.
        m_fd = fd;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        if (errno != EINPROGRESS) {
            lastError = QString::fromLocal8Bit(strerror(errno));
            ::close(fd);
            m_fd = -1;
            continue;
        }
        try {
            wait(true, int(qMax<qint64>(1, deadline - monotonicMs())), "connecting");
        } catch (const ImapError& e) {
            ::close(fd);
            m_fd = -1;
            // A stop ends the whole connect; a time-out only costs this address, and its message
            // is kept in case no other address works.
            if (m_abort.aborted())
                throw;
            lastError = e.message;
            continue;
        }
        // Writable means the connect has ended, not that it worked; SO_ERROR tells which.
        int soError = 0;
        socklen_t len = sizeof soError;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) {
            lastError = QString::fromLocal8Bit(strerror(soError));
            ::close(fd);
            m_fd = -1;
        }
    }
    if (m_fd < 0)
        throw ImapError{QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(lastError),
                        CheckFailureKind::Unreachable};
    const int one = 1;
    // Sends small commands at once instead of holding them back until earlier data is
    // acknowledged.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// TLS 1.2 or later, the system's trust store, and the peer checked against the host name or the
// address the user typed.
void TlsConnection::setUpTls(const QByteArray& host) {
    m_ssl = std::make_unique<SslState>();
    ERR_clear_error();
    m_ssl->ctx = SSL_CTX_new(TLS_client_method());
    if (!m_ssl->ctx)
        throw ImapError{QStringLiteral("cannot set up TLS: %1").arg(opensslErrors())};
    SSL_CTX_set_min_proto_version(m_ssl->ctx, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(m_ssl->ctx);
    SSL_CTX_set_verify(m_ssl->ctx, SSL_VERIFY_PEER, nullptr);
    // The context lives for this one connection, so a session kept inside it would be lost. The
    // client mode is still needed: it makes OpenSSL call onNewSession.
    SSL_CTX_set_session_cache_mode(m_ssl->ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(m_ssl->ctx, &TlsConnection::onNewSession);
    SSL* ssl = m_ssl->ssl = SSL_new(m_ssl->ctx);
    if (!ssl)
        throw ImapError{QStringLiteral("cannot set up TLS: %1").arg(opensslErrors())};
    SSL_set_app_data(ssl, this);
    if (SSL_SESSION* earlier = m_sessions->find(m_host, m_port)) {
        // SSL_set_session takes a reference of its own, so the one find gave us is released right
        // after. The session must be set before the handshake starts.
        SSL_set_session(ssl, earlier);
        SSL_SESSION_free(earlier);
    }
    SSL_set_fd(ssl, m_fd);
    // With partial writes SSL_write may return after one TLS record, so write has to loop over the
    // rest.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    in6_addr ip6;
    in_addr ip4;
    const bool isIp =
        inet_pton(AF_INET, host.constData(), &ip4) == 1 || inet_pton(AF_INET6, host.constData(), &ip6) == 1;
    if (isIp) {
        // A typed address is matched against the addresses in the certificate, not its host names,
        // and no server name is sent.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.constData());
    } else {
        // RFC 6066 section 3: the name goes without a trailing dot, and never as an address.
        QByteArray sni = host;
        if (sni.endsWith('.'))
            sni.chop(1);
        SSL_set_tlsext_host_name(ssl, sni.constData());
        // Only subjectAltName names the host: a common name alone is not trusted, as in browsers.
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
        SSL_set1_host(ssl, sni.constData());
    }
}

void TlsConnection::handshake(const QString& host) {
    SSL* ssl = m_ssl->ssl;
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so an error left there by an
        // earlier call would be taken for this one's. The same clearing comes before each read and
        // write.
        ERR_clear_error();
        const int r = SSL_connect(ssl);
        if (r == 1)
            break;
        const int err = SSL_get_error(ssl, r);
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
            wait(err == SSL_ERROR_WANT_WRITE, m_timeouts.readMs, "TLS handshake");
            continue;
        }
        // Asked first, because a refused certificate otherwise shows up as a general handshake
        // error and would lose its own failure kind.
        const long verify = SSL_get_verify_result(ssl);
        if (verify != X509_V_OK)
            throw ImapError{QStringLiteral("the certificate of %1 was refused: %2")
                                .arg(host, QString::fromUtf8(X509_verify_cert_error_string(verify))),
                            CheckFailureKind::Certificate};
        // Only peeks, so the error is still queued for opensslErrors to put in the message.
        const unsigned long first = ERR_peek_error();
        if (ERR_GET_LIB(first) == ERR_LIB_SSL && (ERR_GET_REASON(first) == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION ||
                                                  ERR_GET_REASON(first) == SSL_R_UNSUPPORTED_PROTOCOL))
            throw ImapError{QStringLiteral("%1 does not offer TLS 1.2 or later (%2)").arg(host, opensslErrors())};
        sslFailure(QStringLiteral("TLS handshake with %1 failed").arg(host), err);
    }
}

// Always throws; the loops in handshake, write and read count on it not returning. The queue's
// text comes first, and the SSL error code and errno are used only when the queue is empty.
void TlsConnection::sslFailure(const QString& what, int sslError) {
    QString detail = opensslErrors();
    if (detail.isEmpty()) {
        if (sslError == SSL_ERROR_ZERO_RETURN || (sslError == SSL_ERROR_SYSCALL && errno == 0))
            detail = QStringLiteral("the server closed the connection");
        else if (sslError == SSL_ERROR_SYSCALL)
            detail = QString::fromLocal8Bit(strerror(errno));
        else
            detail = QStringLiteral("TLS error %1").arg(sslError);
    }
    throw ImapError{what + QStringLiteral(": ") + detail};
}

void TlsConnection::write(const QByteArray& data) {
    if (!m_ssl || !m_ssl->ssl)
        throw ImapError{QStringLiteral("not connected")};
    // Covers the whole loop, waits included, and restores the signal mask when a throw leaves it
    // as well.
    SigpipeGuard noSigpipe;
    qsizetype done = 0;
    while (done < data.size()) {
        if (m_abort.aborted())
            throw ImapError{QStringLiteral("the check was stopped"), CheckFailureKind::Stopped};
        checkDeadline();
        ERR_clear_error();
        // SSL_write takes an int length, hence the cap of 1048576 bytes a call. If 16384 of 40000
        // bytes go out, the next call offers the remaining 23616.
        const int r = SSL_write(m_ssl->ssl, data.constData() + done, int(qMin<qsizetype>(data.size() - done, 1 << 20)));
        if (r > 0) {
            done += r;
            continue;
        }
        const int err = SSL_get_error(m_ssl->ssl, r);
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
            // The direction comes from OpenSSL, not from ours: a write may first have to read, and
            // a read may have to write.
            wait(err == SSL_ERROR_WANT_WRITE, m_timeouts.readMs, "sending");
            continue;
        }
        sslFailure(QStringLiteral("sending to the server failed"), err);
    }
    m_sent += data.size();
}

// Returns what one SSL_read gives, at most 65536 bytes and never empty. Pieces need not match
// lines or replies, so the caller has to join them. A connection closed by the server is a throw,
// not an empty result.
QByteArray TlsConnection::read() {
    if (!m_ssl || !m_ssl->ssl)
        throw ImapError{QStringLiteral("not connected")};
    char buf[65536];
    for (;;) {
        if (m_abort.aborted())
            throw ImapError{QStringLiteral("the check was stopped"), CheckFailureKind::Stopped};
        checkDeadline();
        ERR_clear_error();
        const int r = SSL_read(m_ssl->ssl, buf, sizeof buf);
        if (r > 0) {
            m_received += r;
            return QByteArray(buf, r);
        }
        const int err = SSL_get_error(m_ssl->ssl, r);
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
            wait(err == SSL_ERROR_WANT_WRITE, m_timeouts.readMs, "waiting for a reply");
            continue;
        }
        sslFailure(QStringLiteral("reading from the server failed"), err);
    }
}

// False means only that the time passed quietly. True means a read is worth trying, yet that read
// may still wait, as the bytes that came may be part of a record or carry no data for us.
bool TlsConnection::waitReadable(int timeoutMs) {
    if (!m_ssl || !m_ssl->ssl)
        throw ImapError{QStringLiteral("not connected")};
    // Bytes OpenSSL has already decrypted never make the socket readable again.
    if (SSL_pending(m_ssl->ssl) > 0)
        return true;
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_abort.fd(), POLLIN, 0}};
    const qint64 end = monotonicMs() + timeoutMs;
    for (;;) {
        if (m_abort.aborted())
            throw ImapError{QStringLiteral("the check was stopped")};
        checkDeadline();
        const qint64 left = end - monotonicMs();
        if (left <= 0)
            return false;
        const int r = ::poll(p, 2, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw ImapError{QStringLiteral("poll failed: %1").arg(QString::fromLocal8Bit(strerror(errno)))};
        if (p[1].revents)
            throw ImapError{QStringLiteral("the check was stopped")};
        if (p[0].revents)
            return true; // a hang-up or an error shows up as the read that follows fails
    }
}

// Does nothing without a socket, so it belongs after open, and again after each new open. With 60,
// 10 and 3, a peer that vanished is noticed after about 60 + 3 * 10 = 90 s of silence; the socket
// then reports an error, which ends a wait.
void TlsConnection::keepAlive(int idleSec, int intervalSec, int probes) {
    if (m_fd < 0)
        return;
    const int one = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSec, sizeof idleSec);
    setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSec, sizeof intervalSec);
    setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}
