// The tray icon; see the header.
#include "SystemTray.h"

#include "Pictures.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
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

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon = new QSystemTrayIcon(QIcon(m_pictures[TrayView::Rest]), this);
        m_icon->setContextMenu(PopupMenu1);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger)
                Q_EMIT clicked();
            else if (r == QSystemTrayIcon::DoubleClick)
                Q_EMIT doubleClicked();
        });
    }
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
