// The main window: construction of the pages, start-up, the first paint, hiding in the tray and
// the end of the program; see the header.
#include "TAAForm1.h"

#include "AccountsController.h"
#include "Autostart.h"
#include "CheckRunner.h"
#include "DesktopShell.h"
#include "MachineKeyProtection.h"
#include "Paths.h"
#include "ReminderAlertsAdapter.h"
#include "SkinDialog.h"
#include "SkinMessage.h"
#include "SoundPlayer.h"
#include "Yazik.h"
#include "YazikOkna.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {
// Runs one start-up step; its failure is ignored and start-up goes on.
template <class F> void guarded(F&& step) {
    try {
        step();
    } catch (...) {
    }
}
} // namespace

TAAForm1::TAAForm1(FormServices services, QWidget* parent) : QMainWindow(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("AAForm1"));
    setWindowTitle(QStringLiteral("Lorvu Mail"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    if (!m_services.sound) {
        m_ownSound = std::make_unique<CanberraSound>();
        m_services.sound = m_ownSound.get();
    }
    if (!m_services.protection) {
        m_ownProtection = std::make_unique<MachineKeyProtection>(MachineKeyProtection::ForCurrentUser());
        m_services.protection = m_ownProtection.get();
    }
    m_dialogs = m_services.dialogs;
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<SkinMessage>(m_state, *m_services.sound, this);
        m_dialogs = m_ownDialogs.get();
    }
    m_shell = m_services.shell;
    if (!m_shell) {
        m_ownShell = std::make_unique<DesktopShell>();
        m_shell = m_ownShell.get();
    }

    Timer_ProvEm.setObjectName(QStringLiteral("Timer_ProvEm"));
    Timer_ProvPotok.setObjectName(QStringLiteral("Timer_ProvPotok"));
    Timer_MorgIcon.setObjectName(QStringLiteral("Timer_MorgIcon"));
    TimerSobtiy.setObjectName(QStringLiteral("TimerSobtiy"));
    Timer_ProvPotok.setInterval(10000);
    Timer_MorgIcon.setInterval(700);
    TimerSobtiy.setInterval(1000);
    Timer_MorgIcon.start();

    buildPages();
    TrayIcon = new SystemTray(this);
    // A window of its own: it must show while the main window is hidden in the tray, which some
    // window managers refuse to a tool window of a hidden parent.
    AdvAlertWindow1 = new AlertWindow(nullptr);
    PasswordDialog = new PassDialog(this);
    Accounts = new AccountsController(m_state, *m_dialogs, *m_shell, *GroupBox_NastrEm, Panel_Nastr->Check_ProvVseSrazu,
                                      this);
    connectComponents();
    wireMail();
    wireProtection();
    wireReminders();
    sozdatNastroiki();

    FormCreate();

    // Centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TAAForm1::~TAAForm1() {
    delete AdvAlertWindow1;
}

