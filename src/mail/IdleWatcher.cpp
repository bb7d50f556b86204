// The INBOX watcher's thread; see IdleWatcher.h.
#include "IdleWatcher.h"

#include "IdleSession.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The kernel probes a link that has carried nothing for two minutes, four times 30 s apart: a dead
// link is found in four minutes even while the server's keep-alives are rarer than that.
constexpr int kTcpIdleSec = 120;
constexpr int kTcpIntervalSec = 30;
constexpr int kTcpProbes = 4;

} // namespace

const char* IdleNote::name(Kind k) {
    switch (k) {
    case Connected:
        return "connected";
    case News:
        return "event";
    case ReIdle:
        return "re-idle";
    case Lost:
        return "lost";
    case Reconnected:
        return "reconnected";
    case NoIdle:
        return "no-idle";
    }
    return "?";
}

IdleWatcher::IdleWatcher(const AListEm& em, IdleTimings timings, Notify notify,
                         std::shared_ptr<AccessTokenSource> tokens, QObject* parent)
    : QThread(parent), m_em(em), m_t(timings), m_notify(std::move(notify)), m_tokens(std::move(tokens)),
      m_abort(std::make_shared<ImapAbort>()) {}

IdleWatcher::~IdleWatcher() {
    requestStop();
    wait();
}

void IdleWatcher::requestStop() {
    m_abort->abort();
}

void IdleWatcher::note(IdleNote::Kind kind, const TlsConnection* conn, const QString& detail,
                       CheckFailureKind failure) {
    if (!m_notify || m_abort->aborted())
        return;
    IdleNote n;
    n.kind = kind;
    n.emId = m_em.Id;
    n.detail = detail;
    n.failure = failure;
    if (conn) {
        n.bytesSent = conn->bytesSent();
        n.bytesReceived = conn->bytesReceived();
        n.tlsResumed = conn->resumed();
    }
    m_notify(n);
}

void IdleWatcher::run() {
    int retryMs = m_t.firstRetryMs;
    bool reconnecting = false;
    while (!m_abort->aborted()) {
        Outcome o = Outcome::Lost;
        try {
            o = watchOnce(reconnecting);
        } catch (const std::exception& e) {
            note(IdleNote::Lost, nullptr, QString::fromLocal8Bit(e.what()), CheckFailureKind::Other);
        }
        if (o == Outcome::NoIdle || o == Outcome::Stopped)
            return;
        if (o == Outcome::LostAfterIdle)
            retryMs = m_t.firstRetryMs;
        if (!m_abort->sleep(retryMs))
            return;
        retryMs = std::min(retryMs * 2, m_t.maxRetryMs);
        reconnecting = true;
    }
}

IdleWatcher::Outcome IdleWatcher::watchOnce(bool reconnecting) {
    TlsConnection conn(*m_abort, m_t.timeouts);
    ImapSession imap(conn);
    IdleSession session(imap);
    bool idledOnce = false;
    QString why;
    CheckFailureKind failure = CheckFailureKind::Other;
    try {
        if (m_em.PortIMAP <= 0 || m_em.PortIMAP > 65535)
            throw ImapError{QStringLiteral("the IMAP port %1 is not a port number").arg(m_em.PortIMAP)};
        conn.open(m_em.HostIMAP, quint16(m_em.PortIMAP));
        conn.keepAlive(kTcpIdleSec, kTcpIntervalSec, kTcpProbes);
        session.open(m_em, m_tokens.get(), m_t.timeouts.connectMs);
        if (!session.offersIdle()) {
            note(IdleNote::NoIdle, &conn);
            session.logout();
            conn.close();
            return Outcome::NoIdle;
        }
        note(reconnecting ? IdleNote::Reconnected : IdleNote::Connected, &conn);
        idleLoop(session, conn, idledOnce);
    } catch (const ImapError& e) {
        why = e.message;
        failure = e.kind;
    }
    conn.close();
    if (m_abort->aborted())
        return Outcome::Stopped;
    note(IdleNote::Lost, &conn, why, failure);
    // A link that carried a whole IDLE was good: the next try comes soon, not after a long back-off.
    return idledOnce ? Outcome::LostAfterIdle : Outcome::Lost;
}

// IDLE, the waits inside it, DONE, and IDLE again, until the link fails or the watcher is stopped.
void IdleWatcher::idleLoop(IdleSession& session, TlsConnection& conn, bool& idledOnce) {
    qint64 serverKeepAliveMs = 0; // the server's own "still here" interval, once seen twice
    for (;;) {
        session.beginIdle();
        idledOnce = true;
        if (session.takeNews() > 0)
            note(IdleNote::News, &conn);
        QElapsedTimer sinceIdle, sinceHeard;
        sinceIdle.start();
        sinceHeard.start();
        qint64 lastChatterAt = -1;
        for (;;) {
            const qint64 silenceMs = serverKeepAliveMs > 0
                                         ? std::min<qint64>(m_t.silenceMs, serverKeepAliveMs + kSilenceGraceMs)
                                         : m_t.silenceMs;
            const qint64 waitMs = std::min(m_t.reIdleMs - sinceIdle.elapsed(), silenceMs - sinceHeard.elapsed());
            if (waitMs <= 0)
                break;
            const IdleSession::Wake w = session.wait(int(waitMs));
            if (w == IdleSession::Wake::Quiet)
                continue;
            sinceHeard.restart();
            if (w == IdleSession::Wake::News) {
                note(IdleNote::News, &conn);
            } else {
                const qint64 now = sinceIdle.elapsed();
                if (lastChatterAt >= 0)
                    serverKeepAliveMs = now - lastChatterAt;
                lastChatterAt = now;
            }
        }
        // Either time to renew the IDLE or a silence to be proven: DONE does both, since its answer
        // shows the link alive.
        session.endIdle(m_t.answerMs);
        if (session.takeNews() > 0)
            note(IdleNote::News, &conn);
        note(IdleNote::ReIdle, &conn);
    }
}
