// The mail side of the main window: the scheduling of checks and the new-mail alert logic wired
// to the alert window, the tray icon, the Letters list and three timers. It owns the two logic
// objects and implements what they need of the window (the task-bar flash, the Letters row count,
// the unread count in the title where the desktop has no notification area). The window's handlers
// and the reminder side call in through scheduler() and alerts().
#pragma once

#include "AlertCenter.h"
#include "CheckScheduler.h"
#include "MailWindowView.h"
#include "NestedEventLoop.h"

#include <QObject>

class AlertWindow;
class CheckRunner;
class Clock;
class ErrorSink;
class QTimer;
class QWidget;
class SoundPlayer;
class SystemTray;
class VirtualListView;

// The widgets and timers the mail side works on; all belong to the window.
struct MailWidgets {
    QWidget& window; // flashes in the task bar and carries the unread count in its title
    AlertWindow& alert;
    SystemTray& tray;
    VirtualListView& letters; // ListView_Pism
    QTimer& checkTimer;       // Timer_ProvEm
    QTimer& watchdogTimer;    // Timer_ProvPotok
    QTimer& blinkTimer;       // Timer_MorgIcon
};

// The outside services the mail side uses.
struct MailServices {
    Shell& shell;
    UserDialogs& dialogs;
    CheckRunner& runner;
    SoundPlayer& player;
    const Clock& clock;
    CheckGate& gate;   // the protection gate of the checks
    ErrorSink& errors; // where the logic reports the failures it absorbs
};

class MailController : public QObject, public MailWindowView {
    Q_OBJECT
public:
    MailController(AppState& st, const MailWidgets& w, const MailServices& s);

    AlertCenter& alerts() { return m_alerts; }
    CheckScheduler& scheduler() { return m_scheduler; }

    // The four cells of row `row` of the Letters list.
    static QString letterColumnText(const AListPism& p, int column);

    // MailWindowView
    bool hiddenInTray() const override;
    void flashTaskbar() override;
    void setLettersRowCount(int rows) override;
    void setUnreadCount(int count) override;
    void setCheckFailures(const QStringList& lines) override;

Q_SIGNALS:
    // A composition set the accounts' check failures (the account rows show them).
    void checkFailuresChanged();

private:
    void wireLetters(AppState& st);
    void updateTitle();

    MailWidgets m_w;
    int m_unread = 0;
    QStringList m_failures;
    NestedEventLoop m_events; // the event handling inside the scheduler's waits
    AlertCenter m_alerts;
    CheckScheduler m_scheduler;
};
