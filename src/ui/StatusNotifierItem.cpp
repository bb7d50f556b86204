// The tray icon on the session bus; see the header. The interface is the one KDE defined and
// freedesktop.org took over (StatusNotifierItem, "kde" in its names for history's sake).
#include "StatusNotifierItem.h"

#include "DBusMenuExporter.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p) {
    a.beginStructure();
    a << p.width << p.height << p.argb;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.argb;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t) {
    a.beginStructure();
    a << t.iconName << t.pixmaps << t.title << t.text;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t) {
    a.beginStructure();
    a >> t.iconName >> t.pixmaps >> t.title >> t.text;
    a.endStructure();
    return a;
}

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, QMenu* menu, QObject* parent)
    : QObject(parent), m_bus(bus), m_menu(new DBusMenuExporter(menu, this)) {
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
}

StatusNotifierItem::~StatusNotifierItem() {
    unregisterItem();
}

bool StatusNotifierItem::registerItem() {
    if (m_registered)
        return true;
    // The name the specification asks for: the process and a count, new for each registration,
    // so a watcher never mistakes a new item for one it has just dropped.
    static int count = 0;
    m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
    const auto options = QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals |
                         QDBusConnection::ExportScriptableProperties;
    if (!m_bus.registerObject(kItemPath, QStringLiteral("org.kde.StatusNotifierItem"), this, options))
        return false;
    if (!m_bus.registerObject(DBusMenuExporter::kPath, QStringLiteral("com.canonical.dbusmenu"), m_menu, options) ||
        !m_bus.registerService(m_service)) {
        m_bus.unregisterObject(DBusMenuExporter::kPath);
        m_bus.unregisterObject(kItemPath);
        return false;
    }
    m_registered = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    auto* reply = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // The icon stays on the bus all the same; the next watcher to appear is told again.
        if (w->isError())
            qWarning("Lorvu Mail: registering the tray icon failed: %s", qPrintable(w->error().message()));
    });
    return true;
}

void StatusNotifierItem::unregisterItem() {
    if (!m_registered)
        return;
    m_registered = false;
    m_bus.unregisterService(m_service);
    m_bus.unregisterObject(DBusMenuExporter::kPath);
    m_bus.unregisterObject(kItemPath);
}

QDBusObjectPath StatusNotifierItem::menu() const {
    return QDBusObjectPath(DBusMenuExporter::kPath);
}

void StatusNotifierItem::setPicture(const SniPixmaps& pixmaps) {
    m_pixmaps = pixmaps;
    if (m_registered)
        Q_EMIT NewIcon();
}

void StatusNotifierItem::setHint(const QString& hint) {
    if (hint == m_hint)
        return;
    m_hint = hint;
    if (m_registered)
        Q_EMIT NewToolTip();
}

SniToolTip StatusNotifierItem::toolTip() const {
    SniToolTip t;
    t.title = m_hint.isEmpty() ? title() : m_hint;
    return t;
}

SniPixmaps StatusNotifierItem::pixmapsOf(const QPixmap& picture) {
    SniPixmaps list;
    for (int size : {16, 22, 32, 64}) {
        const QImage img = picture.toImage()
                               .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
        SniPixmap p{img.width(), img.height(), QByteArray(img.width() * img.height() * 4, Qt::Uninitialized)};
        auto* out = reinterpret_cast<quint32*>(p.argb.data());
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                *out++ = qToBigEndian(row[x]);
        }
        list.append(p);
    }
    return list;
}

void StatusNotifierItem::Activate(int, int) {
    Q_EMIT activated();
}

void StatusNotifierItem::SecondaryActivate(int, int) {
    // A middle click: the program has no use for it.
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    Q_EMIT menuRequested(QPoint(x, y));
}

void StatusNotifierItem::Scroll(int, const QString&) {
    // Scrolling over the icon: the program has no use for it.
}
