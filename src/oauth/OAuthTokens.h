// The access tokens of the accounts that sign in through the browser. Refresh tokens live in the
// secret store (named by the account's host and user) and nowhere else; access tokens only in this
// object's memory, each refreshed when it is within a minute of its end. Thread-safe: checks and
// idle watchers ask from their own threads, and two asking for one account share one refresh.
#pragma once

#include "AccessTokenSource.h"
#include "OAuthProviders.h"
#include "TokenEndpoint.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Clock;
class SecretStore;

class OAuthTokens : public AccessTokenSource {
public:
    static constexpr qint64 kRefreshBeforeEndMs = 60 * 1000;

    OAuthTokens(std::vector<OAuthProvider> providers, SecretStore& store, const Clock& clock);

    QByteArray accessToken(const AListEm& em, int timeoutMs) override;
    void forget(const AListEm& em) override;

    // The provider that covers the account, or null.
    const OAuthProvider* providerOf(const AListEm& em) const;
    const std::vector<OAuthProvider>& providers() const { return m_providers; }
    // Keeps a sign-in's tokens for the account. Throws std::runtime_error when the store fails.
    void keep(const AListEm& em, const TokenGrant& grant);
    // Removes the account's tokens (the account was deleted, or no longer signs in this way).
    void drop(const AListEm& em);

private:
    struct Entry {
        std::mutex refreshing; // one refresh at a time per account
        QByteArray access;
        qint64 expiresAtMs = 0;
    };
    std::shared_ptr<Entry> entry(const QString& key);

    const std::vector<OAuthProvider> m_providers;
    SecretStore& m_store;
    const Clock& m_clock;
    std::mutex m_mutex; // guards m_entries
    std::map<QString, std::shared_ptr<Entry>> m_entries;
};
