// The once-a-second reminder scheduler. Each tick recomputes the time left of every reminder,
// warns ahead of a reminder's moment, announces it when it comes (or, when the user asks for it,
// announces today's reminders that have already passed), logs each alert in the event log, and
// removes date-bound reminders that have passed, saving the data file after each removal.
// What it needs of the window, the alert, the tray, the sound and the data file goes through
// ReminderViews and ReminderAlerts, so a test drives one tick at an exact instant and sees everything it caused.
#pragma once

#include "ReminderTimes.h"
#include "State.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

class Clock;

// The reminder lists on the screen.
class ReminderViews {
public:
    virtual ~ReminderViews() = default;
    // The reminders page is the one shown, so its list should follow the clock.
    virtual bool reminderPageActive() const = 0;
    virtual void repaintReminderList() = 0;
    // ListSob lost a record: the list view takes the new row count and repaints.
    virtual void reminderCountChanged() = 0;
    // ListSobty grew by one: the log view takes the new row count and selects the newest row.
    virtual void eventLogAppended() = 0;
};

// The alert window, the tray icon, the sound and the data file, shared with the mail side.
class ReminderAlerts {
public:
    virtual ~ReminderAlerts() = default;
    // The main window is hidden in the tray; otherwise an alert flashes its task-bar button.
    virtual bool hiddenInTray() const = 0;
    virtual void flashTaskbarButton() = 0;
    // Adds one message to the alert window and shows it (kind 2 with no letter for a reminder).
    virtual void DobavSoob(const QString& html, quint8 kind, AListPism* letter) = 0;
    virtual void setTray(int picture, const QString& hint) = 0;
    virtual void IgratZvuk(bool standard, const QString& file) = 0;
    // Switches the blink timer on, which also repeats the reminder sound.
    virtual void startBlinking() = 0;
    virtual void ObnovPaneli(int extra) = 0;
    // Writes the data file. False when it failed; the user has been told.
    virtual bool ZapisDannyh() = 0;
};

// The alert message for a reminder: an optional warning header, the day and time, and the text,
// each as a centred bold line. The reminder's text is shown as typed, never read as markup.
QString ReminderAlertMessage(const AListSob& r, bool warning, const QDateTime& now, const QStringList& lines,
                             const QLocale& locale);

class ReminderScheduler {
public:
    ReminderScheduler(AppState& state, const Clock& clock, ReminderViews& views, ReminderAlerts& alerts,
                      QLocale locale = QLocale());

    // One tick of TimerSobtiy.
    void TimerSobtiyTimer();

private:
    struct Flags {
        bool pastToday = false;
        bool warning = false;
        bool due = false;
        bool dateDue = false;
    };
    // What one tick reads of the clock.
    struct Tick {
        QDateTime now;
        qint64 t = 0; // milliseconds since 1970, UTC
        qint32 today = 0;
        int weekday = 1; // 1 Monday .. 7 Sunday
        double timeOfDay = 0;
        LocalZoneWindow zone{0};
        qint64 dayStart = 0; // the instant today began
    };
    void examine(AListSob& r, const ReminderMoments& m, const Tick& k);
    Flags decide(const AListSob& r, const ReminderMoments& m, const Tick& k) const;
    void giveAlert(AListSob& r, bool warning, const QDateTime& now);

    AppState& m_state;
    const Clock& m_clock;
    ReminderViews& m_views;
    ReminderAlerts& m_alerts;
    QLocale m_locale;
    // A tick that shows a box (a failed save) runs a nested event loop; the timer must not start
    // a second tick inside the first.
    bool m_inTick = false;
};
