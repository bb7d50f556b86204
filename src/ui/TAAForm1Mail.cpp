// The mail side of the main window: the controller that ties the check scheduling and the
// new-mail alert to the window's timers, alert window, tray icon and Letters list, and the
// window's handlers that pass through to it.
#include "AccountsController.h"
#include "AccountsGroup.h"
#include "AlertWindow.h"
#include "ErrorReport.h"
#include "IdleWatchers.h"
#include "LettersGroup.h"
#include "MailController.h"
#include "OAuthTokens.h"
#include "SystemTray.h"
#include "TAAForm1.h"
#include "VirtualListView.h"
#include "WakeUpDetector.h"
#include "WindowParts.h"
#include "WindowServices.h"

void TAAForm1::buildMail() {
    WindowParts& p = *m_parts;
    const MailWidgets widgets{*this,          *p.AdvAlertWindow1, *p.TrayIcon,     *p.GroupBox_Pism->ListView_Pism,
                              p.Timer_ProvEm, p.Timer_ProvPotok,  p.Timer_MorgIcon};
    const WindowServices& s = *m_services;
    m_mail = std::make_unique<MailController>(
        m_state, widgets, MailServices{s.shell, s.dialogs, s.runner, s.player, s.clock, *this, *m_errors});
    m_idle = std::make_unique<IdleWatchers>(m_state, m_mail->scheduler(), *this, IdleTimings{}, s.tokens);
}

// Accounts added, edited, moved or deleted show in the account list; the watchers follow it (a
// watcher whose account is unchanged goes on untouched). After a sleep or a freeze they start anew.
void TAAForm1::startIdleWatchers() {
    m_idle->follow();
    static const SystemWakeClocks clocks;
    m_wake = std::make_unique<WakeUpDetector>(clocks);
    connect(m_wake.get(), &WakeUpDetector::wokeUp, m_idle.get(), [this] {
        if (!m_finished)
            m_idle->wakeUp();
    });
    m_wake->start();
    QAbstractItemModel* accounts = m_parts->GroupBox_NastrEm->ListView_Em->model();
    const auto follow = [this] {
        if (!m_finished)
            m_idle->follow();
    };
    connect(accounts, &QAbstractItemModel::modelReset, m_idle.get(), follow);
    connect(accounts, &QAbstractItemModel::rowsInserted, m_idle.get(), follow);
    connect(accounts, &QAbstractItemModel::rowsRemoved, m_idle.get(), follow);
    connect(accounts, &QAbstractItemModel::dataChanged, m_idle.get(), follow);
    connect(m_accounts.get(), &AccountsController::signedIn, m_idle.get(), [this](quint64 emId) {
        if (!m_finished)
            m_idle->renew(emId);
    });
}

void TAAForm1::OstanovConect() {
    // At the end of the program a pass that is waiting must not wait on.
    if (m_finished) {
        m_mail->scheduler().shutDown();
        m_idle->stopAll();
    }
    m_mail->scheduler().OstanovConect();
}

void TAAForm1::ProvPochtu(bool vse) {
    m_mail->scheduler().ProvPochtu(vse);
}

void TAAForm1::Button_ProvEmlClick() {
    m_mail->scheduler().Button_ProvEmlClick();
}

void TAAForm1::TrayIconClick() {
    m_mail->alerts().TrayIconClick();
}

void TAAForm1::Timer_ProvEmTimer() {
    m_mail->scheduler().Timer_ProvEmTimer();
}

void TAAForm1::Timer_ProvPotokTimer() {
    m_mail->scheduler().Timer_ProvPotokTimer();
}

void TAAForm1::Timer_MorgIconTimer() {
    m_mail->alerts().Timer_MorgIconTimer();
}
