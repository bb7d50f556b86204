// The tray icon as a StatusNotifierItem: the freedesktop successor of the XEmbed tray, which
// KDE Plasma, Xfce's status tray and GNOME's tray extension show. The item is an object on the
// session bus (org.kde.StatusNotifierItem at /StatusNotifierItem under a name of its own) that
// the desk's watcher (org.kde.StatusNotifierWatcher) is told about; the host reads its picture
// and hint from it and calls it back for clicks (Activate). The menu is offered both ways hosts
// take it: as a dbusmenu object (Menu, see DBusMenuExporter) and through ContextMenu, which pops
// up the program's own menu where the host asks. Qt offers this only to programs that find a
// watcher the moment they make their first tray icon; this one is made and dropped by
// SystemTray as watchers come and go.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class DBusMenuExporter;
class QMenu;
class QPixmap;

// One picture of the icon: ARGB32 pixels, each in network byte order (a(iiay)).
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

// The hint: an icon name, pictures, a title and a text (sa(iiay)ss).
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p);
const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p);
QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t);
const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t);
Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)

class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ emptyName)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
    static inline const QString kItemPath = QStringLiteral("/StatusNotifierItem");

    // `menu` is the menu the host shows on a right click.
    StatusNotifierItem(const QDBusConnection& bus, QMenu* menu, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus and tells the watcher; false when the bus refused.
    bool registerItem();
    // Takes the item off the bus; the watcher drops it from the host.
    void unregisterItem();
    bool isRegistered() const { return m_registered; }
    QString serviceName() const { return m_service; }

    void setPicture(const SniPixmaps& pixmaps);
    void setHint(const QString& hint);
    // The sizes a host may pick from, made from one of the program's pictures.
    static SniPixmaps pixmapsOf(const QPixmap& picture);

    QString category() const { return QStringLiteral("Communications"); }
    QString id() const { return QStringLiteral("lorvu-mail"); }
    QString title() const { return QStringLiteral("Lorvu Mail"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString emptyName() const { return {}; }
    SniPixmaps iconPixmap() const { return m_pixmaps; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);

    // For the program: a click, and the host asking for the menu at a place on the screen.
    void activated();
    void menuRequested(const QPoint& at);

private:
    QDBusConnection m_bus;
    DBusMenuExporter* m_menu;
    QString m_service;
    SniPixmaps m_pixmaps;
    QString m_hint;
    bool m_registered = false;
};
