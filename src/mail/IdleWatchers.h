// The INBOX watchers of all accounts, on the main thread: one IdleWatcher per account whose server
// offers IDLE, started, restarted when the account's server or sign-in changes, and stopped when the
// account goes or the program ends. A watcher's news, or its coming back after a lost link, asks the
// scheduler to check that account now. Requests within kGatherMs make one check; a request while a
// pass or a check runs is kept and made when the scheduler tells that it has ended. After the
// computer slept or the program was frozen (wakeUp), every watcher is opened anew, since its link
// may have died without a word, and every account is checked once. Nothing here is stored.
#pragma once

#include "CheckGate.h"
#include "CheckScheduler.h"
#include "IdleWatcher.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <set>

class IdleWatchers : public QObject {
    Q_OBJECT
public:
    static constexpr int kGatherMs = 1000;
    static constexpr int kStopWaitMs = 300;

    // No watcher runs while the gate is closed. `tokens` gives the access tokens of the accounts that
    // sign in through the browser; without it those accounts get no watcher (the timer's checks
    // tell the user why).
    IdleWatchers(AppState& state, CheckScheduler& scheduler, CheckGate& gate, IdleTimings timings = {},
                 std::shared_ptr<AccessTokenSource> tokens = {}, QObject* parent = nullptr);
    ~IdleWatchers() override;

    // Brings the watchers in line with ListEm: new accounts get one, edited ones a new one, deleted
    // ones lose theirs. Accounts whose server has no IDLE are left to the timer until edited.
    void follow();
    // Ends every watcher, waiting at most kStopWaitMs in all. False when one did not end in that
    // time (it was let go and ends on its own).
    bool stopAll();
    // The computer slept or the program was frozen: every watcher anew, every account checked once.
    void wakeUp();
    // The account signed in through the browser again: its watcher starts anew now, with the new
    // sign-in, rather than at its next retry (its fields, and so follow(), saw no change).
    void renew(quint64 emId);
    int running() const { return int(m_watchers.size()); }
    // Links made by the watchers so far, first ones and reconnections.
    int connections() const { return m_connections; }

private:
    struct Entry {
        std::unique_ptr<IdleWatcher> watcher;
        AListEm seen; // the fields the watcher was started with
    };
    static bool sameServer(const AListEm& a, const AListEm& b);
    void onNote(const IdleNote& note);
    void request(quint64 emId);
    void checkRequested();
    void startWatcher(const AListEm& em);
    bool endWatchers();
    void retire(std::unique_ptr<IdleWatcher> w);
    void letGo(IdleWatcher* loose);

    AppState& m_s;
    CheckScheduler& m_scheduler;
    CheckGate& m_gate;
    const IdleTimings m_timings;
    const std::shared_ptr<AccessTokenSource> m_tokens;
    std::map<quint64, Entry> m_watchers;
    std::map<quint64, AListEm> m_withoutIdle; // as they were when their server said no IDLE
    std::set<quint64> m_requested;
    int m_connections = 0;
    QTimer m_gather; // single shot, armed only while a request waits
};
