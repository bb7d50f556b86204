// The tray icon; see the header.
#include "SystemTray.h"

#include "Pictures.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

SystemTray::SystemTray(QWidget* menuParent) : QObject(menuParent) {
    setObjectName(QStringLiteral("TrayIcon"));
    for (int i = 0; i < TrayView::PictureCount; ++i)
        m_pictures[size_t(i)] = Pictures::tray(i);

    PopupMenu1 = new QMenu(menuParent);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, Pictures::Knopka picture) {
        QAction* a = PopupMenu1->addAction(Pictures::button(picture), caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ObnovProvEm = item("ObnovProvEm", QStringLiteral("Проверить"), Pictures::Knopka::Check);
    OtkrProg = item("OtkrProg", QStringLiteral("Открыть"), Pictures::Knopka::Open);
    PokazSoob = item("PokazSoob", QStringLiteral("Показать"), Pictures::Knopka::Show);
    Clear_Soob = item("Clear_Soob", QStringLiteral("Очистить сообщения"), Pictures::Knopka::Clear);
    PopupMenu1->addSeparator();
    Vihod = item("Vihod", QStringLiteral("Выход"), Pictures::Knopka::Exit);

    m_hostPresent = QSystemTrayIcon::isSystemTrayAvailable();
    if (m_hostPresent)
        createIcon();
    auto* watch = new QTimer(this);
    watch->setObjectName(QStringLiteral("TrayHostWatch"));
    connect(watch, &QTimer::timeout, this, &SystemTray::watchHost);
    watch->start(kWatchMs);
}

void SystemTray::createIcon() {
    m_icon = new QSystemTrayIcon(QIcon(m_pictures[size_t(m_picture)]), this);
    m_icon->setContextMenu(PopupMenu1);
    m_icon->setToolTip(m_hint.isEmpty() ? QStringLiteral("Lorvu Mail") : m_hint);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
        else if (r == QSystemTrayIcon::DoubleClick)
            Q_EMIT doubleClicked();
    });
    m_icon->setVisible(m_visible);
}

void SystemTray::watchHost() {
    const bool present = QSystemTrayIcon::isSystemTrayAvailable();
    if (present == m_hostPresent)
        return;
    m_hostPresent = present;
    if (present) {
        if (!m_icon) {
            createIcon();
        } else if (m_visible) {
            // A restarted panel knows nothing of icons docked in its predecessor: dock again.
            m_icon->hide();
            m_icon->show();
        }
    }
    Q_EMIT availabilityChanged(available());
}

SystemTray::~SystemTray() {
    if (m_icon)
        m_icon->hide();
}

void SystemTray::setPicture(int index) {
    if (index < 0 || index >= TrayView::PictureCount || index == m_picture)
        return;
    m_picture = index;
    if (m_icon)
        m_icon->setIcon(QIcon(m_pictures[size_t(index)]));
}

void SystemTray::setHint(const QString& hint) {
    m_hint = hint;
    if (m_icon)
        m_icon->setToolTip(hint.isEmpty() ? QStringLiteral("Lorvu Mail") : hint);
}

void SystemTray::setTrayVisible(bool visible) {
    m_visible = visible;
    if (m_icon)
        m_icon->setVisible(visible);
}