void TAAForm1::buildPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    TabSheet_NOsn = new QWidget;
    TabSheet_NOsn->setObjectName(QStringLiteral("TabSheet_NOsn"));
    GroupBox_NastrEm = new AccountsGroup(TabSheet_NOsn);
    GroupBox_Pism = new LettersGroup(TabSheet_NOsn);
    Panel_Nastr = new MailSettingsPanel(TabSheet_NOsn);
    Button_Prim = new QPushButton(QStringLiteral("Применить / Сохранить"), TabSheet_NOsn);
    Button_Prim->setObjectName(QStringLiteral("Button_Prim"));
    {
        auto* v = new QVBoxLayout(TabSheet_NOsn);
        v->setContentsMargins(4, 4, 4, 4);
        v->setSpacing(4);
        v->addWidget(GroupBox_NastrEm, 3);
        v->addWidget(GroupBox_Pism, 2);
        v->addWidget(Panel_Nastr);
        v->addWidget(Button_Prim);
    }

    TabSheet_Budilnik = new QWidget;
    TabSheet_Budilnik->setObjectName(QStringLiteral("TabSheet_Budilnik"));
    GroupBox_NastrSob = new RemindersGroup(TabSheet_Budilnik);
    Panel_NastrN = new ReminderSettingsPanel(TabSheet_Budilnik);
    GroupBox_Sobty = new EventsGroup(TabSheet_Budilnik);
    Button_PrimN = new QPushButton(QStringLiteral("Применить / Сохранить"), TabSheet_Budilnik);
    Button_PrimN->setObjectName(QStringLiteral("Button_PrimN"));
    {
        auto* v = new QVBoxLayout(TabSheet_Budilnik);
        v->setContentsMargins(4, 4, 4, 4);
        v->setSpacing(4);
        v->addWidget(GroupBox_NastrSob, 3);
        v->addWidget(Panel_NastrN);
        v->addWidget(GroupBox_Sobty, 2);
        v->addWidget(Button_PrimN);
    }

    TabSheet_NNP = new QWidget;
    TabSheet_NNP->setObjectName(QStringLiteral("TabSheet_NNP"));
    ScrollBox_NNP = new LinksPage(TabSheet_NNP);
    {
        auto* v = new QVBoxLayout(TabSheet_NNP);
        v->setContentsMargins(4, 4, 4, 4);
        v->addWidget(ScrollBox_NNP);
    }

    PageControl1->addTab(TabSheet_NOsn, CentrTab(QStringLiteral("Почта")));
    PageControl1->addTab(TabSheet_Budilnik, CentrTab(QStringLiteral("Напоминания")));
    PageControl1->addTab(TabSheet_NNP, CentrTab(QStringLiteral("Наши программы")));
}

void TAAForm1::connectComponents() {
    connect(&Timer_ProvEm, &QTimer::timeout, this, [this] { guarded([this] { Timer_ProvEmTimer(); }); });
    connect(&Timer_ProvPotok, &QTimer::timeout, this, [this] { guarded([this] { Timer_ProvPotokTimer(); }); });
    connect(&Timer_MorgIcon, &QTimer::timeout, this, [this] { guarded([this] { Timer_MorgIconTimer(); }); });
    connect(&TimerSobtiy, &QTimer::timeout, this, [this] { guarded([this] { TimerSobtiyTimer(); }); });

    connect(TrayIcon->ObnovProvEm, &QAction::triggered, this, [this] { Button_ProvEmlClick(); });
    connect(TrayIcon->OtkrProg, &QAction::triggered, this, &TAAForm1::TrayIconDblClick);
    connect(TrayIcon->PokazSoob, &QAction::triggered, this, &TAAForm1::PokazSoobClick);
    connect(TrayIcon->Clear_Soob, &QAction::triggered, this, &TAAForm1::Clear_SoobClick);
    connect(TrayIcon->Vihod, &QAction::triggered, this, &TAAForm1::VihodClick);
    connect(TrayIcon, &SystemTray::clicked, this, [this] { TrayIconClick(); });
    connect(TrayIcon, &SystemTray::doubleClicked, this, &TAAForm1::TrayIconDblClick);
    connect(TrayIcon, &SystemTray::availabilityChanged, this, &TAAForm1::trayHostChanged);

    connect(Panel_Nastr->Button_Skin, &QPushButton::clicked, this, &TAAForm1::Button_SkinClick);
    connect(Panel_Nastr->Button_Help, &QToolButton::clicked, this, &TAAForm1::Button_HelpClick);
    connect(Panel_Nastr->Poblagodar, &QToolButton::clicked, this, &TAAForm1::PoblagodarClick);
    connect(Panel_Nastr->Button_ProvEml, &QToolButton::clicked, this, [this] { Button_ProvEmlClick(); });
    connect(ScrollBox_NNP, &LinksPage::linkClicked, this, &TAAForm1::LinkLabel_NPClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TAAForm1::PageControl1Change);
}

