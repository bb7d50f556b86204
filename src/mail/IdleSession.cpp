// The IMAP exchange of an INBOX watcher; see IdleSession.h.
#include "IdleSession.h"

#include "BrowserSignInMark.h"
#include "ImapCapabilities.h"
#include "ImapCommands.h"
#include "OAuthLogin.h"

// Takes one IMAP connection from the greeting into IDLE and out again. The order is open,
// beginIdle, any number of waits, endIdle, and then beginIdle again or logout. The tag stored by
// beginIdle marks the IDLE in progress: endIdle recognises its answer by it, and a tagged reply
// clears it. Failures are thrown as ImapError, and news read outside wait is counted until
// takeNews collects it.
void IdleSession::open(const AListEm& em, AccessTokenSource* tokens, int tokenTimeoutMs) {
    const ImapResponse hello = m_imap.greeting();
    readCapabilities(hello);
    // PREAUTH means the connection is already authenticated, so no sign-in is sent.
    if (hello.status != "PREAUTH") {
        if (m_capabilities.isEmpty())
            m_imap.command("CAPABILITY", [&](ImapResponse& r) { readCapabilities(r); });
        if (signsInThroughBrowser(em)) {
            const ImapSession::Reply reply = signInWithToken(m_imap, em, m_capabilities, tokens, tokenTimeoutMs,
                                                             [&](ImapResponse& r) { readCapabilities(r); });
            // The tagged reply comes back as a Reply, so its code is wrapped in an ImapResponse
            // for readCapabilities to look at as well.
            ImapResponse tagged;
            tagged.code = reply.code;
            readCapabilities(tagged);
        } else {
            login(em);
        }
    }
    // A list announced before the sign-in may lack IDLE, so it is asked for once more. Its absence
    // is no error here: the caller checks offersIdle.
    if (!offersIdle())
        m_imap.command("CAPABILITY", [&](ImapResponse& r) { readCapabilities(r); });
    m_imap.command("EXAMINE INBOX");
}

void IdleSession::login(const AListEm& em) {
    // Checked before the command is built, so the password is not sent to a server that has
    // announced it refuses LOGIN.
    if (m_capabilities.contains("LOGINDISABLED"))
        throw ImapError{QStringLiteral("the server does not allow LOGIN on this connection")};
    try {
        // Servers announce what a logged-in user gets in the reply to LOGIN (RFC 3501 section
        // 7.1); IDLE may appear only there.
        const ImapSession::Reply reply =
            m_imap.command(loginCommand(em.Login, em.Domain, em.Parol), [&](ImapResponse& r) { readCapabilities(r); });
        ImapResponse tagged;
        tagged.code = reply.code;
        readCapabilities(tagged);
    } catch (const ImapError& e) {
        // The kind is passed on unchanged, so the caller can still tell what sort of failure it
        // was.
        throw ImapError{QStringLiteral("login refused: %1").arg(e.message), e.kind};
    }
}

void IdleSession::readCapabilities(const ImapResponse& r) {
    // A new announcement replaces the whole list; a response without one leaves the old list
    // standing.
    if (std::optional<QByteArrayList> words = announcedCapabilities(r)) {
        m_capabilities = std::move(*words);
    }
}

// "* 12 EXISTS", "* 3 RECENT", "* 7 FETCH (FLAGS ...)": a letter came, or one changed elsewhere.
bool IdleSession::isNews(const ImapResponse& r) {
    return r.tag == "*" && r.tokens.size() >= 2 &&
           (r.tokens[1].isAtom("EXISTS") || r.tokens[1].isAtom("RECENT") || r.tokens[1].isAtom("FETCH"));
}

// Any tagged response counts here as the end of the IDLE, so beginIdle and endIdle compare with
// m_idleTag before calling this.
void IdleSession::expectUntagged(const ImapResponse& r) {
    if (r.tag == "*" && r.status == "BYE")
        throw ImapError{QStringLiteral("the server closed the session: %1").arg(QString::fromUtf8(r.text))};
    if (r.tag == "+")
        throw ImapError{QStringLiteral("the server asked for data that was not announced")};
    if (r.tag != "*") {
        // RFC 2177 section 3: the server may end an IDLE by itself; the watcher starts over.
        m_idleTag.clear();
        throw ImapError{QStringLiteral("the server ended IDLE: %1 %2")
                            .arg(QString::fromLatin1(r.status), QString::fromUtf8(r.text))};
    }
}

void IdleSession::beginIdle() {
    m_idleTag = m_imap.send("IDLE");
    for (;;) {
        ImapResponse r = m_imap.readResponse();
        if (r.tag == "+")
            return;
        if (r.tag == m_idleTag) {
            m_idleTag.clear();
            throw ImapError{
                QStringLiteral("IDLE refused: %1 %2").arg(QString::fromLatin1(r.status), QString::fromUtf8(r.text))};
        }
        expectUntagged(r);
        if (isNews(r))
            ++m_news;
    }
}

// News is returned, not added to m_news, so takeNews does not report it a second time.
IdleSession::Wake IdleSession::wait(int timeoutMs) {
    ImapResponse r;
    if (!m_imap.pollResponse(timeoutMs, r))
        return Wake::Quiet;
    expectUntagged(r);
    return isNews(r) ? Wake::News : Wake::Chatter;
}

void IdleSession::endIdle(int answerMs) {
    m_imap.sendLine("DONE");
    for (;;) {
        ImapResponse r;
        // The time starts anew with each response: with answerMs at 15000, an untagged line after
        // 10 s and the OK 10 s later still succeed.
        if (!m_imap.pollResponse(answerMs, r))
            throw ImapError{QStringLiteral("the server did not answer DONE within %1 s").arg(answerMs / 1000.0)};
        if (r.tag == m_idleTag) {
            // Cleared before the status is looked at, so idling() is false even when the IDLE
            // ended with NO or BAD.
            m_idleTag.clear();
            if (r.status != "OK")
                throw ImapError{QStringLiteral("IDLE ended with %1 %2")
                                    .arg(QString::fromLatin1(r.status), QString::fromUtf8(r.text))};
            return;
        }
        expectUntagged(r);
        if (isNews(r))
            ++m_news;
    }
}

void IdleSession::logout() {
    m_imap.command("LOGOUT");
}

// Reading resets the count: after two pieces of news the first call gives 2 and the next 0.
int IdleSession::takeNews() {
    const int n = m_news;
    m_news = 0;
    return n;
}
