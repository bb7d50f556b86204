// Passes of checking, their waits and the watchdog. One worker runs at a time: starting the next
// check always stops the previous one first, and stopping takes about a second at most (the
// runner closes the connection), so neither the watchdog nor a nested pass can freeze the window.
#include "CheckScheduler.h"

#include "AlertCenter.h"
#include "CheckFailures.h"
#include "Clock.h"
#include "ErrorSink.h"
#include "UserDialogs.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr int kPictureChecking = TrayView::Checking;
constexpr int kWaitForCheckMs = 10000;
constexpr int kPauseAfterCheckMs = 300;

} // namespace

CheckScheduler::CheckScheduler(AppState& state, AlertCenter& alert, CheckRunner& runner, const Clock& clock,
                               QTimer& timerProvEm, QTimer& timerProvPotok, Handover handover, CheckGate& gate,
                               EventPump& events, ErrorSink& errors)
    : m_s(state), m_alert(alert), m_runner(runner), m_clock(clock), m_provEm(timerProvEm), m_provPotok(timerProvPotok),
      m_handover(std::move(handover)), m_gate(gate), m_events(events), m_errors(errors) {
    m_provPotok.setInterval(10000);
}

void CheckScheduler::ProvPochtu(bool vse) {
    if (m_s.ListEm.empty())
        return;
    m_provEm.stop();
    m_provPotok.stop();
    m_alert.switchBlinking(m_s.IdetSob);
    m_s.SchetPotok = 0;
    ++m_passes;
    try {
        m_alert.setTrayPicture(kPictureChecking);
        switchTimer(m_provPotok, true);
        if (vse || m_s.Nastr.ProvVseSrazu) {
            const size_t n = m_s.ListEm.size();
            for (size_t i = 0; i < n; ++i) {
                // Accounts deleted during a wait end the round early.
                if (i >= m_s.ListEm.size() || m_ending)
                    break;
                ZapuskConect(*m_s.ListEm[i]);
                if (i + 1 < m_s.ListEm.size()) {
                    ZhdatConect(kWaitForCheckMs);
                    Pauza(kPauseAfterCheckMs);
                }
            }
        } else {
            ++m_s.TekEm;
            if (m_s.TekEm < 0 || m_s.TekEm >= static_cast<qint32>(m_s.ListEm.size()))
                m_s.TekEm = 0;
            ZapuskConect(*m_s.ListEm[m_s.TekEm]);
        }
    } catch (...) {
        // A check that cannot be started is skipped; the pass still ends with the composition.
        m_errors.absorbedCurrent("the start of a mail check");
    }
    ZhdatConect(kWaitForCheckMs);
    Pauza(kPauseAfterCheckMs);
    m_alert.PokazNovPism();
    // A pass run inside this one may have switched them on already; that countdown goes on.
    switchTimer(m_provEm, true);
    switchTimer(m_provPotok, true);
    --m_passes;
    checkEnded();
}

void CheckScheduler::checkEnded() {
    if (m_checkEnded && !busy())
        m_checkEnded();
}

void CheckScheduler::ZapuskConect(const AListEm& em) {
    // Stopping hands the previous check's result over, which may raise this very account's mark or
    // (in principle) remove the record, so the worker is built from the record as it stands after
    // the stop, found again by its Id. A copy taken before would start from the old mark: the same
    // letters reported twice, and the old mark written back when the new check fails early.
    const quint64 id = em.Id;
    OstanovConect();
    const AListEm* now = m_s.findAccount(id);
    if (!now)
        return;
    if (!m_gate.DostupOk())
        return;
    if (!m_s.IdetSob)
        m_alert.setTrayHint(now->Login);
    m_s.PotokIdet = true;
    // The watchdog wakes only while there is a check to watch, whoever started it.
    switchTimer(m_provPotok, true);
    const qint64 startedAt = m_clock.tickMs();
    try {
        m_runner.start(*now, m_s.Nastr.OtobrTextEm, [this, startedAt](const CheckResult& r) {
            // A check stopped after the pass gave up waiting for it (the watchdog, the next
            // account's turn) found a server that does not answer.
            if (m_handover)
                m_handover(m_s, judgeStoppedCheck(r, m_clock.tickMs() - startedAt, kWaitForCheckMs));
            m_s.PotokIdet = false;
            m_events.wake();
            checkEnded();
        });
    } catch (...) {
        // Not absorbed: the pass above reports it.
        m_s.PotokIdet = false;
        m_events.wake();
        throw;
    }
}

