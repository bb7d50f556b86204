// The CheckRunner that the scheduler drives in the program: one TThread_Conect worker at a time,
// its result handed over on the main thread through onDone, called there when the worker has
// ended, completed or failed, or at once by stop(), which closes the worker's connection first.
#pragma once

#include "CheckRunner.h"
#include "TThread_Conect.h"

#include <QObject>
#include <QPointer>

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
