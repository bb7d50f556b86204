// The watchers of all accounts; see IdleWatchers.h.
#include "IdleWatchers.h"

#include "BrowserSignInMark.h"

#include <QDeadlineTimer>
#include <QPointer>

IdleWatchers::IdleWatchers(AppState& state, CheckScheduler& scheduler, CheckGate& gate, IdleTimings timings,
                           std::shared_ptr<AccessTokenSource> tokens, QObject* parent)
    : QObject(parent), m_s(state), m_scheduler(scheduler), m_gate(gate), m_timings(timings),
      m_tokens(std::move(tokens)) {
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    connect(&m_gather, &QTimer::timeout, this, &IdleWatchers::checkRequested);
    // Queued: the scheduler tells from inside a check's hand-over, where no new check may start.
    m_scheduler.onCheckEnded([this] {
        if (!m_requested.empty() && !m_gather.isActive())
            QMetaObject::invokeMethod(this, &IdleWatchers::checkRequested, Qt::QueuedConnection);
    });
}

IdleWatchers::~IdleWatchers() {
    m_scheduler.onCheckEnded({});
    stopAll();
}

bool IdleWatchers::sameServer(const AListEm& a, const AListEm& b) {
    return a.HostIMAP == b.HostIMAP && a.PortIMAP == b.PortIMAP && a.Login == b.Login && a.Domain == b.Domain &&
           a.Parol == b.Parol;
}

void IdleWatchers::follow() {
    if (!m_gate.DostupOk()) {
        stopAll();
        return;
    }
    std::set<quint64> present;
    for (const auto& em : m_s.ListEm) {
        present.insert(em->Id);
        auto plain = m_withoutIdle.find(em->Id);
        if (plain != m_withoutIdle.end()) {
            if (sameServer(plain->second, *em))
                continue;
            m_withoutIdle.erase(plain);
        }
        auto it = m_watchers.find(em->Id);
        if (it != m_watchers.end() && sameServer(it->second.seen, *em))
            continue;
        if (it != m_watchers.end()) {
            retire(std::move(it->second.watcher));
            m_watchers.erase(it);
        }
        startWatcher(*em);
    }
    for (auto it = m_watchers.begin(); it != m_watchers.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        retire(std::move(it->second.watcher));
        it = m_watchers.erase(it);
    }
}

void IdleWatchers::renew(quint64 emId) {
    m_withoutIdle.erase(emId);
    auto it = m_watchers.find(emId);
    if (it != m_watchers.end()) {
        retire(std::move(it->second.watcher));
        m_watchers.erase(it);
    }
    follow();
}

void IdleWatchers::startWatcher(const AListEm& em) {
    // It could only fail its sign-in again and again.
    if (signsInThroughBrowser(em) && !m_tokens)
        return;
    // Notes come on the watcher's thread; the queued call drops them once this object is gone.
    QPointer<IdleWatchers> self(this);
    auto watcher = std::make_unique<IdleWatcher>(
        em, m_timings,
        [self](const IdleNote& n) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, n] {
                    if (self)
                        self->onNote(n);
                },
                Qt::QueuedConnection);
        },
        m_tokens);
    watcher->start();
    m_watchers[em.Id] = Entry{std::move(watcher), em};
}

void IdleWatchers::wakeUp() {
    if (!m_gate.DostupOk()) {
        stopAll();
        return;
    }
    // The old links may be dead without knowing it; waiting for their probes would take minutes.
    endWatchers();
    follow();
    for (const auto& em : m_s.ListEm)
        m_requested.insert(em->Id);
    m_gather.stop();
    checkRequested();
}

void IdleWatchers::onNote(const IdleNote& note) {
    auto it = m_watchers.find(note.emId);
    if (it == m_watchers.end())
        return;
    // The gate closed since the watchers started (a new start-up password applied).
    if (!m_gate.DostupOk()) {
        stopAll();
        return;
    }
    switch (note.kind) {
    case IdleNote::Connected:
        ++m_connections;
        break;
    case IdleNote::News:
        request(note.emId);
        break;
    case IdleNote::Reconnected:
        // News that came while the link was down is found by one check when it is back.
        ++m_connections;
        request(note.emId);
        break;
    case IdleNote::NoIdle:
        m_withoutIdle[note.emId] = it->second.seen;
        retire(std::move(it->second.watcher));
        m_watchers.erase(it);
        break;
    default:
        break;
    }
}

void IdleWatchers::request(quint64 emId) {
    m_requested.insert(emId);
    if (!m_gather.isActive())
        m_gather.start();
}

void IdleWatchers::checkRequested() {
    if (!m_gate.DostupOk()) {
        m_requested.clear();
        return;
    }
    while (!m_requested.empty()) {
        // Taken before the check: news that comes during it asks anew and makes one more after it.
        const quint64 id = *m_requested.begin();
        m_requested.erase(m_requested.begin());
        // A pass or a check runs: this one follows when the scheduler tells that it has ended.
        if (!m_scheduler.checkAccountNow(id)) {
            m_requested.insert(id);
            return;
        }
    }
}

void IdleWatchers::retire(std::unique_ptr<IdleWatcher> w) {
    if (!w)
        return;
    w->requestStop();
    if (!w->wait(kStopWaitMs)) {
        // Only a name lookup or a token request that will not give up can hold it; it ends on its own
        // and frees itself.
        letGo(w.release());
    }
}

void IdleWatchers::letGo(IdleWatcher* loose) {
    connect(loose, &QThread::finished, loose, &QObject::deleteLater);
    if (loose->isFinished())
        loose->deleteLater();
}

bool IdleWatchers::stopAll() {
    m_gather.stop();
    m_requested.clear();
    return endWatchers();
}

// All at once: each ends within moments of its stop, so together they take no longer than one.
bool IdleWatchers::endWatchers() {
    for (auto& [id, e] : m_watchers)
        e.watcher->requestStop();
    const QDeadlineTimer deadline(kStopWaitMs);
    bool all = true;
    for (auto& [id, e] : m_watchers) {
        if (!e.watcher->wait(deadline)) {
            all = false;
            letGo(e.watcher.release());
        }
    }
    m_watchers.clear();
    return all;
}
