// The mail side of the main window: the scheduling of checks and the new-mail alert logic wired
// to the window's timers, alert window, tray icon and Letters list. It owns the two logic objects
// and implements what they need of the window (the task-bar flash, the Letters row count, the
// unread count in the title where the desktop has no notification area). The window's hooks and
// the reminder side call in through scheduler() and alerts().
#pragma once

#include "AlertCenter.h"
#include "CheckScheduler.h"
#include "MailWindowView.h"

#include <QObject>

class CheckRunner;
class Clock;
class SoundPlayer;
class TAAForm1;

class MailController : public QObject, public MailWindowView {
    Q_OBJECT
public:
    MailController(TAAForm1& window, CheckRunner& runner, SoundPlayer& player, const Clock& clock);

    AlertCenter& alerts() { return m_alerts; }
    CheckScheduler& scheduler() { return m_scheduler; }

    // The four cells of row `row` of the Letters list.
    static QString TekstStolbcaPism(const AListPism& p, int column);

    // MailWindowView
    bool hiddenInTray() const override;
    void flashTaskbar() override;
    void setLettersRowCount(int rows) override;
    void setUnreadCount(int count) override;

private:
    TAAForm1& m_w;
    AlertCenter m_alerts;
    CheckScheduler m_scheduler;
};
