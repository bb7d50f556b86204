// Wiring of the mail logic to the window's widgets; see the header.
#include "MailController.h"

#include "CheckHandover.h"
#include "TAAForm1.h"

#include <QApplication>

MailController::MailController(TAAForm1& window, CheckRunner& runner, SoundPlayer& player, const Clock& clock)
    : QObject(&window), m_w(window), m_alerts(window.state(), *window.AdvAlertWindow1, *window.TrayIcon, *this,
                                              window.shell(), window.dialogs(), player, window.Timer_MorgIcon),
      m_scheduler(window.state(), m_alerts, runner, clock, window.Timer_ProvEm, window.Timer_ProvPotok,
                  &applyCheckResult) {
    AlertWindow* alert = window.AdvAlertWindow1;
    connect(alert, &AlertWindow::messageClicked, this, [this](int) { m_alerts.AlertClick(); });
    connect(alert, &AlertWindow::closeClicked, this, [this] { m_alerts.AlertClose(); });
    connect(alert, &AlertWindow::messageDeleted, this, [this](int index) { m_alerts.AlertDeleteMessage(index); });

    VirtualListView* list = window.GroupBox_Pism->ListView_Pism;
    AppState& st = window.state();
    list->listModel()->setRowText([&st](int row, int column) {
        if (row < 0 || row >= int(st.ListPism.size()))
            return QString();
        return TekstStolbcaPism(*st.ListPism[size_t(row)], column);
    });
    connect(list, &QAbstractItemView::doubleClicked, this,
            [this, list](const QModelIndex&) { m_alerts.ListView_PismDblClick(list->selectedRow()); });
}

QString MailController::TekstStolbcaPism(const AListPism& p, int column) {
    switch (column) {
    case 0:
        return AlertCenter::DataVremya(p.DT);
    case 1:
        return p.Login + QLatin1Char('@') + p.Domain;
    case 2:
        return p.Name;
    case 3:
        return p.Subject;
    default:
        return QString();
    }
}

bool MailController::hiddenInTray() const {
    return m_w.TrayIcon->isTrayVisible() && m_w.TrayIcon->available();
}

void MailController::flashTaskbar() {
    QApplication::alert(&m_w);
}

void MailController::setLettersRowCount(int rows) {
    m_w.GroupBox_Pism->ListView_Pism->setRowCount(rows);
}

void MailController::setUnreadCount(int count) {
    // With a notification area the tray icon carries the count.
    if (m_w.TrayIcon->available())
        return;
    m_w.setWindowTitle(count > 0 ? QStringLiteral("Lorvu Mail (%1)").arg(count) : QStringLiteral("Lorvu Mail"));
}
