// The tray menu on the session bus, as the com.canonical.dbusmenu interface that
// StatusNotifierItem hosts read menus through (GNOME's tray extension knows no other way; Plasma
// and Xfce draw it in their own style). It shows the actions of a QMenu, flat, in their order:
// captions, pictures, separators, enabled or not; a click on an item triggers its action. The
// layout's revision goes up whenever an action changes (a new language), and hosts are told.
#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QAction;
class QMenu;

// An item and its properties ((ia{sv})).
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
// An item with its children, each wrapped in a variant ((ia{sv}av)).
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};
// One event of EventGroup ((isvu)).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuItems = QList<DBusMenuItem>;
using DBusMenuEvents = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& e);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& e);
Q_DECLARE_METATYPE(DBusMenuItem)
Q_DECLARE_METATYPE(DBusMenuLayoutItem)
Q_DECLARE_METATYPE(DBusMenuEvent)

class DBusMenuExporter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    static inline const QString kPath = QStringLiteral("/MenuBar");

    explicit DBusMenuExporter(QMenu* menu, QObject* parent = nullptr);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout);
    Q_SCRIPTABLE DBusMenuItems GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name);
    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const QList<DBusMenuEvent>& events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    QVariantMap propertiesOf(int id) const;
    QAction* action(int id) const; // ids are 1 + the action's place in the menu; 0 is the menu
    bool known(int id) const;

    QPointer<QMenu> m_menu;
    uint m_revision = 1;
};