void CheckScheduler::OstanovConect() {
    if (m_s.PotokIdet) {
        try {
            m_runner.stop();
        } catch (...) {
            // The check is given up either way; the next one starts from a free worker.
            m_errors.absorbedCurrent("the stop of a mail check");
        }
    }
    m_s.PotokIdet = false;
    m_events.wake();
}

void CheckScheduler::ZhdatConect(int ms) {
    const qint64 start = m_clock.tickMs();
    do {
        m_events.pumpEvents(static_cast<int>(std::max<qint64>(1, ms - (m_clock.tickMs() - start))));
    } while (m_s.PotokIdet && !m_ending && m_clock.tickMs() - start < ms);
}

void CheckScheduler::Pauza(int ms) {
    const qint64 start = m_clock.tickMs();
    do {
        m_events.pumpEvents(static_cast<int>(std::max<qint64>(1, ms - (m_clock.tickMs() - start))));
    } while (!m_ending && m_clock.tickMs() - start < ms);
}

void CheckScheduler::Timer_ProvEmTimer() {
    if (m_s.PervTik) {
        m_s.PervTik = false;
        m_provEm.stop();
        m_provEm.setInterval(checkIntervalMs(m_s.Nastr.ProvEmSek));
        ProvPochtu(true);
    } else {
        ProvPochtu(false);
    }
    // With nothing to check the timer sleeps; the first account added wakes it (accountAdded).
    if (m_s.ListEm.empty()) {
        m_provEm.stop();
        m_waitingForAccount = true;
    }
}

void CheckScheduler::accountAdded() {
    if (!m_waitingForAccount)
        return;
    m_waitingForAccount = false;
    switchTimer(m_provEm, true);
}

void CheckScheduler::Timer_ProvPotokTimer() {
    if (m_s.PotokIdet)
        ++m_s.SchetPotok;
    if (m_s.SchetPotok >= m_s.MaxSchetPotok) {
        m_s.SchetPotok = 0;
        OstanovConect();
        m_alert.PokazNovPism();
    }
    // Nothing left to watch: it sleeps until the next check starts (a pass, the user, an IDLE note).
    if (!m_s.PotokIdet)
        m_provPotok.stop();
}

void CheckScheduler::Button_ProvEmlClick() {
    ProvPochtu(true);
    m_alert.dialogs().StandZvuk();
}

bool CheckScheduler::checkAccountNow(quint64 emId) {
    if (m_ending || busy())
        return false;
    const AListEm* em = m_s.findAccount(emId);
    if (!em)
        return true;
    ++m_passes;
    m_alert.switchBlinking(m_s.IdetSob);
    m_alert.setTrayPicture(kPictureChecking);
    try {
        ZapuskConect(*em);
    } catch (...) {
        // As in a pass: a check that cannot be started ends with the composition all the same.
    }
    ZhdatConect(kWaitForCheckMs);
    m_alert.PokazNovPism();
    --m_passes;
    checkEnded();
    return true;
}

int CheckScheduler::checkIntervalMs(qint32 provEmSek) {
    // A damaged data file could hold 0 (a timer firing without pause) or more than a timer holds.
    return static_cast<int>(
        std::clamp<qint64>(static_cast<qint64>(provEmSek) * 1000, 1000, std::numeric_limits<int>::max()));
}

void CheckScheduler::shutDown() {
    m_ending = true;
    m_events.wake();
}
