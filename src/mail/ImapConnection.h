// The connection of one check: TCP to the server, TLS at once (implicit TLS, as on port 993), then
// IMAP commands with tagged replies. OpenSSL is used directly: TLS 1.2 or later, server name
// indication, the certificate verified against the system trust store (SSL_CERT_FILE and
// SSL_CERT_DIR apply) and against the host name. There is no switch that turns verification off.
// Every wait has a time-out, and another thread can end the connection at any moment through
// ImapAbort, so a dead or silent server never holds a check for longer than the caller allows.
#pragma once

#include "ImapReader.h"
#include "ImapTransport.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

struct ImapError {
    QString message;
};

// A stop request that another thread can raise at any time; it wakes every wait of the connection.
class ImapAbort {
public:
    ImapAbort();
    ~ImapAbort();
    ImapAbort(const ImapAbort&) = delete;
    ImapAbort& operator=(const ImapAbort&) = delete;

    void abort();
    bool aborted() const { return m_aborted.load(); }
    int fd() const { return m_fd; } // readable once aborted
    // Sleeps up to ms; false when the abort came first.
    bool sleep(int ms) const;

private:
    std::atomic<bool> m_aborted{false};
    int m_fd = -1;
};

struct ImapTimeouts {
    int connectMs = 20000;
    int readMs = 60000; // longest silence while we wait for the server
};

class TlsConnection : public ImapTransport {
public:
    TlsConnection(const ImapAbort& abort, ImapTimeouts timeouts);
    ~TlsConnection();
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    // Connects and completes the TLS handshake; throws ImapError.
    void open(const QString& host, quint16 port);
    void write(const QByteArray& data) override;
    // Reads what is there (at least one byte), waiting up to the read time-out; throws on EOF.
    QByteArray read() override;
    void close();

    qint64 bytesReceived() const { return m_received; }
    qint64 bytesSent() const { return m_sent; }

private:
    void wait(bool forWrite, int timeoutMs, const char* what);
    [[noreturn]] void sslFailure(const QString& what, int sslError);

    const ImapAbort& m_abort;
    ImapTimeouts m_timeouts;
    int m_fd = -1;
    struct SslState;
    std::unique_ptr<SslState> m_ssl;
    QString m_host;
    qint64 m_received = 0;
    qint64 m_sent = 0;
};

// One argument of a command: raw protocol text, or a string value sent so the server cannot misread
// it (quoted, or as a synchronising literal when it holds CR, LF or 8-bit bytes).
struct ImapArg {
    QByteArray bytes;
    bool isString = false;
    static ImapArg raw(const QByteArray& b) { return {b, false}; }
    static ImapArg string(const QByteArray& b) { return {b, true}; }
};

class ImapSession {
public:
    struct Reply {
        QByteArray status; // OK (NO and BAD are thrown unless the caller asked for them)
        QByteArray code;
        QByteArray text;
    };
    using Untagged = std::function<void(ImapResponse&)>;

    ImapSession(ImapTransport& conn, ImapLimits limits = {}) : m_conn(conn), m_reader(limits) {}

    // The greeting: OK or PREAUTH (returned), BYE thrown.
    ImapResponse greeting();
    // Sends one command and reads up to its tagged reply, handing every untagged response to
    // onUntagged as it arrives. A NO or BAD reply throws unless acceptNo is set.
    Reply command(const std::vector<ImapArg>& args, const Untagged& onUntagged = {}, bool acceptNo = false);
    Reply command(const QByteArray& raw, const Untagged& onUntagged = {}, bool acceptNo = false) {
        return command(std::vector<ImapArg>{ImapArg::raw(raw)}, onUntagged, acceptNo);
    }

    int commandsSent() const { return m_tagNo; }

private:
    ImapResponse nextResponse();

    ImapTransport& m_conn;
    ImapReader m_reader;
    int m_tagNo = 0;
};
