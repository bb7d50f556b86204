// The notification-area icon with its 13 pictures, its hint and its menu PopupMenu1. Where the
// desktop has no notification area (no tray host, or the offscreen platform of the tests) no
// system icon exists, but the picture, the hint and the visibility are still kept, so the rest
// of the program runs unchanged and tests can read them. A program started with the session
// often runs before the panel that hosts tray icons, and panels restart: the tray watches for a
// host every few seconds, makes the system icon when one appears and shows it again after a
// panel came back.
#pragma once

#include "TrayView.h"

#include <QObject>
#include <QPixmap>

#include <array>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

class SystemTray : public QObject, public TrayView {
    Q_OBJECT
public:
    explicit SystemTray(QWidget* menuParent);
    ~SystemTray() override;

    // TrayView
    void setPicture(int index) override;
    int picture() const override { return m_picture; }
    void setHint(const QString& hint) override;
    QString hint() const override { return m_hint; }
    void setTrayVisible(bool visible) override;
    bool isTrayVisible() const override { return m_visible; }

    // True when the desktop shows tray icons; otherwise the window must not hide into one.
    bool available() const { return m_icon != nullptr && m_hostPresent; }
    // Looks for a tray host now (the timer does it every kWatchMs).
    void watchHost();
    static constexpr int kWatchMs = 2000;
    const QPixmap& pictureAt(int index) const { return m_pictures.at(size_t(index)); }

    QMenu* PopupMenu1;
    QAction* ObnovProvEm; // check now
    QAction* OtkrProg;    // bring the window back
    QAction* PokazSoob;   // show the alert window again
    QAction* Clear_Soob;  // delete every alert message
    QAction* Vihod;       // end the program

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    // A tray host appeared (true) or went away (false).
    void availabilityChanged(bool available);

private:
    void createIcon();

    std::array<QPixmap, TrayView::PictureCount> m_pictures;
    QSystemTrayIcon* m_icon = nullptr;
    int m_picture = TrayView::Rest;
    QString m_hint;
    bool m_visible = false;
    bool m_hostPresent = false;
};
