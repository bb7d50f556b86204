// The tray icon; see the header.
#include "SystemTray.h"

#include "Pictures.h"
#include "TrayClicks.h"
#include "TrayHostNotice.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
// Keeps one logical tray icon and shows it through a QSystemTrayIcon or a StatusNotifierItem,
// whichever the desktop can take. Picture, hint and visibility live in members first and are
// pushed to the icon objects that exist, so an icon made late starts with the current state. A
// watcher on the bus has precedence: watcherAppeared asks it for a host, and the answer runs
// through setSniHost to showSni. When the watcher goes, watchHost and followHost take over again.
// Both paths compare available() before and after a change and signal a difference.
constexpr int kNoticeSettleMs = 500;
}

SystemTray::SystemTray(QWidget* menuParent) : QObject(menuParent), m_clicks(new TrayClicks(this)) {
    setObjectName(QStringLiteral("TrayIcon"));
    for (int i = 0; i < TrayView::PictureCount; ++i)
        m_pictures[size_t(i)] = Pictures::tray(i);

    PopupMenu1 = new QMenu(menuParent);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, Pictures::ButtonIcon picture) {
        QAction* a = PopupMenu1->addAction(Pictures::button(picture), caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ObnovProvEm = item("ObnovProvEm", QStringLiteral("Проверить"), Pictures::ButtonIcon::Check);
    OtkrProg = item("OtkrProg", QStringLiteral("Открыть"), Pictures::ButtonIcon::Open);
    PokazSoob = item("PokazSoob", QStringLiteral("Показать"), Pictures::ButtonIcon::Show);
    Clear_Soob = item("Clear_Soob", QStringLiteral("Очистить сообщения"), Pictures::ButtonIcon::Clear);
    PopupMenu1->addSeparator();
    Vihod = item("Vihod", QStringLiteral("Выход"), Pictures::ButtonIcon::Exit);

    connect(m_clicks, &TrayClicks::clicked, this, &SystemTray::clicked);
    connect(m_clicks, &TrayClicks::doubleClicked, this, &SystemTray::doubleClicked);
    m_xembedWatch.setObjectName(QStringLiteral("TrayHostWatch"));
    connect(&m_xembedWatch, &QTimer::timeout, this, &SystemTray::watchHost);
    m_hostNotice = TrayHostNotice::create();
    // With neither a notice object nor the xcb platform, m_hostWatch stays None and no late XEmbed
    // host is looked for.
    if (m_hostNotice) {
        m_hostWatch = HostWatch::Notice;
        connect(m_hostNotice.get(), &TrayHostNotice::ownerChanged, this, &SystemTray::hostNotice);
    } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_hostWatch = HostWatch::Poll;
    }

    // Must come before the question to Qt below, since it sets m_watcherPresent at once if a
    // watcher is already running. The host answer arrives later, so available() is still false
    // then and availabilityChanged follows.
    followWatcher();
    if (!m_watcherPresent) {
        m_hostPresent = QSystemTrayIcon::isSystemTrayAvailable();
        if (m_hostPresent)
            createIcon();
        followHost();
    }
}

// Only an X server has XEmbed hosts; without XFixes there is no notice, and the look every few
// seconds stays the one way to find a late panel.
void SystemTray::followHost() {
    if (m_hostWatch == HostWatch::Poll)
        m_xembedWatch.start(kWatchMs);
}

void SystemTray::hostNotice() {
    watchHost();
    // Qt's own tray code learns of the change from the host's announcement, which follows the
    // change of owner; look once more when that has surely come.
    QTimer::singleShot(kNoticeSettleMs, this, &SystemTray::watchHost);
}

void SystemTray::createIcon() {
    m_icon = new QSystemTrayIcon(QIcon(m_pictures[size_t(m_picture)]), this);
    m_icon->setContextMenu(PopupMenu1);
    m_icon->setToolTip(m_hint.isEmpty() ? QStringLiteral("Lorvu Mail") : m_hint);
    // Other reasons, such as a middle click, are dropped here; the context menu was handed to Qt
    // above.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            m_clicks->press();
        else if (r == QSystemTrayIcon::DoubleClick)
            m_clicks->doublePress();
    });
    m_icon->setVisible(m_visible);
}

void SystemTray::watchHost() {
    if (m_watcherPresent)
        return; // asking Qt now would tie its tray to the watcher for the rest of the run
    // Taken before the members change, because available() is computed from them.
    const bool before = available();
    const bool present = QSystemTrayIcon::isSystemTrayAvailable();
    const bool changed = present != m_hostPresent;
    m_hostPresent = present;
    // The icon object is kept when a host goes away. A host that leaves and returns gives present
    // false, then true, so the second look finds changed set and docks the existing icon again.
    if (present && !m_icon) {
        createIcon();
    } else if (present && changed && m_visible) {
        // A restarted panel knows nothing of icons docked in its predecessor: dock again.
        m_icon->hide();
        // show() alone would do nothing, as Qt still counts the icon as visible.
        m_icon->show();
    }
    if (available() != before)
        Q_EMIT availabilityChanged(available());
}

