// The main window's controls, timers and components under their own names: the three pages and
// their groups, the two apply buttons, the four timers, the skin engine, the tray icon, the alert
// window and the password dialog. The window builds them once and hands each controller the few
// it works on; the program's entry point and the tests reach them through TAAForm1::parts().
#pragma once

#include "Skins.h"
#include "WakeAlarm.h"

#include <QTimer>

#include <memory>

class AccountsGroup;
class AlertWindow;
class EventsGroup;
class LettersGroup;
class LinksPage;
class MailSettingsPanel;
class PassDialog;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QWidget;
class ReminderSettingsPanel;
class RemindersGroup;
class SystemTray;

struct WindowParts {
    // Makes every part; the widgets become children of `window`, its central widget the pages.
    explicit WindowParts(QMainWindow& window);
    ~WindowParts();

    // Pages and their groups.
    QTabWidget* PageControl1;
    QWidget* TabSheet_NOsn;
    QWidget* TabSheet_Budilnik;
    QWidget* TabSheet_NNP;
    AccountsGroup* GroupBox_NastrEm;
    LettersGroup* GroupBox_Pism;
    MailSettingsPanel* Panel_Nastr;
    QPushButton* Button_Prim;
    RemindersGroup* GroupBox_NastrSob;
    ReminderSettingsPanel* Panel_NastrN;
    EventsGroup* GroupBox_Sobty;
    QPushButton* Button_PrimN;
    LinksPage* ScrollBox_NNP;

    // Timers: mail checks, the check watchdog, tray blinking and sound repetition, reminders.
    QTimer Timer_ProvEm;
    QTimer Timer_ProvPotok;
    QTimer Timer_MorgIcon;
    QTimer TimerSobtiy;
    // TimerSobtiy's single wake-up while the reminders have nothing to do (ReminderTicks).
    WakeAlarm ReminderWake;

    // Components.
    SkinEngine SkinData;
    SystemTray* TrayIcon;
    // A window of its own: it must show while the main window is hidden in the tray, which some
    // window managers refuse to a tool window of a hidden parent.
    std::unique_ptr<AlertWindow> AdvAlertWindow1;
    PassDialog* PasswordDialog;

private:
    void buildMailPage();
    void buildRemindersPage();
};
