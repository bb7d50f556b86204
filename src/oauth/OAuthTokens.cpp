// Access tokens in memory, refresh tokens in the secret store; see OAuthTokens.h.
#include "OAuthTokens.h"

#include "BrowserSignInMark.h"
#include "Clock.h"
#include "ImapTransport.h"
#include "OAuthError.h"
#include "SecretStore.h"

// Hands out access tokens per account, refreshing through the token endpoint when the held one is
// missing or near its end. m_mutex covers only the map lookup in entry(); the entry's own mutex
// stays held through the store lookup and the network request, so a slow refresh holds up callers
// for that account and no others. The store and the clock are kept by reference and must outlive
// this object.
OAuthTokens::OAuthTokens(std::vector<OAuthProvider> providers, SecretStore& store, const Clock& clock)
    : m_providers(std::move(providers)), m_store(store), m_clock(clock) {}

const OAuthProvider* OAuthTokens::providerOf(const AListEm& em) const {
    return providerFor(m_providers, em.Domain, em.HostIMAP);
}

// Makes the entry on first use and releases m_mutex before the caller locks the entry. Entries are
// never erased, so a key keeps the same mutex for the life of this object.
std::shared_ptr<OAuthTokens::Entry> OAuthTokens::entry(const QString& key) {
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Entry>& e = m_entries[key];
    if (!e)
        e = std::make_shared<Entry>();
    return e;
}

QByteArray OAuthTokens::accessToken(const AListEm& em, int timeoutMs) {
    const OAuthProvider* p = providerOf(em);
    if (!p)
        throw ImapError{QStringLiteral("this build offers no browser sign-in for %1").arg(em.HostIMAP),
                        CheckFailureKind::SignInAgain};
    const QString key = refreshTokenKey(em);
    std::shared_ptr<Entry> e = entry(key);
    std::lock_guard lock(e->refreshing);
    // Read after the lock is taken, because the wait may have lasted as long as another thread's
    // refresh.
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    // With 61000 ms left the held token is returned; with exactly 60000 it is refreshed. A caller
    // that waited out another's refresh normally returns here without a second request.
    if (!e->access.isEmpty() && e->expiresAtMs - now > kRefreshBeforeEndMs)
        return e->access;
    std::optional<QByteArray> refresh;
    try {
        refresh = m_store.lookup(key);
    } catch (const std::exception& x) {
        throw ImapError{
            QStringLiteral("the sign-in of this account cannot be read: %1").arg(QString::fromLocal8Bit(x.what())),
            CheckFailureKind::Other};
    }
    if (!refresh || refresh->isEmpty())
        throw ImapError{QStringLiteral("the account has no browser sign-in on this computer; sign in again"),
                        CheckFailureKind::SignInAgain};
    try {
        const TokenGrant g = refreshGrant(*p, *refresh, m_clock, timeoutMs);
        // Providers that rotate refresh tokens send a new one; the old one is then dead.
        if (!g.refreshToken.isEmpty() && g.refreshToken != *refresh)
            m_store.store(key, g.refreshToken);
        e->access = g.accessToken;
        e->expiresAtMs = g.expiresAtMs;
        return e->access;
    } catch (const OAuthError& x) {
        e->access.clear();
        // Only a refused grant asks the user to sign in again; other endpoint errors count as
        // unreachable, and the stored refresh token stays for the next try.
        if (x.refused)
            throw ImapError{
                QStringLiteral("%1 no longer accepts this sign-in (%2); sign in again").arg(p->name, x.message()),
                CheckFailureKind::SignInAgain};
        throw ImapError{x.message(), CheckFailureKind::Unreachable};
    } catch (const std::exception& x) {
        throw ImapError{QStringLiteral("the new sign-in could not be kept: %1").arg(QString::fromLocal8Bit(x.what())),
                        CheckFailureKind::Other};
    }
}

// The refresh token stays in the store, so the next accessToken() call has to refresh.
void OAuthTokens::forget(const AListEm& em) {
    std::shared_ptr<Entry> e = entry(refreshTokenKey(em));
    std::lock_guard lock(e->refreshing);
    e->access.clear();
    e->expiresAtMs = 0;
}

void OAuthTokens::keep(const AListEm& em, const TokenGrant& grant) {
    const QString key = refreshTokenKey(em);
    // Stored first: if this throws, the entry in memory is left as it was.
    m_store.store(key, grant.refreshToken);
    std::shared_ptr<Entry> e = entry(key);
    std::lock_guard lock(e->refreshing);
    e->access = grant.accessToken;
    e->expiresAtMs = grant.expiresAtMs;
}

void OAuthTokens::drop(const AListEm& em) {
    const QString key = refreshTokenKey(em);
    forget(em);
    m_store.remove(key);
}
