// The TLS sessions kept for resumption; see TlsSessionCache.h.
#include "TlsSessionCache.h"

#include <openssl/ssl.h>

// Keeps one TLS session per host name and port in a map guarded by a single mutex. An entry owns
// one OpenSSL reference: storing takes over the caller's, finding adds another for the caller to
// free, and replacing, forgetting or clearing gives up the map's own.
TlsSessionCache::~TlsSessionCache() {
    clear();
}

TlsSessionCache& TlsSessionCache::shared() {
    static TlsSessionCache cache;
    return cache;
}

QString TlsSessionCache::key(const QString& host, quint16 port) {
    return host + QLatin1Char(' ') + QString::number(port);
}

SSL_SESSION* TlsSessionCache::find(const QString& host, quint16 port) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_sessions.find(key(host, port));
    if (it == m_sessions.end())
        return nullptr;
    if (!SSL_SESSION_is_resumable(it->second)) {
        SSL_SESSION_free(it->second);
        m_sessions.erase(it);
        return nullptr;
    }
    // Taken while the lock is held, so a store() or forget() on another thread can't free the
    // session before the caller has its own reference.
    SSL_SESSION_up_ref(it->second);
    return it->second;
}

void TlsSessionCache::store(const QString& host, quint16 port, SSL_SESSION* session) {
    std::lock_guard<std::mutex> guard(m_lock);
    // operator[] makes a null slot for a new key, so only a replaced session is freed.
    SSL_SESSION*& slot = m_sessions[key(host, port)];
    if (slot)
        SSL_SESSION_free(slot);
    slot = session;
}

void TlsSessionCache::forget(const QString& host, quint16 port) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_sessions.find(key(host, port));
    if (it == m_sessions.end())
        return;
    SSL_SESSION_free(it->second);
    m_sessions.erase(it);
}

void TlsSessionCache::clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& [name, session] : m_sessions)
        SSL_SESSION_free(session);
    m_sessions.clear();
}
