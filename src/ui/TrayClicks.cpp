// Clicks and double clicks on the tray icon; see the header.
#include "TrayClicks.h"

#include <QGuiApplication>
#include <QStyleHints>

// Holds a press back in a single-shot timer: a second press while it runs emits doubleClicked(),
// otherwise the timeout emits clicked().
TrayClicks::TrayClicks(QObject* parent) : QObject(parent) {
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, &TrayClicks::clicked);
}

void TrayClicks::press() {
    if (m_pending.isActive()) {
        m_pending.stop();
        Q_EMIT doubleClicked();
        return;
    }
    m_pending.start(interval());
}

void TrayClicks::doublePress() {
    // Drops a press still waiting, so its timeout cannot add clicked() to this double click.
    m_pending.stop();
    Q_EMIT doubleClicked();
}

int TrayClicks::interval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}