void TAAForm1::FormCreate() {
    PageControl1->setCurrentIndex(0);
    // The seven lists of the state start empty.
    ObnovPaneli(int(m_state.ListPism.size() + m_state.ListSobty.size()));
    setFixedWidth(kShirina);
    m_state.PapkaProg = m_services.papkaProg.isEmpty() ? ShippedFilesFolder(QCoreApplication::applicationDirPath())
                                                       : m_services.papkaProg;
    while (m_state.PapkaProg.size() > 1 && m_state.PapkaProg.endsWith(QLatin1Char('/')))
        m_state.PapkaProg.chop(1);
    // The time servers may take seconds to answer or not answer at all; the query runs meanwhile
    // and only a start-up check that needs the date waits for it.
    startNetworkDate();
    m_state.TekKompId = GetKompId();
    m_reminders->NuliVremeniSob();
    guarded([this] {
        ChitatYazikTxt(m_state);
        guarded([this] { PrimYazikOkna(); });
    });
    guarded([this] { ChtenieDannyh(); });
    guarded([this] { m_reminders->obnovitStroki(); });
    m_state.PervPaint = true;
    guarded([this] { SkinData.setCurrent(m_state.Nastr.SkinIndex); });
    StilOkna(m_state.Nastr.SkinIndex);
    guarded([this] {
        if (NuzhenPovtorYazika(m_state))
            PrimYazikOkna();
    });
}

void TAAForm1::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    FormPaint();
}

void TAAForm1::FormPaint() {
    // Only the first paint does anything. Its work may open dialogs and hide the window, which a
    // paint handler must not do, so it runs right after the paint.
    if (!m_state.PervPaint || m_pervayaOtrisovkaZaprosena)
        return;
    m_pervayaOtrisovkaZaprosena = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ProvZapusk()) {
                ZapolnNastr();
                if (m_state.Nastr.VTray)
                    SkrytVTrey();
                TimerSobtiy.start();
            }
            m_pervayaOtrisovkaSdelana = true;
            Q_EMIT pervayaOtrisovka();
        },
        Qt::QueuedConnection);
}

void TAAForm1::SkrytVTrey() {
    TrayIcon->setTrayVisible(true);
    if (TrayIcon->available()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    } else if (!isMinimized()) {
        // Without a notification area a hidden window could not be found again: keep it minimised.
        showMinimized();
    }
}

void TAAForm1::trayHostChanged(bool available) {
    if (!TrayIcon->isTrayVisible() || m_zavershen)
        return; // the window is on the screen; the icon waits until it hides
    if (available && isVisible() && !isMinimized()) {
        // Brought back from the task bar while there was no tray: the icon is for a hidden window.
        TrayIcon->setTrayVisible(false);
    } else if (available && isMinimized()) {
        // Kept minimised while there was no tray: now it can go where the user asked.
        SkrytVTrey();
    } else if (!available && isHidden()) {
        // The panel went away with our icon: keep the window reachable from the task bar.
        showMinimized();
    }
}

void TAAForm1::PokazatOkno() {
    TrayIcon->setTrayVisible(false);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TAAForm1::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !m_pervayaOtrisovkaSdelana)
        return;
    if (!isMinimized()) {
        // Without a tray host the window comes back from the task bar, not from the tray: show
        // the Letters and event-log groups as a return from the tray would.
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        if (change->oldState() & Qt::WindowMinimized)
            ObnovPaneli(int(m_state.ListPism.size() + m_state.ListSobty.size()));
        return;
    }
    if (TrayIcon->isTrayVisible() && !TrayIcon->available())
        return; // already "in the tray" as a minimised window
    // Hiding from inside the state change confuses some window managers; do it right after.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isMinimized())
                return;
            SkrytVTrey();
            guarded([this] { ProvPochtu(false); });
        },
        Qt::QueuedConnection);
}