void SystemTray::followWatcher() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return; // no session bus: XEmbed only
    // Set up before the check at the end of this method, so a watcher that starts between the two
    // is not missed.
    m_watcherFollow = new QDBusServiceWatcher(StatusNotifierItem::kWatcherService, bus,
                                              QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcherFollow, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the name was given up. A direct handover to another
                // watcher has a non-empty owner and goes straight to watcherAppeared.
                if (owner.isEmpty())
                    watcherGone();
                else
                    watcherAppeared();
            });
    // A host may register with a watcher that was there before it.
    bus.connect(StatusNotifierItem::kWatcherService, StatusNotifierItem::kWatcherPath,
                StatusNotifierItem::kWatcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(askForHost()));
    // A watcher that was running before the program causes no owner change, so it has to be looked
    // up.
    if (bus.interface()->isServiceRegistered(StatusNotifierItem::kWatcherService))
        watcherAppeared();
}

// The flag is set first because askForHost returns without it. Unregistering the old item matters
// as well: registerItem does nothing while the item counts as registered, so the new watcher would
// never be told. m_sniHost keeps its old value until the reply comes.
void SystemTray::watcherAppeared() {
    m_watcherPresent = true;
    m_xembedWatch.stop();
    if (m_icon)
        m_icon->hide(); // one icon: the item takes the XEmbed icon's place
    if (m_sni)
        m_sni->unregisterItem(); // a new watcher knows nothing of the old one's items
    askForHost();
}

void SystemTray::askForHost() {
    if (!m_watcherPresent)
        return;
    // Sent as an asynchronous property read, so a slow watcher does not hold up the window.
    QDBusMessage get =
        QDBusMessage::createMethodCall(StatusNotifierItem::kWatcherService, StatusNotifierItem::kWatcherPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << StatusNotifierItem::kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* reply = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> r = *w;
        // The watcher may have gone while the reply was under way; its answer is then dropped. An
        // error counts as no host.
        if (m_watcherPresent)
            setSniHost(!r.isError() && r.value().variant().toBool());
    });
}

void SystemTray::watcherGone() {
    // Cleared first, or watchHost below would return at once.
    m_watcherPresent = false;
    setSniHost(false);
    // Back to an XEmbed host, where there is one.
    if (m_icon)
        m_icon->setVisible(m_visible);
    // Listeners can hear false from setSniHost and then true from here, when this look finds an
    // XEmbed host that was not known before.
    watchHost();
    followHost();
}

// Runs for each answer from the watcher, also when nothing changed. Calling showSni again is
// needed after a change of watcher, where m_sniHost may still be true though the item was taken
// off the bus.
void SystemTray::setSniHost(bool present) {
    const bool before = available();
    m_sniHost = present;
    if (present)
        showSni();
    else if (m_sni)
        m_sni->unregisterItem();
    if (available() != before)
        Q_EMIT availabilityChanged(available());
}

// Brings the item in line with the current picture and visibility, creating it on first use;
// setSniHost, setPicture and setTrayVisible all come through here.
void SystemTray::showSni() {
    if (!m_sni) {
        m_sni = new StatusNotifierItem(QDBusConnection::sessionBus(), PopupMenu1, this);
        connect(m_sni, &StatusNotifierItem::activated, m_clicks, &TrayClicks::press);
        connect(m_sni, &StatusNotifierItem::menuRequested, PopupMenu1,
                [this](const QPoint& at) { PopupMenu1->popup(at); });
        m_sni->setHint(m_hint);
    }
    SniPixmaps& p = m_sniPictures[size_t(m_picture)];
    // Scaling is done once for each picture and kept, so switching back and forth between two
    // pictures does not repeat it.
    if (p.isEmpty())
        p = StatusNotifierItem::pixmapsOf(m_pictures[size_t(m_picture)]);
    // Set before registering, so the host finds the picture on its first read; on a registered
    // item it signals NewIcon instead.
    m_sni->setPicture(p);
    if (m_visible)
        m_sni->registerItem();
    else
        m_sni->unregisterItem();
}

// Both icons are children of this object, and the item's own destructor takes it off the bus.
SystemTray::~SystemTray() {
    if (m_icon)
        m_icon->hide();
}

void SystemTray::setPicture(int index) {
    // With 13 pictures, 0 to 12 pass; -1, 13 and the picture already shown change nothing.
    if (index < 0 || index >= TrayView::PictureCount || index == m_picture)
        return;
    m_picture = index;
    if (m_icon)
        m_icon->setIcon(QIcon(m_pictures[size_t(index)]));
    // Without a host the index is just stored, and showSni picks it up when one appears.
    if (m_sniHost)
        showSni();
}

void SystemTray::setHint(const QString& hint) {
    m_hint = hint;
    if (m_icon)
        m_icon->setToolTip(hint.isEmpty() ? QStringLiteral("Lorvu Mail") : hint);
    // An empty hint is passed on as it is, because the item's toolTip() puts its title in its
    // place.
    if (m_sni)
        m_sni->setHint(hint);
}

void SystemTray::setTrayVisible(bool visible) {
    m_visible = visible;
    // While a watcher is there the XEmbed icon is left alone, or two icons could show. m_visible
    // is applied later by showSni or watcherGone.
    if (m_watcherPresent) {
        if (m_sniHost)
            showSni();
        return;
    }
    if (m_icon)
        m_icon->setVisible(visible);
}
