// The check worker: one check of one account on a thread of its own. It gets copies of the account
// and of OtobrTextEm when it is made and touches nothing shared; ImapCheckRunner starts it and
// hands its result to the main thread when it has ended, completed or failed.
#pragma once

#include "AccountCheck.h"
#include "CheckRunner.h"

#include <QThread>

#include <memory>

class TThread_Conect : public QThread {
    Q_OBJECT
public:
    TThread_Conect(const AListEm& em, bool otobrTextEm, CheckOptions options, QObject* parent = nullptr);
    // Thread-safe: makes the running check end within moments by closing its connection.
    void requestStop() { m_abort->abort(); }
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
