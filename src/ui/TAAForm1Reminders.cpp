// The reminders page of the main window: its controller over the group's widgets and the event
// log, the scheduler's tick and the alert side it reports to.
#include "MailController.h"
#include "ReminderAlertsAdapter.h"
#include "TAAForm1.h"

void TAAForm1::wireReminders() {
    const Clock& clock = m_services.clock ? *m_services.clock : m_systemClock;
    // Reminder and mail messages share the mail side's alert, tray, blinking and sounds.
    m_reminderAlerts = std::make_unique<AlertCenterReminderAlerts>(
        m_pochta->alerts(), *m_pochta, [this](int extra) { ObnovPaneli(extra); },
        [this] { return SohranitPosleUdaleniya(*this); });
    RemindersWidgets w;
    w.Time_Sob = GroupBox_NastrSob->Time_Sob;
    w.Date_Sob = GroupBox_NastrSob->Date_Sob;
    w.Edit_Sob = GroupBox_NastrSob->Edit_Sob;
    w.Check_Dni = GroupBox_NastrSob->dni();
    w.Button_DobavSob = GroupBox_NastrSob->Button_DobavSob;
    w.Button_RedaktSob = GroupBox_NastrSob->Button_RedaktSob;
    w.Button_UdalSob = GroupBox_NastrSob->Button_UdalSob;
    w.ListView_Sob = GroupBox_NastrSob->ListView_Sob;
    w.ListView_Sobty = GroupBox_Sobty->ListView_Sobty;
    // TimerSobtiy is connected to TimerSobtiyTimer with the other timers.
    m_reminders =
        std::make_unique<RemindersController>(m_state, clock, *m_dialogs, *m_reminderAlerts, w, nullptr, QLocale());
}
