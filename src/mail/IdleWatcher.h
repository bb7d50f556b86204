// One account's INBOX watched with IDLE (RFC 2177) on a thread of its own, beside the check timer.
// It keeps one TLS connection (verified as a check's, its TLS session resumed where the server
// allows), logged in, with INBOX examined and IDLE running; it never fetches a letter. What it sees
// goes out as notes: news (the server reported a change: the program checks the account now), a
// new IDLE, a lost link, and a reconnection (after which the account is checked once, since news
// may have come while the link was down). A server without IDLE ends the watcher at once: that
// account is checked by the timer alone.
//
// Rules:
// - An IDLE is ended (DONE) and begun again every reIdleMs; RFC 2177 section 3 asks for less than
//   29 minutes, since servers may drop an idle client after 30.
// - A link silent for silenceMs is probed with DONE; no answer within answerMs means the link is
//   dead. A server that says "still here" more often than that (its interval seen twice) is
//   probed once it has been silent for that interval and kSilenceGraceMs more. The defaults find a
//   link that died without a word (a NAT that forgot it, a relay gone quiet, which the socket's
//   keep-alive cannot see) within three minutes, so a letter is never later than that: 150 s of
//   silence at most, then 15 s for the answer.
// - A closed or failed link is opened again after a back-off that doubles from firstRetryMs up to
//   maxRetryMs; a successful IDLE resets it. A refused sign-in (a wrong password, or a browser
//   sign-in the provider no longer takes) is a failed link too: it is tried again at that pace, so
//   a password changed back or a new browser sign-in is picked up without a restart.
// - An account that signs in through the browser gets its access token on this thread, within the
//   connect time-out, and signs in with it as a check does.
// - stop() from any thread ends every wait at once through the connection's abort.
#pragma once

#include "AccessTokenSource.h"
#include "State.h"
#include "TlsConnection.h"

#include <QString>
#include <QThread>

#include <functional>
#include <memory>

struct IdleTimings {
    int reIdleMs = 25 * 60 * 1000;
    int silenceMs = 150 * 1000;
    int answerMs = 15 * 1000;
    int firstRetryMs = 1000;
    int maxRetryMs = 5 * 60 * 1000;
    ImapTimeouts timeouts{20000, 60000, 0}; // no deadline: the connection lives as long as it may
};

struct IdleNote {
    enum Kind { Connected, News, ReIdle, Lost, Reconnected, NoIdle };
    Kind kind = Connected;
    quint64 emId = 0;
    QString detail;                                    // why a link was lost
    CheckFailureKind failure = CheckFailureKind::None; // why, in a check's words (for Lost)
    qint64 bytesSent = 0;                              // on the current connection
    qint64 bytesReceived = 0;
    bool tlsResumed = false;

    static const char* name(Kind k);
};

class IdleWatcher : public QThread {
    Q_OBJECT
public:
    static constexpr int kSilenceGraceMs = 20 * 1000;

    // `notify` runs on the watcher's thread; it must pass the note on to wherever it is wanted.
    using Notify = std::function<void(const IdleNote&)>;

    // `tokens` gives the access tokens of an account that signs in through the browser; without it
    // such an account cannot sign in.
    IdleWatcher(const AListEm& em, IdleTimings timings, Notify notify, std::shared_ptr<AccessTokenSource> tokens = {},
                QObject* parent = nullptr);
    ~IdleWatcher() override;

    // Thread-safe; the thread ends within moments.
    void requestStop();
    quint64 emId() const { return m_em.Id; }

protected:
    void run() override;

private:
    enum class Outcome { Lost, LostAfterIdle, NoIdle, Stopped };
    Outcome watchOnce(bool reconnecting);
    void idleLoop(class IdleSession& session, TlsConnection& conn, bool& idledOnce);
    void note(IdleNote::Kind kind, const TlsConnection* conn, const QString& detail = {},
              CheckFailureKind failure = CheckFailureKind::None);

    const AListEm m_em;
    const IdleTimings m_t;
    const Notify m_notify;
    const std::shared_ptr<AccessTokenSource> m_tokens;
    std::shared_ptr<ImapAbort> m_abort;
};
