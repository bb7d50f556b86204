// Opening the browser through the desktop portal: a stand-in portal on a private session bus
// records the addresses it is asked to open. Without xdg-open on PATH, and inside a sandbox even
// with one, the portal gets the address exactly as given; outside a sandbox xdg-open still comes
// first. No portal on the bus, a refusing portal or an address that is not a web one make the open
// fail and say why.
#include "PrivateSessionBus.h"
#include "XdgOpen.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parameters, a path and a fragment, as an authorization address carries them.
const QString kUrl = QStringLiteral("https://auth.example.test/authorize?client_id=a%20b&redirect_uri=http%3A%2F%2F"
                                    "127.0.0.1%3A5000%2F&scope=openid+email&state=x;y&login_hint=u%40example.test");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBrowserPortal : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    PrivateSessionBus m_bus{m_tmp.filePath(QStringLiteral("bus"))};
    QProcess m_portal;
    int m_portalRuns = 0;
    QString m_portalLog;
    QByteArray m_path;

    QString noXdgOpen() const { return m_tmp.filePath(QStringLiteral("empty")); }
    QString withXdgOpen() const { return m_tmp.filePath(QStringLiteral("browser")); }
    QString xdgOpenLog() const { return m_tmp.filePath(QStringLiteral("xdg-open.log")); }

    // The stand-in portal on the private bus; each of its runs writes a log of its own.
    bool startPortal(const QStringList& args) {
        m_portalLog = m_tmp.filePath(QStringLiteral("portal-%1.log").arg(++m_portalRuns));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(m_bus.address()));
        m_portal.setProcessEnvironment(env);
        m_portal.setStandardOutputFile(m_portalLog);
        m_portal.start(QStringLiteral(LORVU_TEST_PORTAL), args);
        return m_portal.waitForStarted(5000) &&
               QTest::qWaitFor([this] { return readFile(m_portalLog).startsWith("ready\n"); }, 10000);
    }
    // What the portal was asked to open, in order. Complete once the open returned: the portal
    // writes an address down before it answers.
    QByteArrayList portalAsked() const {
        QByteArrayList lines = readFile(m_portalLog).split('\n');
        lines.removeAll(QByteArray());
        lines.removeFirst(); // "ready"
        return lines;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        QDir().mkpath(noXdgOpen());
        QDir().mkpath(withXdgOpen());
        QFile standIn(withXdgOpen() + QStringLiteral("/xdg-open"));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.write("#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + QFile::encodeName(xdgOpenLog()) + "'\n");
        standIn.close();
        standIn.setPermissions(standIn.permissions() | QFileDevice::ExeOwner);
        QString error;
        if (!m_bus.start(&error))
            QSKIP(qPrintable(error));
        // Before the first request: the bus library reads the address once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        m_path = qgetenv("PATH");
    }
    void cleanup() {
        if (m_portal.state() != QProcess::NotRunning) {
            m_portal.terminate();
            m_portal.waitForFinished(3000);
        }
        QFile::remove(xdgOpenLog());
        qputenv("PATH", m_path);
    }

    void opensThroughTheWay_data() {
        QTest::addColumn<bool>("sandboxed");
        QTest::addColumn<bool>("xdgOpenOnPath");
        QTest::addColumn<bool>("throughPortal");
        QTest::addRow("no xdg-open: the portal") << false << false << true;
        QTest::addRow("in a sandbox: the portal before xdg-open") << true << true << true;
        QTest::addRow("outside a sandbox: xdg-open first") << false << true << false;
    }
    void opensThroughTheWay() {
        QFETCH(bool, sandboxed);
        QFETCH(bool, xdgOpenOnPath);
        QFETCH(bool, throughPortal);
        QVERIFY(startPortal({}));
        qputenv("PATH", (xdgOpenOnPath ? withXdgOpen() : noXdgOpen()).toLocal8Bit());
        XdgOpen shell(sandboxed);
        QVERIFY2(shell.open(kUrl), qPrintable(shell.lastError()));
        if (throughPortal) {
            QCOMPARE(portalAsked(), QByteArrayList{kUrl.toUtf8()});
        } else {
            QTRY_COMPARE(readFile(xdgOpenLog()), kUrl.toUtf8() + '\n');
            QCOMPARE(portalAsked(), QByteArrayList());
        }
    }

    void failsAndSaysWhy_data() {
        QTest::addColumn<QString>("portal"); // "none", "answers" or "refuses"
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("why");
        QTest::addRow("no portal on the bus") << "none" << kUrl << "org.freedesktop.DBus.Error.ServiceUnknown";
        QTest::addRow("the portal refuses") << "refuses" << kUrl << "not allowed here";
        QTest::addRow("a file address") << "answers"
                                        << "file:///etc/passwd"
                                        << "xdg-open is not on PATH";
        QTest::addRow("a web address without a host") << "answers"
                                                      << "https:///authorize"
                                                      << "xdg-open";
    }
    void failsAndSaysWhy() {
        QFETCH(QString, portal);
        QFETCH(QString, address);
        QFETCH(QString, why);
        if (portal != QLatin1String("none"))
            QVERIFY(startPortal(portal == QLatin1String("refuses") ? QStringList{"--refuse"} : QStringList{}));
        qputenv("PATH", noXdgOpen().toLocal8Bit());
        // The tool's user reads the reason on the terminal.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(why)));
        XdgOpen shell(true);
        QVERIFY(!shell.open(address));
        QVERIFY2(shell.lastError().contains(why), qPrintable(shell.lastError()));
        if (portal == QLatin1String("answers"))
            QCOMPARE(portalAsked(), QByteArrayList());
        if (portal == QLatin1String("refuses"))
            QCOMPARE(portalAsked(), QByteArrayList{kUrl.toUtf8()});
    }
};

QTEST_GUILESS_MAIN(TestBrowserPortal)
#include "tst_browserportal.moc"
