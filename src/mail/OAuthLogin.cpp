// AUTHENTICATE with an access token; see OAuthLogin.h.
#include "OAuthLogin.h"

namespace {

// RFC 5801 section 4: in the GS2 header's authzid, "," and "=" are written "=2C" and "=3D".
QByteArray gs2Name(const QByteArray& user) {
    QByteArray out = user;
    out.replace("=", "=3D");
    out.replace(",", "=2C");
    return out;
}

} // namespace

std::optional<OAuthMechanism> chooseOAuthMechanism(const QByteArrayList& capabilities) {
    if (capabilities.contains("AUTH=OAUTHBEARER"))
        return OAuthMechanism::OAuthBearer;
    if (capabilities.contains("AUTH=XOAUTH2"))
        return OAuthMechanism::XOAuth2;
    return std::nullopt;
}

QByteArray oauthInitialResponse(OAuthMechanism m, const QByteArray& user, const QByteArray& token, const QString& host,
                                quint16 port) {
    if (m == OAuthMechanism::XOAuth2)
        return "user=" + user + "\x01" + "auth=Bearer " + token + "\x01\x01";
    return "n,a=" + gs2Name(user) + ",\x01" + "host=" + host.toUtf8() + "\x01" + "port=" + QByteArray::number(port) +
           "\x01" + "auth=Bearer " + token + "\x01\x01";
}

ImapSession::Reply authenticateOAuth(ImapSession& imap, OAuthMechanism m, bool saslIr, const QByteArray& initial,
                                     const ImapSession::Untagged& onUntagged) {
    const QByteArray name = m == OAuthMechanism::XOAuth2 ? "XOAUTH2" : "OAUTHBEARER";
    const QByteArray encoded = initial.toBase64();
    const QByteArray tag = imap.send("AUTHENTICATE " + name + (saslIr ? " " + encoded : QByteArray()));
    bool initialSent = saslIr;
    bool errorAnswered = false;
    for (;;) {
        ImapResponse r = imap.readResponse();
        if (r.tag == tag)
            return {r.status, r.code, r.text};
        if (r.tag == "+") {
            if (!initialSent) {
                imap.sendLine(encoded);
                initialSent = true;
            } else if (!errorAnswered) {
                // The error status (a JSON object in base64) says why; the tagged NO that follows
                // our answer says it too, so it is not kept.
                imap.sendLine(m == OAuthMechanism::XOAuth2 ? QByteArray() : QByteArray("AQ=="));
                errorAnswered = true;
            } else {
                imap.sendLine("*"); // RFC 3501 section 6.2.2: cancels the exchange
            }
            continue;
        }
        if (r.tag == "*" && r.status == "BYE")
            throw ImapError{QStringLiteral("the server closed the session: %1").arg(QString::fromUtf8(r.text))};
        if (r.tag != "*")
            throw ImapError{
                QStringLiteral("a reply to a command that was not sent (%1)").arg(QString::fromLatin1(r.tag.left(20)))};
        if (onUntagged)
            onUntagged(r);
    }
}

ImapSession::Reply signInWithToken(ImapSession& imap, const AListEm& em, const QByteArrayList& capabilities,
                                   AccessTokenSource* tokens, int tokenTimeoutMs,
                                   const ImapSession::Untagged& onUntagged) {
    if (!tokens)
        throw ImapError{QStringLiteral("the account signs in through the browser, which this program cannot do here"),
                        CheckFailureKind::SignInAgain};
    const std::optional<OAuthMechanism> mechanism = chooseOAuthMechanism(capabilities);
    if (!mechanism)
        throw ImapError{QStringLiteral("the server offers no sign-in with a token (XOAUTH2 or OAUTHBEARER)")};
    const QByteArray user = (em.Login + QLatin1Char('@') + em.Domain).toUtf8();
    const bool saslIr = capabilities.contains("SASL-IR");
    for (int attempt = 0;; ++attempt) {
        const QByteArray token = tokens->accessToken(em, tokenTimeoutMs);
        const QByteArray initial = oauthInitialResponse(*mechanism, user, token, em.HostIMAP, quint16(em.PortIMAP));
        const ImapSession::Reply reply = authenticateOAuth(imap, *mechanism, saslIr, initial, onUntagged);
        if (reply.status == "OK")
            return reply;
        tokens->forget(em);
        if (reply.status != "NO" || attempt > 0)
            throw ImapError{QStringLiteral("the server refused the browser sign-in: %1 %2")
                                .arg(QString::fromLatin1(reply.status), QString::fromUtf8(reply.text)),
                            reply.status == "NO" ? CheckFailureKind::SignInAgain : CheckFailureKind::Other};
    }
}
