// The construction of the main window's parts; see WindowParts.h.
#include "WindowParts.h"

#include "AccountsGroup.h"
#include "AlertWindow.h"
#include "EventsGroup.h"
#include "LettersGroup.h"
#include "LinksPage.h"
#include "MailSettingsPanel.h"
#include "PassDialog.h"
#include "ReminderSettingsPanel.h"
#include "RemindersGroup.h"
#include "SystemTray.h"
#include "Yazik.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds the main window's widget tree and sets up its timers. The constructor makes the tab
// widget the central widget, builds each page with its groups as children of that page, and only
// then adds the pages as tabs. The pages start without a parent; adding the tab hands each to the
// tab widget, so the window deletes them and the raw pointers own nothing.
QVBoxLayout* pageLayout(QWidget* page) {
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);
    return v;
}

QPushButton* applyButton(const char* name, QWidget* page) {
    auto* b = new QPushButton(QStringLiteral("Применить / Сохранить"), page);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

WindowParts::WindowParts(QMainWindow& window) {
    PageControl1 = new QTabWidget(&window);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    window.setCentralWidget(PageControl1);
    buildMailPage();
    buildRemindersPage();

    TabSheet_NNP = new QWidget;
    TabSheet_NNP->setObjectName(QStringLiteral("TabSheet_NNP"));
    ScrollBox_NNP = new LinksPage(TabSheet_NNP);
    {
        auto* v = new QVBoxLayout(TabSheet_NNP);
        v->setContentsMargins(4, 4, 4, 4);
        v->addWidget(ScrollBox_NNP);
    }

    // The order of these calls fixes the tab indexes 0, 1 and 2. The pages must exist by now,
    // since the build methods assign the pointers used here.
    PageControl1->addTab(TabSheet_NOsn, CentrTab(QStringLiteral("Почта")));
    PageControl1->addTab(TabSheet_Budilnik, CentrTab(QStringLiteral("Напоминания")));
    PageControl1->addTab(TabSheet_NNP, CentrTab(QStringLiteral("Наши программы")));

    // No timer is started here. Timer_ProvEm also gets no interval, and a QTimer's default of 0
    // would fire on each pass of the event loop, so one must be set before it starts.
    Timer_ProvEm.setObjectName(QStringLiteral("Timer_ProvEm"));
    Timer_ProvPotok.setObjectName(QStringLiteral("Timer_ProvPotok"));
    Timer_MorgIcon.setObjectName(QStringLiteral("Timer_MorgIcon"));
    TimerSobtiy.setObjectName(QStringLiteral("TimerSobtiy"));
    Timer_ProvPotok.setInterval(10000);
    Timer_MorgIcon.setInterval(700);
    TimerSobtiy.setInterval(1000);

    TrayIcon = new SystemTray(&window);
    // Without a parent no widget deletes this one, so the unique_ptr owns it.
    AdvAlertWindow1 = std::make_unique<AlertWindow>(nullptr);
    PasswordDialog = new PassDialog(&window);
}

// Defined here, where AlertWindow is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
WindowParts::~WindowParts() = default;

void WindowParts::buildMailPage() {
    TabSheet_NOsn = new QWidget;
    TabSheet_NOsn->setObjectName(QStringLiteral("TabSheet_NOsn"));
    GroupBox_NastrEm = new AccountsGroup(TabSheet_NOsn);
    GroupBox_Pism = new LettersGroup(TabSheet_NOsn);
    Panel_Nastr = new MailSettingsPanel(TabSheet_NOsn);
    Button_Prim = applyButton("Button_Prim", TabSheet_NOsn);
    QVBoxLayout* v = pageLayout(TabSheet_NOsn);
    // Stretch factors share out the spare height about 3 to 2 between the two groups; the panel
    // and the button, with 0, take none of it.
    v->addWidget(GroupBox_NastrEm, 3);
    v->addWidget(GroupBox_Pism, 2);
    v->addWidget(Panel_Nastr);
    v->addWidget(Button_Prim);
}

void WindowParts::buildRemindersPage() {
    TabSheet_Budilnik = new QWidget;
    TabSheet_Budilnik->setObjectName(QStringLiteral("TabSheet_Budilnik"));
    GroupBox_NastrSob = new RemindersGroup(TabSheet_Budilnik);
    Panel_NastrN = new ReminderSettingsPanel(TabSheet_Budilnik);
    GroupBox_Sobty = new EventsGroup(TabSheet_Budilnik);
    Button_PrimN = applyButton("Button_PrimN", TabSheet_Budilnik);
    QVBoxLayout* v = pageLayout(TabSheet_Budilnik);
    v->addWidget(GroupBox_NastrSob, 3);
    v->addWidget(Panel_NastrN);
    v->addWidget(GroupBox_Sobty, 2);
    v->addWidget(Button_PrimN);
}
