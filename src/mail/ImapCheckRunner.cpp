// The check runner of the program; see ImapCheckRunner.h.
#include "ImapCheckRunner.h"

ImapCheckRunner::ImapCheckRunner(CheckOptions options, QObject* parent) : QObject(parent), m_options(options) {}

ImapCheckRunner::~ImapCheckRunner() {
    stop();
}

void ImapCheckRunner::start(const AListEm& account, bool otobrTextEm, Done onDone) {
    stop(); // one worker at a time
    m_onDone = std::move(onDone);
    auto* w = new TThread_Conect(account, otobrTextEm, m_options);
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
    TThread_Conect* w = m_worker;
    if (!w)
        return;
    m_worker = nullptr;
    w->requestStop();
    if (w->wait(stopWaitMs)) {
        const CheckResult r = w->result();
        w->disconnect(this);
        w->deleteLater();
        deliver(r);
        return;
    }
    // Still inside a name lookup: let it end on its own and free itself; its result is dropped.
    w->disconnect(this);
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    CheckResult r;
    r.EmId = w->em().Id;
    r.ProvEm = w->em().ProvEm;
    r.Examined = w->em().Examined;
    r.Error = QStringLiteral("the check was stopped");
    deliver(r);
}

void ImapCheckRunner::deliver(const CheckResult& r) {
    Done done = std::move(m_onDone);
    m_onDone = nullptr;
    if (done)
        done(r);
}
