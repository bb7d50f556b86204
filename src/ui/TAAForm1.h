// The main window "Lorvu Mail". It owns the program's state, its timers, the tray icon, the
// alert window and the dialogs, runs the start-up and the shut-down, and is a switchboard: each
// group of controls is a class of its own, and the handlers here read widgets, call the logic
// libraries and write widgets back. Steps that other parts of the program own are the hook
// methods at the end; they do nothing until those parts are wired in.
#pragma once

#include "AccessGate.h"
#include "AccountsGroup.h"
#include "AlertWindow.h"
#include "Clock.h"
#include "DataProtection.h"
#include "EventsGroup.h"
#include "HttpsGet.h"
#include "KompId.h"
#include "LettersGroup.h"
#include "LinksPage.h"
#include "MailSettingsPanel.h"
#include "NetworkDate.h"
#include "PassDialog.h"
#include "ReminderSettingsPanel.h"
#include "RemindersController.h"
#include "RemindersGroup.h"
#include "Shell.h"
#include "Skins.h"
#include "State.h"
#include "SystemSound.h"
#include "SystemTray.h"
#include "UserDialogs.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AccountsController;
class AutostartEntry;
class CheckRunner;
class MachineFacts;
class MailController;
class SettingsController;
class SoundPlayer;

// What the window talks to outside itself. Anything left empty gets the real desktop form;
// tests put in fakes and a folder of their own.
struct FormServices {
    UserDialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    SystemSound* sound = nullptr;
    DataProtection* protection = nullptr; // of the stored account passwords
    QString papkaProg;                    // empty: the executable's folder
    std::function<void()> quit;           // ends the message loop; empty: QCoreApplication::quit
    const Clock* clock = nullptr;         // empty: the system clock
    CheckRunner* runner = nullptr;        // the mail check worker; empty: the IMAP worker
    SoundPlayer* player = nullptr;        // notification sounds; empty: the desktop player
    AutostartEntry* autostart = nullptr;  // empty: the XDG autostart entry
    std::optional<HttpsRequest> directoryRequest; // the server directory download; empty: ZaprosImap()
    MachineFacts* facts = nullptr;        // the computer identifier's sources; empty: this machine's
    ProbeSerialsStep probeStep;           // the disk identity probe's step of the identifier; empty: none
    std::function<qint32()> networkDate;  // the network date query; empty: the built-in time servers
};

class TAAForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TAAForm1(FormServices services = {}, QWidget* parent = nullptr);
    ~TAAForm1() override;

    AppState& state() { return m_state; }
    UserDialogs& dialogs() { return *m_dialogs; }
    DataProtection& protection() { return *m_services.protection; }
    SettingsController& nastroiki() { return *m_nastroiki; }  // the settings page
    void ZapisDannyh();  // saves the data file; throws DataFileError
    Shell& shell() { return *m_shell; }
    RemindersController& reminders() { return *m_reminders; }
    MailController& pochta() { return *m_pochta; }

    static constexpr int kShirina = 535;        // width after start-up
    static constexpr int kVysotaMala = 642;     // height without the Letters and event-log groups
    static constexpr int kVysotaVelika = 812;   // height with them
    static constexpr int kShirinaSsylki = 1100; // width on the links page
    static constexpr int kShirinaStranic = 533; // width when coming back from the links page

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

    // Components.
    SkinEngine SkinData;
    SystemTray* TrayIcon;
    AlertWindow* AdvAlertWindow1;
    PassDialog* PasswordDialog;

    // Handlers of the account group "Настройки E-mail".
    AccountsController* Accounts;

    // Start-up, first paint and the end of the program.
    void FormCreate();
    void Zavershenie();
    bool zavershen() const { return m_zavershen; }
    bool pervayaOtrisovkaSdelana() const { return m_pervayaOtrisovkaSdelana; }

    // Shared operations of the window.
    void PrimYazikOkna();         // PrimYazik on this window's controls
    void StilOkna(int skinIndex); // the alert window's style and size follow the skin
    void ObnovPaneli(int extra);  // show or hide the Letters and event-log groups
    void SkrytVTrey();  // hide into the tray (minimise where there is none)
    void PokazatOkno(); // bring the window back from the tray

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

Q_SIGNALS:
    void pervayaOtrisovka(); // the first paint's work is done (tests wait for it)

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

public:
    // The protection (TAAForm1Protection.cpp).
    QString GetKompId();
    void startNetworkDate(); // starts the network date query on its worker
    qint32 PoluchDataSeti(); // the network date, waiting for the query when it is still running
    bool ProvZapusk();       // the start-up password check; false when the program ends
    bool DostupOk();         // the mail-check gate

    // Hooks into parts that are wired in separately (TAAForm1Hooks.cpp).
    void ChtenieDannyh();
    void ZapolnNastr();
    void OstanovConect();
    void ProvPochtu(bool vse);
    void Button_ProvEmlClick();
    void TrayIconClick();
    void Timer_ProvEmTimer();
    void Timer_ProvPotokTimer();
    void Timer_MorgIconTimer();
    void TimerSobtiyTimer();

private:
    void buildPages();
    void connectComponents();
    void wireReminders();
    void wireMail();
    void FormPaint();
    void openInProgramFolder(const QString& fileName);
    void derzhatNaEkrane(); // after a size change: keep the window on its screen
    void trayHostChanged(bool available); // a tray host appeared or went away
    void sozdatNastroiki(); // the settings page's controller (TAAForm1Settings.cpp)
    void startDirectoryDownload(); // the directory download, off the main thread
    void wireProtection();  // the mail-check gate (TAAForm1Protection.cpp)

    AppState m_state;
    FormServices m_services;
    std::unique_ptr<SystemSound> m_ownSound;
    std::unique_ptr<UserDialogs> m_ownDialogs;
    std::unique_ptr<Shell> m_ownShell;
    std::unique_ptr<DataProtection> m_ownProtection;
    std::unique_ptr<AutostartEntry> m_ownAutostart;
    SettingsController* m_nastroiki = nullptr;
    UserDialogs* m_dialogs = nullptr;
    Shell* m_shell = nullptr;
    SystemClock m_systemClock;
    std::unique_ptr<ReminderAlerts> m_reminderAlerts;
    std::unique_ptr<RemindersController> m_reminders;
    std::unique_ptr<CheckRunner> m_ownRunner;
    std::unique_ptr<SoundPlayer> m_ownPlayer;
    MailController* m_pochta = nullptr;
    std::unique_ptr<MachineFacts> m_ownFacts;
    NetworkDateQuery m_dataSeti;
    AccessGate m_gate;
    bool m_pervayaOtrisovkaZaprosena = false;
    bool m_pervayaOtrisovkaSdelana = false;
    bool m_zavershen = false;
};
