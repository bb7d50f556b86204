// Where a check of an account that signs in through the browser gets its access token. The check
// runs on its worker thread, so implementations are thread-safe; a token near its end is
// refreshed within the time the check allows. Tokens are secrets: never logged, never in a message.
#pragma once

#include "State.h"

#include <QByteArray>

class AccessTokenSource {
public:
    virtual ~AccessTokenSource() = default;
    // An access token for the account's user on its host, valid for at least a minute more. Throws
    // ImapError: CheckFailureKind::SignInAgain when the provider refused the refresh token (revoked,
    // expired) or there is none, another kind when the token server could not be reached.
    virtual QByteArray accessToken(const AListEm& em, int timeoutMs) = 0;
    // Forgets the access token in memory (the server refused it), so the next one is fresh.
    virtual void forget(const AListEm& em) = 0;
};
