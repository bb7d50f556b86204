// The reminders page of the main window: its controller over the group's widgets and the event
// log, the scheduler's tick and the alert side it reports to.
#include "ErrorReport.h"
#include "EventsGroup.h"
#include "MailController.h"
#include "ReminderAlertsAdapter.h"
#include "RemindersController.h"
#include "RemindersGroup.h"
#include "TAAForm1.h"
#include "UnsavedChanges.h"
#include "WindowParts.h"
#include "WindowServices.h"

void TAAForm1::buildReminders() {
    // Reminder and mail messages share the mail side's alert, tray, blinking and sounds.
    m_reminderAlerts = std::make_unique<AlertCenterReminderAlerts>(
        m_mail->alerts(), *m_mail, [this](int extra) { ObnovPaneli(extra); },
        [this] {
            const bool saved = saveAfterRemoval(m_state, m_services->protection, *m_errors);
            if (saved)
                m_unsaved->dataSaved(m_state);
            return saved;
        });
    const RemindersGroup& g = *m_parts->GroupBox_NastrSob;
    RemindersWidgets w;
    w.Time_Sob = g.Time_Sob;
    w.Date_Sob = g.Date_Sob;
    w.Edit_Sob = g.Edit_Sob;
    w.Check_Dni = g.weekdayBoxes();
    w.Button_DobavSob = g.Button_DobavSob;
    w.Button_RedaktSob = g.Button_RedaktSob;
    w.Button_UdalSob = g.Button_UdalSob;
    w.ListView_Sob = g.ListView_Sob;
    w.ListView_Sobty = m_parts->GroupBox_Sobty->ListView_Sobty;
    // TimerSobtiy is connected to TimerSobtiyTimer with the other timers.
    m_reminders = std::make_unique<RemindersController>(m_state, m_services->clock, m_services->dialogs, *m_errors,
                                                        *m_reminderAlerts, w, nullptr, QLocale());
}

void TAAForm1::TimerSobtiyTimer() {
    m_reminders->TimerSobtiyTimer();
}
