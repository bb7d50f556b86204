// The check runner of the program; see ImapCheckRunner.h.
#include "ImapCheckRunner.h"

ImapCheckRunner::ImapCheckRunner(CheckOptions options, TThread_Conect::CheckBody body, int stopWaitMs, QObject* parent)
    : QObject(parent), m_options(options), m_body(std::move(body)), m_stopWaitMs(stopWaitMs) {
    Q_ASSERT(m_body);
}

ImapCheckRunner::~ImapCheckRunner() {
    stop();
}

void ImapCheckRunner::start(const AListEm& account, bool otobrTextEm, Done onDone) {
    stop(); // one worker at a time
    m_onDone = std::move(onDone);
    if (abandonedAlive(account.Id)) {
        m_held = HeldCheck{account, otobrTextEm};
        return;
    }
    launch(account, otobrTextEm);
}

void ImapCheckRunner::launch(const AListEm& account, bool otobrTextEm) {
    auto* w = new TThread_Conect(account, otobrTextEm, m_options, m_body);
    m_worker = w;
    connect(w, &QThread::finished, this, &ImapCheckRunner::onFinished, Qt::QueuedConnection);
    // One step above normal. Under Linux's default scheduler Qt cannot raise a thread's priority
    // without privileges and leaves it as it is.
    w->start(QThread::HighPriority);
}

void ImapCheckRunner::onFinished() {
    auto* w = qobject_cast<TThread_Conect*>(sender());
    if (!w || w != m_worker)
        return; // delivered already by stop()
    const CheckResult r = w->result();
    m_worker = nullptr;
    w->deleteLater();
    deliver(r);
}

void ImapCheckRunner::stop() {
    if (m_held) {
        const AListEm em = m_held->em;
        m_held.reset();
        deliver(stoppedResult(em));
        return;
    }
    TThread_Conect* w = m_worker;
    if (!w)
        return;
    m_worker = nullptr;
    w->requestStop();
    if (w->wait(m_stopWaitMs)) {
        const CheckResult r = w->result();
        w->disconnect(this);
        w->deleteLater();
        deliver(r);
        return;
    }
    const CheckResult stopped = stoppedResult(w->em());
    letGo(w);
    deliver(stopped);
}

// The worker ends on its own and frees itself; its result is dropped. Its account stays busy for
// this runner until then.
void ImapCheckRunner::letGo(TThread_Conect* w) {
    w->disconnect(this);
    const quint64 id = w->em().Id;
    m_abandoned[id] = w;
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    connect(
        w, &QThread::finished, this, [this, id] { onAbandonedEnded(id); }, Qt::QueuedConnection);
}

void ImapCheckRunner::onAbandonedEnded(quint64 emId) {
    auto it = m_abandoned.find(emId);
    if (it != m_abandoned.end() && !(it->second && it->second->isRunning()))
        m_abandoned.erase(it);
    if (m_held && m_held->em.Id == emId && !abandonedAlive(emId)) {
        const HeldCheck held = *m_held;
        m_held.reset();
        launch(held.em, held.otobrTextEm);
    }
}

bool ImapCheckRunner::abandonedAlive(quint64 emId) const {
    auto it = m_abandoned.find(emId);
    return it != m_abandoned.end() && it->second && !it->second->isFinished();
}

CheckResult ImapCheckRunner::stoppedResult(const AListEm& em) {
    CheckResult r;
    r.EmId = em.Id;
    r.ProvEm = em.ProvEm;
    r.Examined = em.Examined;
    r.Error = QStringLiteral("the check was stopped");
    r.Failure = CheckFailureKind::Stopped;
    return r;
}

void ImapCheckRunner::deliver(const CheckResult& r) {
    Done done = std::move(m_onDone);
    m_onDone = nullptr;
    if (done)
        done(r);
}
