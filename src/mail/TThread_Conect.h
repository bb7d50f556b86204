// The check worker: one check of one account on a thread of its own. It gets copies of the account
// and of OtobrTextEm when it is made and touches nothing shared; ImapCheckRunner starts it and
// hands its result to the main thread when it has ended, completed or failed.
#pragma once

#include "AccountCheck.h"
#include "CheckRunner.h"

#include <QThread>

#include <functional>
#include <memory>

class TThread_Conect : public QThread {
    Q_OBJECT
public:
    // What the thread runs: checkOverTls in the program, a check of their own in tests.
    using CheckBody = std::function<CheckResult(const AListEm&, bool, const CheckOptions&, const ImapAbort&)>;

    TThread_Conect(const AListEm& em, bool otobrTextEm, CheckOptions options, CheckBody body,
                   QObject* parent = nullptr);
    // The program's check: AccountCheck::run over a TLS connection.
    static CheckResult checkOverTls(const AListEm& em, bool otobrTextEm, const CheckOptions& options,
                                    const ImapAbort& abort);
    // Thread-safe: makes the running check end within moments: its connection is closed and every
    // long loop of its work on the letters looks at the request.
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
    const CheckBody m_body;
    std::shared_ptr<ImapAbort> m_abort;
    CheckResult m_result;
};
