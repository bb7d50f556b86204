// The main window: the composition of its services, parts and controllers, start-up, the first
// paint and hiding in the tray; see the header. The end of the program is in TAAForm1End.cpp.
#include "TAAForm1.h"

#include "AccessGate.h"
#include "AccountsController.h"
#include "AlertWindow.h"
#include "ErrorReport.h"
#include "EventsGroup.h"
#include "IdleWatchers.h"
#include "LanguageTables.h"
#include "LettersGroup.h"
#include "LinksPage.h"
#include "MailController.h"
#include "MailSettingsPanel.h"
#include "NetworkDate.h"
#include "Paths.h"
#include "QuitWatch.h"
#include "ReminderTicks.h"
#include "RemindersController.h"
#include "SettingsController.h"
#include "Shell.h"
#include "SkinDialog.h"
#include "SystemTray.h"
#include "UnsavedChanges.h"
#include "UserDialogs.h"
#include "WakeUpDetector.h"
#include "WindowLanguageReceiver.h"
#include "WindowParts.h"
#include "WindowServices.h"
#include "Yazik.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QWindowStateChangeEvent>

TAAForm1::TAAForm1(FormServices services, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("AAForm1"));
    setWindowTitle(QStringLiteral("Lorvu Mail"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    m_services = std::make_unique<WindowServices>(std::move(services), m_state, this);
    m_errors = std::make_unique<ErrorReport>(m_services->errorBox);
    m_parts = std::make_unique<WindowParts>(*this);
    m_dataSeti = std::make_unique<NetworkDateQuery>();
    m_gate = std::make_unique<AccessGate>();
    m_unsaved = std::make_unique<UnsavedChanges>();
    m_quitWatch = std::make_unique<QuitWatch>();
    m_parts->Timer_MorgIcon.start();
    buildControllers();
    connectComponents();

    FormCreate();

    // Centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TAAForm1::~TAAForm1() = default;

// Every controller, in the order they need each other: the reminders report through the mail
// side's alert, and the settings fill reaches the account and reminder rows.
void TAAForm1::buildControllers() {
    buildMail();
    buildReminders();
    buildAccounts();
    buildSettings();
}

void TAAForm1::buildAccounts() {
    m_accounts = std::make_unique<AccountsController>(
        m_state, m_services->dialogs, m_services->shell, *m_errors, *m_parts->GroupBox_NastrEm,
        m_parts->Panel_Nastr->Check_ProvVseSrazu,
        AccountsController::SignIn{*m_services->tokens, m_services->browser, m_services->clock});
    connect(m_accounts.get(), &AccountsController::accountAdded, this, [this] { m_mail->scheduler().accountAdded(); });
    connect(m_mail.get(), &MailController::checkFailuresChanged, m_accounts.get(),
            &AccountsController::checkFailuresChanged);
}

void TAAForm1::connectComponents() {
    WindowParts& p = *m_parts;
    auto tick = [this](QTimer& timer, const char* what, void (TAAForm1::*handler)()) {
        connect(&timer, &QTimer::timeout, this,
                [this, what, handler] { m_errors->logged(what, [&] { (this->*handler)(); }); });
    };
    tick(p.Timer_ProvEm, "Timer_ProvEm", &TAAForm1::Timer_ProvEmTimer);
    tick(p.Timer_ProvPotok, "Timer_ProvPotok", &TAAForm1::Timer_ProvPotokTimer);
    tick(p.Timer_MorgIcon, "Timer_MorgIcon", &TAAForm1::Timer_MorgIconTimer);

    connect(p.TrayIcon->ObnovProvEm, &QAction::triggered, this, [this] { Button_ProvEmlClick(); });
    connect(p.TrayIcon->OtkrProg, &QAction::triggered, this, &TAAForm1::TrayIconDblClick);
    connect(p.TrayIcon->PokazSoob, &QAction::triggered, this, &TAAForm1::PokazSoobClick);
    connect(p.TrayIcon->Clear_Soob, &QAction::triggered, this, &TAAForm1::Clear_SoobClick);
    connect(p.TrayIcon->Vihod, &QAction::triggered, this, &TAAForm1::VihodClick);
    connect(p.TrayIcon, &SystemTray::clicked, this, [this] { TrayIconClick(); });
    connect(p.TrayIcon, &SystemTray::doubleClicked, this, &TAAForm1::TrayIconDblClick);
    connect(p.TrayIcon, &SystemTray::availabilityChanged, this, &TAAForm1::trayHostChanged);

    connect(p.Panel_Nastr->Button_Skin, &QPushButton::clicked, this, &TAAForm1::Button_SkinClick);
    connect(p.Panel_Nastr->Button_Help, &QToolButton::clicked, this, &TAAForm1::Button_HelpClick);
    connect(p.Panel_Nastr->Poblagodar, &QToolButton::clicked, this, &TAAForm1::PoblagodarClick);
    connect(p.Panel_Nastr->Button_ProvEml, &QToolButton::clicked, this, [this] { Button_ProvEmlClick(); });
    connect(p.ScrollBox_NNP, &LinksPage::linkClicked, this, &TAAForm1::LinkLabel_NPClick);
    connect(p.PageControl1, &QTabWidget::currentChanged, this, &TAAForm1::PageControl1Change);
}

int TAAForm1::messageCount() const {
    return int(m_state.ListPism.size() + m_state.ListSobty.size());
}

void TAAForm1::FormCreate() {
    m_parts->PageControl1->setCurrentIndex(0);
    // The seven lists of the state start empty.
    ObnovPaneli(messageCount());
    setFixedWidth(kWidth);
    m_state.PapkaProg = m_services->papkaProg.isEmpty() ? ShippedFilesFolder(QCoreApplication::applicationDirPath())
                                                        : m_services->papkaProg;
    while (m_state.PapkaProg.size() > 1 && m_state.PapkaProg.endsWith(QLatin1Char('/')))
        m_state.PapkaProg.chop(1);
    // The time servers may take seconds to answer or not answer at all; the query runs meanwhile
    // and only a start-up check that needs the date waits for it.
    m_dataSeti->start(m_services->networkDate);
    m_state.TekKompId = GetKompId();
    m_reminders->NuliVremeniSob();
    // The guarded steps: a failure is logged and start-up goes on with the next step.
    m_errors->logged("the language of yazik.txt", [this] {
        readLanguageTxt(m_state);
        m_errors->logged("PrimYazik", [this] { applyWindowLanguage(); });
    });
    m_errors->logged("ChtenieDannyh", [this] { ChtenieDannyh(); });
    m_errors->logged("the reminder rows", [this] { m_reminders->resetRows(); });
    m_state.PervPaint = true;
    m_errors->logged("the skin", [this] { m_parts->SkinData.setCurrent(m_state.Nastr.SkinIndex); });
    StilOkna(m_state.Nastr.SkinIndex);
    m_errors->logged("the language after loading", [this] {
        if (languageNeedsReapply(m_state))
            applyWindowLanguage();
    });
}

void TAAForm1::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    FormPaint();
}

void TAAForm1::FormPaint() {
    // Only the first paint does anything. Its work may open dialogs and hide the window, which a
    // paint handler must not do, so it runs right after the paint.
    if (!m_state.PervPaint || m_firstPaintRequested)
        return;
    m_firstPaintRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ProvZapusk()) {
                ZapolnNastr();
                trackChanges();
                startIdleWatchers();
                if (m_state.Nastr.VTray)
                    hideToTray();
                m_parts->TimerSobtiy.start();
            }
            m_firstPaintDone = true;
            Q_EMIT firstPaint();
        },
        Qt::QueuedConnection);
}

