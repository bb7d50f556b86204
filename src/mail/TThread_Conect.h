// The check worker: one check of one account on a thread of its own, and the CheckRunner that the
// scheduler drives. The worker gets copies of the account and of OtobrTextEm when it is made and
// touches nothing shared; its result reaches the main thread through the runner's onDone, called
// there when the worker has ended, completed or failed.
#pragma once

#include "CheckRunner.h"
#include "AccountCheck.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>

class TThread_Conect : public QThread {
    Q_OBJECT
public:
    TThread_Conect(const AListEm& em, bool otobrTextEm, CheckOptions options, QObject* parent = nullptr);
    // Thread-safe: makes the running check end within moments by closing its connection.
    void ostanovit() { m_abort->abort(); }
    // Valid once the thread has finished.
    const CheckResult& result() const { return m_result; }
    const AListEm& em() const { return m_em; }

protected:
    void run() override;

private:
    const AListEm m_em;
    const bool m_otobrTextEm;
    const CheckOptions m_options;
    std::shared_ptr<ImapAbort> m_abort;
    CheckResult m_result;
};

class ImapCheckRunner : public QObject, public CheckRunner {
    Q_OBJECT
public:
    explicit ImapCheckRunner(CheckOptions options = {}, QObject* parent = nullptr);
    ~ImapCheckRunner() override;

    void start(const AListEm& account, bool otobrTextEm, Done onDone) override;
    void stop() override;
    bool running() const override { return m_worker != nullptr; }

    // How long stop() waits for the worker once its connection is closed. Only a name lookup that
    // the resolver will not give up can outlast it; such a worker is let go (it ends on its own and
    // frees itself) and stop() reports the check as stopped.
    int stopWaitMs = 1500;

private Q_SLOTS:
    void onFinished();

private:
    void deliver(const CheckResult& r);

    CheckOptions m_options;
    QPointer<TThread_Conect> m_worker;
    Done m_onDone;
};
