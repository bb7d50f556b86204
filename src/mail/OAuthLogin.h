// Signing in to IMAP with an OAuth 2.0 access token: AUTHENTICATE (RFC 3501 section 6.2.2) with
// OAUTHBEARER (RFC 7628) or Google's and Microsoft's XOAUTH2, whichever the server announces
// (OAUTHBEARER first, as the standard one), the initial response on the command line when the
// server takes SASL-IR (RFC 4959). A refused token brings an error continuation carrying a JSON
// status; the client must answer it before the server sends its tagged NO: XOAUTH2 with an empty
// line, OAUTHBEARER with the single byte ^A (RFC 7628 section 3.2.3).
#pragma once

#include "AccessTokenSource.h"
#include "ImapSession.h"

#include <QByteArrayList>
#include <QString>

#include <optional>

enum class OAuthMechanism { XOAuth2, OAuthBearer };

// The mechanism to use given the announced capabilities (in capitals); nothing when neither is offered.
std::optional<OAuthMechanism> chooseOAuthMechanism(const QByteArrayList& capabilities);

// The client's first message, before base64. `user` is "login@domain".
QByteArray oauthInitialResponse(OAuthMechanism m, const QByteArray& user, const QByteArray& token, const QString& host,
                                quint16 port);

// Runs AUTHENTICATE to its tagged reply, which is returned (OK, NO or BAD); untagged responses go to
// onUntagged (the capabilities a server announces on success). Throws ImapError on BYE or a broken link.
ImapSession::Reply authenticateOAuth(ImapSession& imap, OAuthMechanism m, bool saslIr, const QByteArray& initial,
                                     const ImapSession::Untagged& onUntagged);

// The whole sign-in of an account that signs in through the browser, for the check and the idle
// watcher alike: the mechanism chosen from `capabilities` (in capitals; read before anything is
// sent), a token from `tokens` fetched within tokenTimeoutMs, and AUTHENTICATE. A token the server
// refuses may have ended early (revoked, or the server's clock is ahead): it is forgotten and the
// sign-in tried once more with a fresh one. Returns the tagged OK (whose code may announce
// capabilities); untagged responses go to onUntagged. Throws ImapError: SignInAgain without a token
// source or when the server refuses the fresh token too; whatever the source throws when it has
// no token to give.
ImapSession::Reply signInWithToken(ImapSession& imap, const AListEm& em, const QByteArrayList& capabilities,
                                   AccessTokenSource* tokens, int tokenTimeoutMs,
                                   const ImapSession::Untagged& onUntagged);
