// The tray icon's clicks and its StatusNotifierItem. Clicks: a click counts once the desktop's
// double-click interval has passed without a second one, and a second one within it is the
// double click, whether the host reports it (XEmbed) or sends two activations (StatusNotifierItem
// hosts). The item: on a private session bus of its own, a watcher that appears after the tray
// gets the icon registered with its picture, hint and menu, clicks come back through Activate,
// and the icon leaves and comes back with the watcher.
#include "DBusMenuExporter.h"
#include "SystemTray.h"
#include "TrayClicks.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QStyleHints>
#include <QWidget>
#include <QtTest>

namespace {

constexpr int kInterval = 400; // the double-click interval the tests set

// A stand-in for the desk's watcher, on its own connection to the bus: it records the items
// registered with it and says it has a host.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host)
public:
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
    QStringList items;
    bool host() const { return true; }
    bool start() {
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                  QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties) &&
               bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    void stop() {
        bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) { items.append(service); }
Q_SIGNALS:
    void newIcon(); // relayed from the item
};

// An object of the tray as a host sees it. The tray answers on this same thread, so every call
// waits with the event loop running.
struct Remote {
    const QDBusConnection& bus;
    QString service;
    QString path;
    QString interface;

    QDBusMessage call(const QString& method, const QVariantList& args = {}) const {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(args);
        return bus.call(m, QDBus::BlockWithGui);
    }
    // A property, read as a host reads it (Properties.Get), and taken apart.
    template <class T> T property(const char* name) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << interface << QString::fromLatin1(name);
        const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::BlockWithGui);
        T value{};
        if (reply.isValid()) {
            const QVariant v = reply.value().variant();
            if (v.canConvert<QDBusArgument>())
                v.value<QDBusArgument>() >> value;
            else
                value = v.value<T>();
        }
        return value;
    }
};

} // namespace

