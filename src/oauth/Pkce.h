// The proof key of an authorization code (RFC 7636) and the `state` of a sign-in (RFC 6749 section
// 10.12): both random, made fresh for every sign-in, from the system's secure random source.
#pragma once

#include <QByteArray>

struct Pkce {
    QByteArray verifier;  // 43 characters of base64url (32 random bytes), sent with the code
    QByteArray challenge; // base64url(SHA-256(verifier)), sent with the authorization request
    static constexpr const char* method = "S256";
};

Pkce makePkce();
// The S256 challenge of a verifier (RFC 7636 section 4.2).
QByteArray pkceChallenge(const QByteArray& verifier);
// 16 random bytes as base64url.
QByteArray randomState();
