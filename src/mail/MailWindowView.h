// What the mail logic needs of the main window besides the alert window (AlertView) and the tray
// icon (TrayView): whether it is hidden in the tray, the task-bar flash, the Letters list's row
// count and the unread total, which the window shows in its title where the desktop has no
// notification area. The window implements it; tests use a recording fake.
#pragma once

#include <QStringList>

class MailWindowView {
public:
    virtual ~MailWindowView() = default;
    // True while the window is hidden behind a real tray icon (it has no task-bar entry then).
    virtual bool hiddenInTray() const = 0;
    // Draws the user's attention to the window's task-bar entry.
    virtual void flashTaskbar() = 0;
    virtual void setLettersRowCount(int rows) = 0;
    virtual void setUnreadCount(int count) = 0;
    // "login@domain: what failed" for each account whose latest check failed; empty when none.
    // The window shows them in its title where there is no notification area, and marks the
    // accounts' rows.
    virtual void setCheckFailures(const QStringList& lines) = 0;
};