class TestSystemTray : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kInterval);
        // A bus of the test's own, so no desktop the test runs in sees its icon.
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (m_bus.waitForStarted(5000) && m_bus.waitForReadyRead(5000))
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
    }
    void cleanupTestCase() {
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // Times are milliseconds after the first click; -1 is a double click the host recognised.
    void clicks_data() {
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("doubles");
        QTest::addRow("one click") << QList<int>{0} << 1 << 0;
        QTest::addRow("two activations 80 ms apart") << QList<int>{0, 80} << 0 << 1;
        QTest::addRow("two clicks further apart than the interval") << QList<int>{0, kInterval + 150} << 2 << 0;
        QTest::addRow("a click, then the host's double click") << QList<int>{0, -1} << 0 << 1;
    }
    void clicks() {
        QFETCH(QList<int>, presses);
        QFETCH(int, clicks);
        QFETCH(int, doubles);
        TrayClicks c;
        QSignalSpy clicked(&c, &TrayClicks::clicked);
        QSignalSpy doubled(&c, &TrayClicks::doubleClicked);
        QElapsedTimer t;
        t.start();
        for (int at : presses) {
            if (at < 0) {
                c.doublePress();
                continue;
            }
            QTest::qWait(int(qMax<qint64>(0, at - t.elapsed())));
            c.press();
        }
        QCOMPARE(clicked.size(), clicks > 1 ? 1 : 0); // nothing before the last interval runs out
        QTest::qWait(kInterval + 100);
        QCOMPARE(clicked.size(), clicks);
        QCOMPARE(doubled.size(), doubles);
    }

    void followsTheWatcher() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no dbus-daemon (bash scripts/install-deps.sh --test)");
        QWidget parent;
        SystemTray tray(&parent);
        QSignalSpy availability(&tray, &SystemTray::availabilityChanged);
        QSignalSpy doubled(&tray, &SystemTray::doubleClicked);
        QSignalSpy clicked(&tray, &SystemTray::clicked);
        tray.setTrayVisible(true);
        tray.setPicture(3);
        tray.setHint(QStringLiteral("Непрочитанных сообщений: 3"));
        QVERIFY(!tray.available()); // offscreen, and no watcher yet

        // The panel comes after the program.
        Watcher watcher;
        QVERIFY(watcher.start());
        QTRY_VERIFY(tray.available());
        QCOMPARE(availability.size(), 1);
        QTRY_COMPARE(watcher.items.size(), 1);
        const QString service = watcher.items.at(0);
        QVERIFY(service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));

        const Remote item{watcher.bus, service, QStringLiteral("/StatusNotifierItem"),
                          QStringLiteral("org.kde.StatusNotifierItem")};
        QCOMPARE(item.property<QString>("Title"), QStringLiteral("Lorvu Mail"));
        QCOMPARE(item.property<QString>("Status"), QStringLiteral("Active"));
        const SniToolTip tip = item.property<SniToolTip>("ToolTip");
        QCOMPARE(tip.title, QStringLiteral("Непрочитанных сообщений: 3"));
        // The largest picture is the tray picture itself, pixel for pixel.
        const SniPixmaps pixmaps = item.property<SniPixmaps>("IconPixmap");
        QVERIFY(!pixmaps.isEmpty());
        const SniPixmap& big = pixmaps.constLast();
        QCOMPARE(QSize(big.width, big.height), QSize(64, 64));
        const QImage three = tray.pictureAt(3).toImage().convertToFormat(QImage::Format_ARGB32);
        const uchar* argb = reinterpret_cast<const uchar*>(big.argb.constData()) + (32 * 64 + 20) * 4;
        QCOMPARE(qRgba(argb[1], argb[2], argb[3], argb[0]), three.pixel(20, 32));

        // The menu, as a host reads it and clicks in it.
        QCOMPARE(item.property<QDBusObjectPath>("Menu").path(), QStringLiteral("/MenuBar"));
        const Remote menu{watcher.bus, service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu")};
        const QDBusMessage layout = menu.call(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
        DBusMenuLayoutItem root;
        layout.arguments().at(1).value<QDBusArgument>() >> root;
        QCOMPARE(root.children.size(), 6);
        QCOMPARE(root.children[1].properties.value("label").toString(), QStringLiteral("Открыть"));
        QCOMPARE(root.children[4].properties.value("type").toString(), QStringLiteral("separator"));
        QSignalSpy open(tray.OtkrProg, &QAction::triggered);
        menu.call(QStringLiteral("Event"),
                  {root.children[1].id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        QTRY_COMPARE(open.size(), 1);
        // libdbusmenu sends its clicks as a group.
        QSignalSpy check(tray.ObnovProvEm, &QAction::triggered);
        DBusMenuEvent click{root.children[0].id, QStringLiteral("clicked"), QDBusVariant(0), 0};
        const QDBusMessage group =
            menu.call(QStringLiteral("EventGroup"), {QVariant::fromValue(DBusMenuEvents{click})});
        QCOMPARE(group.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(check.size(), 1);

        QSignalSpy newIcon(&watcher, SIGNAL(newIcon()));
        QVERIFY(watcher.bus.connect(service, QStringLiteral("/StatusNotifierItem"),
                                    QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewIcon"), &watcher,
                                    SIGNAL(newIcon())));
        tray.setPicture(0);
        QTRY_COMPARE(newIcon.size(), 1);

        // A double click as such a host sends it: two activations 80 ms apart.
        item.call(QStringLiteral("Activate"), {10, 10});
        QTest::qWait(80);
        item.call(QStringLiteral("Activate"), {10, 10});
        QTRY_COMPARE(doubled.size(), 1);
        QTest::qWait(kInterval + 100);
        QCOMPARE(clicked.size(), 0);
        item.call(QStringLiteral("Activate"), {10, 10});
        QTRY_COMPARE(clicked.size(), 1);

        // The panel goes, and comes back.
        watcher.stop();
        QTRY_VERIFY(!tray.available());
        QTRY_VERIFY(!watcher.bus.interface()->isServiceRegistered(service));
        QVERIFY(watcher.start());
        QTRY_COMPARE(watcher.items.size(), 2);
        QVERIFY(tray.available());

        // The window back on the screen: no icon.
        tray.setTrayVisible(false);
        QTRY_VERIFY(!watcher.bus.interface()->isServiceRegistered(watcher.items.at(1)));
        watcher.stop();
    }

private:
    QProcess m_bus;
};

QTEST_MAIN(TestSystemTray)
#include "tst_systemtray.moc"
