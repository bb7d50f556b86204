// The window's hooks into the parts that are wired in separately: the computer identifier, the
// network date, the data file, the start-up check, the settings fill, mail checking, the tray
// blinking and the reminders. Until a part is wired in, its hook does nothing (the start-up
// check passes), so the window runs on its own.
#include "TAAForm1.h"

#include "AccountsController.h"
#include "DataFile.h"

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

void TAAForm1::OstanovConect() {}

void TAAForm1::ProvPochtu(bool) {}

void TAAForm1::Button_ProvEmlClick() {}

void TAAForm1::TrayIconClick() {}

void TAAForm1::Timer_ProvEmTimer() {}

void TAAForm1::Timer_ProvPotokTimer() {}

void TAAForm1::Timer_MorgIconTimer() {}

void TAAForm1::TimerSobtiyTimer() {
    m_reminders->TimerSobtiyTimer();
}
