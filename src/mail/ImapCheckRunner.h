// The CheckRunner that the scheduler drives in the program: one TThread_Conect worker at a time,
// its result handed over on the main thread through onDone, called there when the worker has
// ended, completed or failed, or at once by stop(), which closes the worker's connection first.
//
// A worker that does not end within stopWaitMs of a stop is let go. Until it has ended, a new
// check of the same account does not get a worker of its own: the runner holds it (running() stays
// true, so the scheduler sees the account busy and its waits and watchdog apply as to any check)
// and starts it when the abandoned worker ends; a stop meanwhile drops it and reports it stopped.
// So an account never has more than one worker alive, and passes cannot pile up threads.
#pragma once

#include "CheckRunner.h"
#include "TThread_Conect.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>

class ImapCheckRunner : public QObject, public CheckRunner {
    Q_OBJECT
public:
    static constexpr int kStopWaitMs = 1500;

    // body: what the workers run (the check over TLS; tests put in a check of their own).
    // stopWaitMs: how long stop() waits for the worker once its connection is closed. Only work the
    // abort cannot reach (a name lookup that the resolver will not give up) can outlast it; such a
    // worker is let go (it ends on its own and frees itself) and stop() reports the check as stopped.
    explicit ImapCheckRunner(CheckOptions options = {}, TThread_Conect::CheckBody body = &TThread_Conect::checkOverTls,
                             int stopWaitMs = kStopWaitMs, QObject* parent = nullptr);
    ~ImapCheckRunner() override;

    void start(const AListEm& account, bool otobrTextEm, Done onDone) override;
    void stop() override;
    bool running() const override { return m_worker != nullptr || m_held.has_value(); }

private Q_SLOTS:
    void onFinished();

private:
    struct HeldCheck {
        AListEm em;
        bool otobrTextEm = false;
    };
    void launch(const AListEm& account, bool otobrTextEm);
    void letGo(TThread_Conect* w);
    void onAbandonedEnded(quint64 emId);
    bool abandonedAlive(quint64 emId) const;
    void deliver(const CheckResult& r);
    static CheckResult stoppedResult(const AListEm& em);

    CheckOptions m_options;
    TThread_Conect::CheckBody m_body;
    int m_stopWaitMs;
    QPointer<TThread_Conect> m_worker;
    std::optional<HeldCheck> m_held;                         // waits for an abandoned worker of its account
    std::map<quint64, QPointer<TThread_Conect>> m_abandoned; // by account Id
    Done m_onDone;
};
