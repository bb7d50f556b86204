// The notification-area icon with its 13 pictures, its hint and its menu PopupMenu1. Where the
// desktop has no notification area (no tray host, or the offscreen platform of the tests) no
// system icon exists, but the picture, the hint and the visibility are still kept, so the rest
// of the program runs unchanged and tests can read them.
//
// Two kinds of notification area exist. Today's desktops show StatusNotifierItems, announced on
// the session bus by a watcher (org.kde.StatusNotifierWatcher); older panels and plain window
// managers dock XEmbed icons. A program started with the session often runs before the panel,
// and panels restart, so the tray follows both: the watcher through the bus's NameOwnerChanged
// signal, and the XEmbed host by the X server's notice that the tray selection changed owner
// (TrayHostNotice); only an X server without XFixes leaves a look every few seconds. While a watcher is there the icon
// is a StatusNotifierItem of our own; Qt's QSystemTrayIcon is used for XEmbed only, and is never even asked about the
// tray while a watcher is there, since it would then take the watcher for good and never dock again. Clicks pass
// through TrayClicks, which tells a click from a double click on either kind.
#pragma once

#include "StatusNotifierItem.h"
#include "TrayView.h"

#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <array>
#include <memory>

class QAction;
class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class TrayClicks;
class TrayHostNotice;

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
    bool available() const { return m_sniHost || (m_icon != nullptr && m_hostPresent); }
    // Looks for an XEmbed tray host now: on the X server's notice, or every kWatchMs where it
    // gives none, while there is no watcher.
    void watchHost();
    static constexpr int kWatchMs = 2000;
    // How the XEmbed host is followed: by the server's notice, by looking every kWatchMs, or not
    // at all (no X server: Wayland, the offscreen platform).
    enum class HostWatch { Notice, Poll, None };
    HostWatch hostWatch() const { return m_hostWatch; }
    bool lookingEverySoOften() const { return m_xembedWatch.isActive(); }
    const QPixmap& pictureAt(int index) const { return m_pictures.at(size_t(index)); }
    // The StatusNotifierItem, while a watcher is there (null before the first one came).
    const StatusNotifierItem* notifierItem() const { return m_sni; }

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

private Q_SLOTS:
    void askForHost(); // whether the watcher has a host that shows its items

private:
    void createIcon();
    void followWatcher();
    void watcherAppeared();
    void watcherGone();
    void setSniHost(bool present);
    void showSni();
    void followHost();
    void hostNotice();

    std::array<QPixmap, TrayView::PictureCount> m_pictures;
    std::array<SniPixmaps, TrayView::PictureCount> m_sniPictures; // made when first needed
    QSystemTrayIcon* m_icon = nullptr;
    StatusNotifierItem* m_sni = nullptr;
    QDBusServiceWatcher* m_watcherFollow = nullptr;
    TrayClicks* m_clicks;
    QTimer m_xembedWatch;                         // the look every kWatchMs, without XFixes only
    std::unique_ptr<TrayHostNotice> m_hostNotice; // the server's notice, under X11 with XFixes
    HostWatch m_hostWatch = HostWatch::None;
    int m_picture = TrayView::Rest;
    QString m_hint;
    bool m_visible = false;
    bool m_hostPresent = false;    // an XEmbed host
    bool m_watcherPresent = false; // a StatusNotifierWatcher owns its name on the bus
    bool m_sniHost = false;        // ... and a host shows its items
};
