// The window's hooks into the parts that are wired in separately: the data file, mail checking,
// the tray blinking and the reminders. The protection's hooks (the computer identifier, the
// network date, the start-up check) are in TAAForm1Protection.cpp.
#include "TAAForm1.h"

#include "AccountsController.h"
#include "DataFile.h"
#include "MailController.h"

void TAAForm1::ChtenieDannyh() {
    ::ChtenieDannyh(m_state, FailDannyh(m_state.PapkaProg), protection(), *m_dialogs);
}

void TAAForm1::OstanovConect() {
    // At the end of the program a pass that is waiting must not wait on.
    if (m_zavershen)
        m_pochta->scheduler().shutDown();
    m_pochta->scheduler().OstanovConect();
}

void TAAForm1::ProvPochtu(bool vse) {
    m_pochta->scheduler().ProvPochtu(vse);
}

void TAAForm1::Button_ProvEmlClick() {
    m_pochta->scheduler().Button_ProvEmlClick();
}

void TAAForm1::TrayIconClick() {
    m_pochta->alerts().TrayIconClick();
}

void TAAForm1::Timer_ProvEmTimer() {
    m_pochta->scheduler().Timer_ProvEmTimer();
}

void TAAForm1::Timer_ProvPotokTimer() {
    m_pochta->scheduler().Timer_ProvPotokTimer();
}

void TAAForm1::Timer_MorgIconTimer() {
    m_pochta->alerts().Timer_MorgIconTimer();
}

void TAAForm1::TimerSobtiyTimer() {
    m_reminders->TimerSobtiyTimer();
}
