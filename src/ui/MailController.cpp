// Wiring of the mail logic to the window's widgets; see the header.
#include "MailController.h"

#include "AlertWindow.h"
#include "CheckHandover.h"
#include "SystemTray.h"
#include "VirtualListView.h"

#include <QApplication>

// Joins the alert logic and the check scheduler to the window's widgets, in both directions.
// Clicks in the alert window and the Letters list go to m_alerts, while the logic reaches the
// window through the view functions below, with this object as their view. The scheduler is given
// m_alerts and m_events, so both must stay declared before it. The unread count and the failure
// lines are kept here, because the title is always rebuilt from the two together.
MailController::MailController(AppState& st, const MailWidgets& w, const MailServices& s)
    : m_w(w), m_alerts(st, w.alert, w.tray, *this, s.shell, s.dialogs, s.player, w.blinkTimer, s.errors),
      m_scheduler(st, m_alerts, s.runner, s.clock, w.checkTimer, w.watchdogTimer, &applyCheckResult, s.gate, m_events,
                  s.errors) {
    AlertWindow* alert = &w.alert;
    connect(alert, &AlertWindow::messageClicked, this, [this](int) { m_alerts.AlertClick(); });
    connect(alert, &AlertWindow::closeClicked, this, [this] { m_alerts.AlertClose(); });
    connect(alert, &AlertWindow::messageDeleted, this, [this](int index) { m_alerts.AlertDeleteMessage(index); });
    wireLetters(st);
}

void MailController::wireLetters(AppState& st) {
    VirtualListView* list = &m_w.letters;
    // The reader holds st by reference, so the state must outlive the list. The row count is set
    // separately through setLettersRowCount, so a row may lie past the end of ListPism; its cells
    // are blank.
    list->listModel()->setRowText([&st](int row, int column) {
        if (row < 0 || row >= int(st.ListPism.size()))
            return QString();
        return letterColumnText(*st.ListPism[size_t(row)], column);
    });
    connect(list, &QAbstractItemView::doubleClicked, this,
            [this, list](const QModelIndex&) { m_alerts.ListView_PismDblClick(list->selectedRow()); });
}

QString MailController::letterColumnText(const AListPism& p, int column) {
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
    return m_w.tray.isTrayVisible() && m_w.tray.available();
}

void MailController::flashTaskbar() {
    QApplication::alert(&m_w.window);
}

void MailController::setLettersRowCount(int rows) {
    m_w.letters.setRowCount(rows);
}

void MailController::setUnreadCount(int count) {
    // Stored before updateTitle, which reads the member and may return without touching the title.
    m_unread = count;
    updateTitle();
}

void MailController::setCheckFailures(const QStringList& lines) {
    m_failures = lines;
    updateTitle();
    Q_EMIT checkFailuresChanged();
}

void MailController::updateTitle() {
    // With a notification area the tray icon carries the count and its hint the failures.
    if (m_w.tray.available())
        return;
    // Three unread letters and the failures "a" and "b" give "Lorvu Mail (3) - a; b"; a count of
    // zero leaves out the brackets.
    QString title = m_unread > 0 ? QStringLiteral("Lorvu Mail (%1)").arg(m_unread) : QStringLiteral("Lorvu Mail");
    if (!m_failures.isEmpty())
        title += QStringLiteral(" - ") + m_failures.join(QStringLiteral("; "));
    m_w.window.setWindowTitle(title);
}
