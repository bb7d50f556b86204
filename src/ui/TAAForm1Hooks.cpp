// The window's hooks into the parts that are wired in separately: the computer identifier, the
// network date, the data file, the start-up check, the settings fill, mail checking, the tray
// blinking and the reminders. Until a part is wired in, its hook does nothing (the start-up
// check passes), so the window runs on its own.
#include "TAAForm1.h"

#include "AccountsController.h"
#include "DataFile.h"
#include "MailController.h"

QString TAAForm1::GetKompId() {
    return {};
}

qint32 TAAForm1::PoluchDataSeti() {
    return 0;
}

void TAAForm1::ChtenieDannyh() {
    ::ChtenieDannyh(m_state, FailDannyh(m_state.PapkaProg), protection(), *m_dialogs);
}

bool TAAForm1::ProvZapusk() {
    m_state.PervPaint = false;
    return true;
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
