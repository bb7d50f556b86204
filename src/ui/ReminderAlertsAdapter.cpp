// The window side of the reminder alerts; see ReminderAlertsAdapter.h.
#include "ReminderAlertsAdapter.h"

#include "DataFile.h"
#include "TAAForm1.h"

#include <QApplication>

WindowReminderAlerts::WindowReminderAlerts(TAAForm1& window) : m_window(window) {}

bool WindowReminderAlerts::hiddenInTray() const {
    return m_window.TrayIcon->isTrayVisible();
}

void WindowReminderAlerts::flashTaskbarButton() {
    QApplication::alert(&m_window);
}

void WindowReminderAlerts::DobavSoob(const QString& html, quint8 vid, AListPism* pism) {
    m_window.state().ListVidSoob.push_back({vid, pism});
    AlertWindow* alert = m_window.AdvAlertWindow1;
    alert->addMessage(html);
    alert->setCurrentIndex(alert->count() - 1);
    alert->showAlert();
}

void WindowReminderAlerts::setTray(int picture, const QString& hint) {
    m_window.TrayIcon->setPicture(picture);
    m_window.TrayIcon->setHint(hint);
}

void WindowReminderAlerts::IgratZvuk(bool, const QString&) {
    // The desktop's information sound until the notification sound player is wired in.
    m_window.dialogs().StandZvuk();
}

void WindowReminderAlerts::startBlinking() {
    if (!m_window.Timer_MorgIcon.isActive())
        m_window.Timer_MorgIcon.start();
}

void WindowReminderAlerts::ObnovPaneli(int extra) {
    m_window.ObnovPaneli(extra);
}

bool WindowReminderAlerts::ZapisDannyh() {
    try {
        return ::ZapisDannyh(m_window.state(), FailDannyh(m_window.state().PapkaProg), m_window.protection());
    } catch (const DataFileError& e) {
        m_window.dialogs().SoobVnimanie(e.text(), true);
        return false;
    }
}
