// The provider's token endpoint (RFC 6749 sections 4.1.3 and 6): the authorization code exchanged,
// with its PKCE verifier, for an access token and a refresh token; and a refresh token turned into a
// new access token. A grant the provider refuses (invalid_grant: revoked, expired, already used)
// throws OAuthError with `refused` set.
#pragma once

#include "OAuthProviders.h"

#include <QByteArray>

class Clock;

struct TokenGrant {
    QByteArray accessToken;
    QByteArray refreshToken; // empty when the provider kept the old one (a refresh)
    qint64 expiresAtMs = 0;  // milliseconds since the epoch, by the clock given
};

TokenGrant exchangeCode(const OAuthProvider& p, const QByteArray& code, const QByteArray& verifier,
                        const QByteArray& redirectUri, const Clock& clock, int timeoutMs);
TokenGrant refreshGrant(const OAuthProvider& p, const QByteArray& refreshToken, const Clock& clock, int timeoutMs);
