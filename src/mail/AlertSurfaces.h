// What the mail logic drives on the screen, as two small interfaces: the pop-up alert window (a
// stack of HTML messages shown one at a time) and the main window with its tray icon, Letters
// list and panels. The window implements them with widgets; tests implement them with recording
// fakes. The logic keeps its own copy of what it has set (tray picture and hint), so nothing here
// needs to be read back but the alert's current message and whether the tray icon is shown.
#pragma once

#include <QString>

class AlertWindow {
public:
    virtual ~AlertWindow() = default;
    // Appends a message (the small HTML subset: <b>, <br>, centred paragraphs).
    virtual void addMessage(const QString& html) = 0;
    virtual void clearMessages() = 0;
    virtual int messageCount() const = 0;
    // The message shown, -1 when there is none.
    virtual int currentMessage() const = 0;
    virtual void setCurrentMessage(int index) = 0;
    virtual void showAlert() = 0;
    virtual void hideAlert() = 0;
};

class MailWindowView {
public:
    virtual ~MailWindowView() = default;
    // Tray pictures: 0 rest, 1..9 that many unread, 10 ten or more, 11 checking, 12 reminder.
    virtual void setTrayPicture(int picture) = 0;
    virtual void setTrayHint(const QString& hint) = 0;
    // The unread total changed; where there is no tray the window shows it in its title.
    virtual void setUnreadCount(int count) = 0;
    // True while the window is hidden in the tray and the tray icon stands for it.
    virtual bool trayShown() const = 0;
    // False on desktops without a notification area: the window is then minimised normally.
    virtual bool trayAvailable() const = 0;
    virtual void hideToTray() = 0;
    virtual void restoreFromTray() = 0;
    // Draws the attention of the user to the window's task-bar entry.
    virtual void flashTaskbar() = 0;
    virtual void setLettersRowCount(int rows) = 0;
    // The Letters and event-log groups, and the window height that goes with them.
    virtual void setPanels(bool visible, int height) = 0;
    virtual void setWindowWidth(int width) = 0;
};
