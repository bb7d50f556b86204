// When mail is checked, and for which accounts. A pass (ProvPochtu) starts the check worker for the
// next account, or for every account one after the other, waits for each while still handling
// events (so timers, the reminder scheduler and the user's commands run during a pass, and a pass
// started from inside another one works), and ends with the alert composition. The check timer
// starts passes and sleeps while there is no account; a watchdog stops a check that does not end
// and composes what it gathered.
//
// Time is measured on the clock's tick counter and the event handling is given as well, so tests
// run whole passes with a fake worker and a fake clock. The hand-over of a finished check into the
// state, the protection gate and where absorbed failures are reported are given when it is made.
#pragma once

#include "CheckGate.h"
#include "CheckRunner.h"
#include "EventPump.h"
#include "State.h"

#include <functional>

class AlertCenter;
class Clock;
class ErrorSink;
class QTimer;

class CheckScheduler {
public:
    // Writes a finished check into the state (by account Id) and clears PotokIdet.
    using Handover = std::function<void(AppState&, const CheckResult&)>;

    // gate: the protection gate, asked before each check; events: the event handling inside the
    // waits; errors: where a failure the scheduler absorbs is reported.
    CheckScheduler(AppState& state, AlertCenter& alert, CheckRunner& runner, const Clock& clock, QTimer& timerProvEm,
                   QTimer& timerProvPotok, Handover handover, CheckGate& gate, EventPump& events, ErrorSink& errors);

    void ProvPochtu(bool vse);
    void ZapuskConect(const AListEm& em);
    void OstanovConect();
    void ZhdatConect(int ms);
    void Pauza(int ms);

    // The ticks of the check timer and the watchdog (the window connects the timers), and the
    // button "Проверить" with its tray menu item.
    void Timer_ProvEmTimer();
    void Timer_ProvPotokTimer();
    void Button_ProvEmlClick();
    // An account was added. A tick that found no account left the check timer off; the new
    // account is then checked one interval from now, without waiting for the settings' apply.
    void accountAdded();
    // One check of one account outside the passes (the server said its INBOX changed): the same
    // checking picture, check and composition as a pass makes, gate included. False when a pass or
    // a check runs already: the caller asks again when told that it ended (onCheckEnded). True
    // when done, or when the account is gone.
    bool checkAccountNow(quint64 emId);
    // Told (on the main thread) whenever a check or a pass has ended, so a check that had to wait
    // can be made then.
    void onCheckEnded(std::function<void()> ended) { m_checkEnded = std::move(ended); }
    bool busy() const { return m_passes > 0 || m_s.PotokIdet; }

    // The check interval in milliseconds, kept within what a timer can hold.
    static int checkIntervalMs(qint32 provEmSek);

    // The program is ending: waits return at once from now on.
    void shutDown();

private:
    AppState& m_s;
    AlertCenter& m_alert;
    CheckRunner& m_runner;
    const Clock& m_clock;
    QTimer& m_provEm;
    QTimer& m_provPotok;
    Handover m_handover;
    CheckGate& m_gate;
    EventPump& m_events;
    ErrorSink& m_errors;
    bool m_ending = false;
    bool m_waitingForAccount = false; // the check timer is off because a tick found no account
    int m_passes = 0;                 // passes and single checks in progress, nested ones included
    std::function<void()> m_checkEnded;
    void checkEnded();
};
