// The TLS session of the last connection to each server, kept for the run so that the next check
// can resume it (RFC 8446 section 2.2, RFC 5077): the server then sends no certificate chain and
// the handshake is one round trip shorter. A session is filed under the host name exactly as the
// connection named and verified it, and the port, and is offered to that name and port only.
// Every full handshake is verified as strictly as ever; a resumed one is one the server made with
// us after such a verification. Thread-safe: check workers share the one cache.
#pragma once

#include <QString>

#include <openssl/ssl.h>

#include <map>
#include <mutex>

class TlsSessionCache {
public:
    TlsSessionCache() = default;
    ~TlsSessionCache();
    TlsSessionCache(const TlsSessionCache&) = delete;
    TlsSessionCache& operator=(const TlsSessionCache&) = delete;

    // The cache of the program's checks.
    static TlsSessionCache& shared();

    // The session to offer to this host name and port, with a reference the caller frees; null when
    // there is none that can still be resumed.
    SSL_SESSION* find(const QString& host, quint16 port);
    // Files a session made with this host name and port, taking over the caller's reference.
    void store(const QString& host, quint16 port, SSL_SESSION* session);
    void forget(const QString& host, quint16 port);
    void clear();

private:
    static QString key(const QString& host, quint16 port);

    std::mutex m_lock;
    std::map<QString, SSL_SESSION*> m_sessions;
};
