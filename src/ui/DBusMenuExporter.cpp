// The tray menu on the bus; see the header.
#include "DBusMenuExporter.h"

#include <QAction>
#include <QBuffer>
#include <QDBusMetaType>
#include <QIcon>
#include <QMenu>

// Publishes a QMenu by numbering its actions from 1 in menu order. The stream operators marshal
// the structures, the constructor registers them with QtDBus, and the slots answer a host's calls.
// No item is cached: a call looks its ids up through action() and builds the properties afresh in
// propertiesOf(). The revision that goes out with LayoutUpdated is the one GetLayout() returns.
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItem& item) {
    a.beginStructure();
    a << item.id << item.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItem& item) {
    a.beginStructure();
    a >> item.id >> item.properties;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayoutItem& item) {
    a.beginStructure();
    a << item.id << item.properties;
    // A D-Bus signature cannot refer to itself, so the children travel as variants; streaming one
    // runs this operator again a level down.
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        a << QDBusVariant(QVariant::fromValue(child));
    a.endArray();
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayoutItem& item) {
    a.beginStructure();
    a >> item.id >> item.properties;
    a.beginArray();
    // Reading into an item that already has children replaces them instead of adding to them.
    item.children.clear();
    while (!a.atEnd()) {
        QDBusVariant v;
        a >> v;
        DBusMenuLayoutItem child;
        // A structure inside a variant arrives still marshalled, as a QDBusArgument, and this same
        // operator unpacks it, recursing through the tree.
        v.variant().value<QDBusArgument>() >> child;
        item.children.append(child);
    }
    a.endArray();
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& e) {
    a.beginStructure();
    a << e.id << e.eventId << e.data << e.timestamp;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& e) {
    a.beginStructure();
    a >> e.id >> e.eventId >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

// The menu must exist and be filled by now: only the actions present here are connected, so one
// added later would not raise the revision.
DBusMenuExporter::DBusMenuExporter(QMenu* menu, QObject* parent) : QObject(parent), m_menu(menu) {
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItems>();
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEvents>();
    // A caption changes with the language: hosts ask for the layout again.
    for (QAction* a : menu->actions())
        connect(a, &QAction::changed, this, [this] { Q_EMIT LayoutUpdated(++m_revision, 0); });
}

QAction* DBusMenuExporter::action(int id) const {
    // The QPointer turns null when the menu is destroyed, and then no id resolves. With three
    // actions, ids 1 to 3 map to indexes 0 to 2, while 0 and 4 give null.
    if (!m_menu || id < 1 || id > m_menu->actions().size())
        return nullptr;
    return m_menu->actions().at(id - 1);
}

bool DBusMenuExporter::known(int id) const {
    return id == 0 || action(id) != nullptr;
}

QVariantMap DBusMenuExporter::propertiesOf(int id) const {
    QVariantMap p;
    if (id == 0) {
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return p;
    }
    const QAction* a = action(id);
    if (!a)
        return p;
    if (a->isSeparator()) {
        p.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return p;
    }
    // dbusmenu marks the mnemonic with '_'; a caption's own underscores are doubled.
    QString label = a->text();
    // The order matters: underscores are doubled before '&' becomes one, or the mnemonic mark
    // would be doubled too. "&Save_as" turns into "&Save__as" and then "_Save__as".
    label.replace(QLatin1Char('_'), QStringLiteral("__")).replace(QLatin1Char('&'), QLatin1Char('_'));
    p.insert(QStringLiteral("label"), label);
    p.insert(QStringLiteral("enabled"), a->isEnabled());
    p.insert(QStringLiteral("visible"), a->isVisible());
    if (!a->icon().isNull()) {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        a->icon().pixmap(16, 16).save(&png, "PNG");
        p.insert(QStringLiteral("icon-data"), png.data());
    }
    return p;
}

// The list of wanted names is ignored and all properties go out. Depth 0 asks for the item alone;
// with a single level of children, -1 and 1 give the same result. An unknown parent gets empty
// properties and no children, not an error.
uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList&, DBusMenuLayoutItem& layout) {
    layout = DBusMenuLayoutItem{parentId, propertiesOf(parentId), {}};
    // The menu is flat: only the root has children.
    if (parentId == 0 && recursionDepth != 0 && m_menu)
        for (int id = 1; id <= m_menu->actions().size(); ++id)
            layout.children.append(DBusMenuLayoutItem{id, propertiesOf(id), {}});
    return m_revision;
}

// Unknown ids are skipped, so the reply can be shorter than the request and has to be matched by
// id, not by position.
DBusMenuItems DBusMenuExporter::GetGroupProperties(const QList<int>& ids, const QStringList&) {
    DBusMenuItems items;
    for (int id : ids)
        if (known(id))
            items.append(DBusMenuItem{id, propertiesOf(id)});
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name) {
    return QDBusVariant(propertiesOf(id).value(name));
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    QAction* a = action(id);
    // Other event types are dropped silently. The separator and enabled checks use the action's
    // state at this moment, whatever the host last drew.
    if (!a || eventId != QLatin1String("clicked") || a->isSeparator() || !a->isEnabled())
        return;
    // After the reply: the action may end the program ("Выход") or open a modal window.
    QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
}

// The result lists only ids that name no item; a click on a disabled action has no effect but is
// not an error.
QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent>& events) {
    QList<int> errors;
    for (const DBusMenuEvent& e : events) {
        if (known(e.id))
            Event(e.id, e.eventId, e.data, e.timestamp);
        else
            errors.append(e.id);
    }
    return errors;
}

bool DBusMenuExporter::AboutToShow(int) {
    return false; // the layout is always up to date
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    for (int id : ids)
        if (!known(id))
            idErrors.append(id);
    // The returned list would name menus that need a new layout; it stays empty to agree with
    // AboutToShow(), and unknown ids go out through idErrors.
    return {};
}