void TAAForm1::hideToTray() {
    m_parts->TrayIcon->setTrayVisible(true);
    if (m_parts->TrayIcon->available()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    } else if (!isMinimized()) {
        // Without a notification area a hidden window could not be found again: keep it minimised.
        showMinimized();
    }
}

void TAAForm1::trayHostChanged(bool available) {
    if (!m_parts->TrayIcon->isTrayVisible() || m_finished)
        return; // the window is on the screen; the icon waits until it hides
    if (available && isVisible() && !isMinimized()) {
        // Brought back from the task bar while there was no tray: the icon is for a hidden window.
        m_parts->TrayIcon->setTrayVisible(false);
    } else if (available && isMinimized()) {
        // Kept minimised while there was no tray: now it can go where the user asked.
        hideToTray();
    } else if (!available && isHidden()) {
        // The panel went away with our icon: keep the window reachable from the task bar.
        showMinimized();
    }
}

void TAAForm1::showWindow() {
    m_parts->TrayIcon->setTrayVisible(false);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TAAForm1::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !m_firstPaintDone)
        return;
    if (!isMinimized()) {
        // Without a tray host the window comes back from the task bar, not from the tray: show
        // the Letters and event-log groups as a return from the tray would.
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        if (change->oldState() & Qt::WindowMinimized)
            ObnovPaneli(messageCount());
        return;
    }
    if (m_parts->TrayIcon->isTrayVisible() && !m_parts->TrayIcon->available())
        return; // already "in the tray" as a minimised window
    // Hiding from inside the state change confuses some window managers; do it right after.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isMinimized())
                return;
            hideToTray();
            m_errors->logged("ProvPochtu", [this] { ProvPochtu(false); });
        },
        Qt::QueuedConnection);
}

