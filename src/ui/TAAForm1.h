// The main window "Lorvu Mail" and the program's composition root. It owns the program's state,
// resolves the outside services once (WindowServices), builds its parts (WindowParts) and then
// every controller in one place, in the order they depend on each other, each handed only the
// widgets, timers and services it works on. It runs the start-up and the shut-down and is a
// switchboard: the handlers here read widgets, call the logic libraries and write widgets back.
#pragma once

#include "CheckGate.h"
#include "FormServices.h"
#include "State.h"

#include <QMainWindow>

#include <memory>

class AccessGate;
class AccountsController;
class ErrorReport;
class MailController;
class IdleWatchers;
class WakeUpDetector;
class NetworkDateQuery;
class QuitWatch;
class ReminderAlerts;
class ReminderTicks;
class RemindersController;
class SettingsController;
class UnsavedChanges;
class WindowServices;
struct WindowParts;

class TAAForm1 : public QMainWindow, public CheckGate {
    Q_OBJECT
public:
    explicit TAAForm1(FormServices services = {}, QWidget* parent = nullptr);
    ~TAAForm1() override;

    AppState& state() { return m_state; }
    // The controls, timers and components, for the program's entry point and the tests.
    WindowParts& parts() { return *m_parts; }
    IdleWatchers& idleWatchers() { return *m_idle; }
    WakeUpDetector* wakeUps() { return m_wake.get(); } // null until the start-up check passed
    // The controllers that tests drive directly.
    AccountsController& accounts() { return *m_accounts; }
    RemindersController& reminders() { return *m_reminders; }
    MailController& mail() { return *m_mail; }

    // The end of the program, and where start-up has got to (TAAForm1End.cpp). The user's ways
    // out (the window closed, "Выход") ask about unsaved changes; a quit signal, the session's end
    // and the application quitting save them unasked, since nobody is there to answer.
    void Zavershenie();
    void endUnattended();     // save what is unsaved, then Zavershenie
    void saveUnattended();    // the session is about to end: save what is unsaved, go on running
    bool hasUnsavedChanges(); // accounts, reminders or settings the data file does not hold
    bool isFinished() const { return m_finished; }
    bool firstPaintDone() const { return m_firstPaintDone; }

    // Shared operations of the window.
    void applyWindowLanguage();   // PrimYazik on this window's controls
    void StilOkna(int skinIndex); // the alert window's style and size follow the skin
    void ObnovPaneli(int extra);  // show or hide the Letters and event-log groups
    void hideToTray();            // hide into the tray (minimise where there is none)
    void showWindow();            // bring the window back from the tray
    bool DostupOk() override;     // the mail-check gate

public Q_SLOTS:
    void Button_SkinClick();
    void Button_HelpClick();
    void PoblagodarClick();
    void LinkLabel_NPClick(int entry);
    void VihodClick();
    void TrayIconDblClick();
    void PokazSoobClick();
    void Clear_SoobClick();
    void PageControl1Change(int index);
    void Button_ProvEmlClick();
    void TrayIconClick();
    void Timer_ProvEmTimer();
    void Timer_ProvPotokTimer();
    void Timer_MorgIconTimer();
    void TimerSobtiyTimer();

Q_SIGNALS:
    void firstPaint(); // the first paint's work is done (tests wait for it)

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    static constexpr int kWidth = 535;              // width after start-up
    static constexpr int kHeightWithoutLists = 642; // height without the Letters and event-log groups
    static constexpr int kHeightWithLists = 812;    // height with them

    // Construction, in this order (TAAForm1.cpp, TAAForm1Mail.cpp, TAAForm1Reminders.cpp,
    // TAAForm1Settings.cpp).
    void buildControllers();
    void buildMail();
    void buildReminders();
    void buildAccounts();
    void buildSettings();
    void connectComponents();

    // Start-up, the first paint and the data file.
    void FormCreate();
    void FormPaint();
    void ChtenieDannyh();
    void tellKeyProblem();
    void ZapisDannyh();  // throws DataFileError
    void trackChanges(); // from the first fill on, the end asks about or saves what is unsaved
    bool confirmEnd();   // the user's way out: true to end now, false to stay
    void ZapolnNastr();
    void startDirectoryDownload(); // off the main thread

    // Mail checking.
    void OstanovConect();
    void ProvPochtu(bool vse);

    // The protection (TAAForm1Protection.cpp).
    QString GetKompId();
    qint32 PoluchDataSeti(); // the network date, waiting for the query when it is still running
    bool ProvZapusk();       // the start-up password check; false when the program ends
    void refreshLists();     // the account and reminder rows start afresh

    void openInProgramFolder(const QString& fileName);
    void keepOnScreen();                  // after a size change: keep the window on its screen
    void trayHostChanged(bool available); // a tray host appeared or went away
    int messageCount() const;             // letters and events, for ObnovPaneli

    // Destroyed in reverse: the controllers before the parts and services they borrow.
    AppState m_state;
    std::unique_ptr<WindowServices> m_services;
    std::unique_ptr<ErrorReport> m_errors;
    std::unique_ptr<WindowParts> m_parts;
    std::unique_ptr<NetworkDateQuery> m_dataSeti;
    std::unique_ptr<AccessGate> m_gate;
    std::unique_ptr<UnsavedChanges> m_unsaved;
    std::unique_ptr<QuitWatch> m_quitWatch;
    std::unique_ptr<MailController> m_mail;
    std::unique_ptr<IdleWatchers> m_idle;   // IDLE beside the timer, once the start-up check passed
    std::unique_ptr<WakeUpDetector> m_wake; // started with the watchers
    void startIdleWatchers();
    std::unique_ptr<ReminderAlerts> m_reminderAlerts;
    std::unique_ptr<RemindersController> m_reminders;
    std::unique_ptr<ReminderTicks> m_reminderTicks; // when TimerSobtiy runs
    std::unique_ptr<AccountsController> m_accounts;
    std::unique_ptr<SettingsController> m_settings;
    bool m_firstPaintRequested = false;
    bool m_firstPaintDone = false;
    bool m_finished = false;
};
