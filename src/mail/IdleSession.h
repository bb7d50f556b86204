// The IMAP side of watching an INBOX with IDLE (RFC 2177): logging in as a check does, EXAMINE INBOX
// (read-only, so watching never touches \Recent), then IDLE and the waits inside it. It only tells
// what the server said; when to end an IDLE, how long silence may last and what a piece of news
// leads to is the watcher's business. Every response counts against the session's limits, like a
// check's.
#pragma once

#include "ImapSession.h"
#include "State.h"

#include <QByteArrayList>
#include <QString>

class AccessTokenSource;

class IdleSession {
public:
    // What one wait inside IDLE brought.
    enum class Wake {
        Quiet,   // nothing within the wait
        News,    // EXISTS, RECENT or FETCH: the mailbox changed (RFC 2177 section 3)
        Chatter, // another untagged response, such as a server's "* OK Still here"
    };

    explicit IdleSession(ImapSession& imap) : m_imap(imap) {}

    // Greeting, CAPABILITY when the greeting has none, the sign-in, EXAMINE INBOX. An account that
    // signs in through the browser authenticates with a token from `tokens`, fetched within
    // tokenTimeoutMs, as a check does; the others send LOGIN. Throws ImapError.
    void open(const AListEm& em, AccessTokenSource* tokens = nullptr, int tokenTimeoutMs = 0);
    // The server announced IDLE, in the greeting, after LOGIN or in answer to CAPABILITY.
    bool offersIdle() const { return m_capabilities.contains("IDLE"); }

    // Sends IDLE and reads up to its "+" continuation. News that comes first is counted in news().
    void beginIdle();
    // Waits up to timeoutMs for the server while idling. Throws ImapError when the server ends the
    // session (BYE), ends the IDLE on its own (a tagged reply) or the link fails.
    Wake wait(int timeoutMs);
    // Sends DONE and reads up to the IDLE's tagged OK, each response within answerMs; the answer
    // proves the link alive. Throws ImapError when none comes in time.
    void endIdle(int answerMs);
    void logout();

    // News seen outside wait() (before the continuation or while ending IDLE), taken once.
    int takeNews();
    bool idling() const { return !m_idleTag.isEmpty(); }

private:
    void login(const AListEm& em);
    void readCapabilities(const ImapResponse& r);
    static bool isNews(const ImapResponse& r);
    void expectUntagged(const ImapResponse& r);

    ImapSession& m_imap;
    QByteArrayList m_capabilities; // in capitals
    QByteArray m_idleTag;          // the tag of the IDLE in progress
    int m_news = 0;
};