void TAAForm1::TrayIconDblClick() {
    m_state.SchetPotok = 0;
    m_errors->logged("OstanovConect", [this] { OstanovConect(); });
    QThread::msleep(200);
    ObnovPaneli(messageCount());
    QThread::msleep(100);
    showWindow();
}

void TAAForm1::PokazSoobClick() {
    m_parts->AdvAlertWindow1->showAlert();
    m_services->dialogs.StandZvuk();
}

void TAAForm1::Clear_SoobClick() {
    m_parts->AdvAlertWindow1->clearMessages();
    m_state.ListVidSoob.clear();
    m_state.IdetSob = false;
    m_parts->TrayIcon->setHint(QString());
    m_services->dialogs.StandZvuk();
}

void TAAForm1::applyWindowLanguage() {
    WindowLanguageReceiver receiver(*this, *m_parts->PageControl1, *m_parts->PasswordDialog, m_state.Nastr.Lang);
    PrimYazik(m_state, receiver, m_services->dialogs, *m_errors);
    m_parts->ScrollBox_NNP->setHeading(linksPageHeading(m_state.Nastr.Lang));
    if (m_accounts)
        m_accounts->languageChanged();
}

void TAAForm1::StilOkna(int skinIndex) {
    m_parts->AdvAlertWindow1->setStyleByName(Skins::alertStyle(skinIndex));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    m_parts->AdvAlertWindow1->setAlertSize(Skins::alertSize(m_state.Nastr.OtobrTextEm, size));
}

void TAAForm1::ObnovPaneli(int extra) {
    const qsizetype n = qsizetype(m_state.ListPism.size() + m_state.ListSobty.size()) + extra;
    m_parts->GroupBox_Pism->setVisible(n > 0);
    m_parts->GroupBox_Sobty->setVisible(n > 0);
    setFixedHeight(n != 0 ? kHeightWithLists : kHeightWithoutLists);
    keepOnScreen();
}

void TAAForm1::keepOnScreen() {
    const QScreen* screen = this->screen();
    if (!isVisible() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint p = frame.topLeft();
    if (frame.right() > area.right())
        p.setX(qMax(area.left(), area.right() - frame.width() + 1));
    if (frame.bottom() > area.bottom())
        p.setY(qMax(area.top(), area.bottom() - frame.height() + 1));
    if (p != frame.topLeft())
        move(p);
}

void TAAForm1::PageControl1Change(int) {
    // Every page fits the window as it is: a change of page keeps its size and its place.
    ObnovPaneli(messageCount());
}

void TAAForm1::Button_SkinClick() {
    m_services->dialogs.StandZvuk();
    const std::optional<int> chosen = SkinDialog::choose(m_parts->SkinData.current(), this);
    if (chosen)
        m_parts->SkinData.setCurrent(*chosen);
    if (m_parts->SkinData.current() >= 0)
        m_state.Nastr.SkinIndex = quint8(m_parts->SkinData.current());
    m_services->dialogs.StandZvuk();
}

void TAAForm1::openInProgramFolder(const QString& fileName) {
    // The shell's failure is ignored; the click ends as usual.
    m_errors->logged("opening a file", [&] { m_services->shell.open(DobavSlash(m_state.PapkaProg) + fileName); });
}

void TAAForm1::Button_HelpClick() {
    openInProgramFolder(QStringLiteral("LorvuMail_help.html"));
    m_services->dialogs.StandZvuk();
}

void TAAForm1::PoblagodarClick() {
    openInProgramFolder(QStringLiteral("LorvuMail_thanks.html"));
    m_services->dialogs.StandZvuk();
}

void TAAForm1::LinkLabel_NPClick(int entry) {
    if (entry >= 0 && entry < LinksPage::kEntries) {
        const QString address = LinksPage::entries()[size_t(entry)].address;
        if (address.contains(QStringLiteral("://")))
            m_errors->logged("opening a link", [&] { m_services->shell.open(address); });
        else
            openInProgramFolder(address);
    }
    m_services->dialogs.StandZvuk();
}
