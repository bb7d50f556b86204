// The reminders page of the main window: its controller over the group's widgets and the event
// log, the scheduler's tick and the alert side it reports to.
#include "ErrorReport.h"
#include "EventsGroup.h"
#include "MailController.h"
#include "ReminderAlertsAdapter.h"
#include "ReminderTicks.h"
#include "RemindersController.h"
#include "RemindersGroup.h"
#include "TAAForm1.h"
#include "UnsavedChanges.h"
#include "VirtualListView.h"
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
    m_reminders = std::make_unique<RemindersController>(m_state, m_services->clock, m_services->dialogs, *m_errors,
                                                        *m_reminderAlerts, w, QLocale());

    // TimerSobtiy ticks each second only while that shows or decides something; a tick shows
    // nothing when it fails, and the next one tries again.
    const auto listShown = [this, w] {
        return (w.ListView_Sob->isVisible() || w.ListView_Sobty->isVisible()) && !isMinimized();
    };
    const auto tick = [this] { m_errors->logged("TimerSobtiy", [this] { TimerSobtiyTimer(); }); };
    m_reminderTicks = std::make_unique<ReminderTicks>(m_parts->TimerSobtiy, m_parts->ReminderWake, m_state,
                                                      m_services->clock, listShown, tick);
    m_reminderTicks->watch(w.ListView_Sob);
    m_reminderTicks->watch(w.ListView_Sobty);
    m_reminderTicks->watch(this);
}

void TAAForm1::TimerSobtiyTimer() {
    m_reminders->TimerSobtiyTimer();
}
