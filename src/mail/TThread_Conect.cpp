// The check worker's thread body: the whole check runs here, on copies.
#include "TThread_Conect.h"

// The abort object is made with the worker, before the thread starts, so requestStop has something
// to raise even ahead of run.
TThread_Conect::TThread_Conect(const AListEm& em, bool otobrTextEm, CheckOptions options, CheckBody body,
                               QObject* parent)
    : QThread(parent), m_em(em), m_otobrTextEm(otobrTextEm), m_options(options), m_body(std::move(body)),
      m_abort(std::make_shared<ImapAbort>()) {}

CheckResult TThread_Conect::checkOverTls(const AListEm& em, bool otobrTextEm, const CheckOptions& options,
                                         const ImapAbort& abort) {
    return AccountCheck::run(em, otobrTextEm, options, abort);
}

void TThread_Conect::run() {
    // Written without a lock, so nobody may read m_result until the thread has finished.
    m_result = m_body(m_em, m_otobrTextEm, m_options, *m_abort);
}