void TAAForm1::closeEvent(QCloseEvent* e) {
    Zavershenie();
    e->accept();
}

void TAAForm1::VihodClick() {
    Zavershenie();
}

void TAAForm1::Zavershenie() {
    if (m_zavershen)
        return;
    m_zavershen = true;
    guarded([this] { OstanovConect(); });
    QThread::msleep(300);
    TrayIcon->setTrayVisible(false);
    AdvAlertWindow1->hide();
    if (m_services.quit)
        m_services.quit();
    else
        QCoreApplication::quit();
    m_dialogs->StandZvuk();
}

void TAAForm1::TrayIconDblClick() {
    m_state.SchetPotok = 0;
    guarded([this] { OstanovConect(); });
    QThread::msleep(200);
    ObnovPaneli(int(m_state.ListPism.size() + m_state.ListSobty.size()));
    QThread::msleep(100);
    PokazatOkno();
}

void TAAForm1::PokazSoobClick() {
    AdvAlertWindow1->showAlert();
    m_dialogs->StandZvuk();
}

void TAAForm1::Clear_SoobClick() {
    AdvAlertWindow1->clearMessages();
    m_state.ListVidSoob.clear();
    m_state.IdetSob = false;
    TrayIcon->setHint(QString());
    m_dialogs->StandZvuk();
}

void TAAForm1::PrimYazikOkna() {
    YazikOkna priemnik(*this);
    PrimYazik(m_state, priemnik, *m_dialogs);
}

void TAAForm1::StilOkna(int skinIndex) {
    AdvAlertWindow1->setStyleByName(Skins::alertStyle(skinIndex));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    AdvAlertWindow1->setAlertSize(Skins::alertSize(m_state.Nastr.OtobrTextEm, size));
}

void TAAForm1::ObnovPaneli(int extra) {
    const qsizetype n = qsizetype(m_state.ListPism.size() + m_state.ListSobty.size()) + extra;
    GroupBox_Pism->setVisible(n > 0);
    GroupBox_Sobty->setVisible(n > 0);
    setFixedHeight(n != 0 ? kVysotaVelika : kVysotaMala);
    derzhatNaEkrane();
}

void TAAForm1::derzhatNaEkrane() {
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

void TAAForm1::PageControl1Change(int index) {
    if (index == 2) {
        setFixedWidth(kShirinaSsylki);
        derzhatNaEkrane();
        ObnovPaneli(1);
    } else {
        setFixedWidth(kShirinaStranic);
        ObnovPaneli(int(m_state.ListPism.size() + m_state.ListSobty.size()));
    }
}

void TAAForm1::Button_SkinClick() {
    m_dialogs->StandZvuk();
    const std::optional<int> chosen = SkinDialog::choose(SkinData.current(), this);
    if (chosen)
        SkinData.setCurrent(*chosen);
    if (SkinData.current() >= 0)
        m_state.Nastr.SkinIndex = quint8(SkinData.current());
    m_dialogs->StandZvuk();
}

void TAAForm1::openInProgramFolder(const QString& fileName) {
    guarded([&] { m_shell->open(DobavSlash(m_state.PapkaProg) + fileName); });
}

void TAAForm1::Button_HelpClick() {
    openInProgramFolder(QStringLiteral("LorvuMail_help.html"));
    m_dialogs->StandZvuk();
}

void TAAForm1::PoblagodarClick() {
    openInProgramFolder(QStringLiteral("LorvuMail_thanks.html"));
    m_dialogs->StandZvuk();
}

void TAAForm1::LinkLabel_NPClick(int entry) {
    if (entry >= 0 && entry < LinksPage::kEntries) {
        const QString address = LinksPage::entries()[size_t(entry)].address;
        if (address.contains(QStringLiteral("://")))
            guarded([&] { m_shell->open(address); });
        else
            openInProgramFolder(address);
    }
    m_dialogs->StandZvuk();
}
