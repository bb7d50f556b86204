// The connection of one check: TCP to the server, TLS at once (implicit TLS, as on port 993).
// OpenSSL is used directly: TLS 1.2 or later, server name indication, the certificate verified
// against the system trust store (SSL_CERT_FILE and SSL_CERT_DIR apply) and against the host name.
// There is no switch that turns verification off. Every wait has a time-out, the whole connection
// has a deadline (a server that trickles a byte now and then never meets a wait's time-out), and
// another thread can end the connection at any moment through ImapAbort, so a dead, silent or slow
// server never holds a check for longer than the caller allows. The session of the last connection
// to a host name and port is kept in a TlsSessionCache and offered to the next one to that same
// name and port.
#pragma once

#include "ImapAbort.h"
#include "ImapTransport.h"

#include <QString>

#include <memory>

// The longest a whole check may take, from connecting to the last byte: minutes more than a real
// mailbox needs over a slow link.
inline constexpr int kCheckDeadlineMs = 5 * 60 * 1000;

class TlsSessionCache;
struct ssl_st;
struct ssl_session_st;

struct ImapTimeouts {
    int connectMs = 20000;
    int readMs = 60000;             // longest silence while we wait for the server
    int checkMs = kCheckDeadlineMs; // from open() on, whatever the server does; 0: no deadline
};

class TlsConnection : public ImapTransport {
public:
    // `sessions` keeps sessions for resumption; the program's shared cache when null.
    TlsConnection(const ImapAbort& abort, ImapTimeouts timeouts, TlsSessionCache* sessions = nullptr);
    ~TlsConnection() override;
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    // Connects and completes the TLS handshake; throws ImapError.
    void open(const QString& host, quint16 port);
    void write(const QByteArray& data) override;
    // Reads what is there (at least one byte), waiting up to the read time-out; throws on EOF.
    QByteArray read() override;
    bool waitReadable(int timeoutMs) override;
    // TCP keep-alive probes after idleSec of silence, so a link that died without a word (a NAT that
    // forgot it) is found by the kernel too, not only by the session's own probes.
    void keepAlive(int idleSec, int intervalSec, int probes);
    void close();

    qint64 bytesReceived() const { return m_received; }
    qint64 bytesSent() const { return m_sent; }
    // The handshake took up a session of an earlier connection instead of a full one.
    bool resumed() const { return m_resumed; }

private:
    void connectSocket(const QString& host, quint16 port);
    void setUpTls(const QByteArray& host);
    void handshake(const QString& host);
    void wait(bool forWrite, int timeoutMs, const char* what);
    void checkDeadline() const;
    [[noreturn]] void sslFailure(const QString& what, int sslError);
    static int onNewSession(ssl_st* ssl, ssl_session_st* session);

    const ImapAbort& m_abort;
    ImapTimeouts m_timeouts;
    int m_fd = -1;
    qint64 m_deadline = 0; // monotonic ms when the check's time is up; 0 before open()
    struct SslState;
    std::unique_ptr<SslState> m_ssl;
    QString m_host;
    quint16 m_port = 0;
    TlsSessionCache* m_sessions;
    bool m_resumed = false;
    qint64 m_received = 0;
    qint64 m_sent = 0;
};
