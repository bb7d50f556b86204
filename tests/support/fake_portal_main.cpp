// lorvu-test-portal [--refuse] [--open-with PROGRAM]: a stand-in for the desktop portal's OpenURI
// on the session bus of DBUS_SESSION_BUS_ADDRESS. It prints "ready" once it owns the portal's name,
// then each address it is asked to open, one a line. With --refuse it answers every request with
// an error, as a portal that is not allowed to open addresses; with --open-with it hands each
// address to PROGRAM as a desktop would hand it to the browser.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QProcess>
#include <QVariantMap>

#include <cstdio>

class FakeOpenUri : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

public:
    FakeOpenUri(bool refuse, QString openWith) : m_refuse(refuse), m_openWith(std::move(openWith)) {}

public Q_SLOTS:
    QDBusObjectPath OpenURI(const QString& parentWindow, const QString& uri, const QVariantMap& options) {
        Q_UNUSED(parentWindow);
        Q_UNUSED(options);
        std::printf("%s\n", uri.toUtf8().constData());
        std::fflush(stdout);
        if (m_refuse) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                           QStringLiteral("opening addresses is not allowed here"));
            return {};
        }
        if (!m_openWith.isEmpty())
            QProcess::startDetached(m_openWith, {uri});
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t%1").arg(++m_requests));
    }

private:
    bool m_refuse;
    QString m_openWith;
    int m_requests = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype with = args.indexOf(QStringLiteral("--open-with"));
    FakeOpenUri portal(args.contains(QStringLiteral("--refuse")), with > 0 ? args.value(with + 1) : QString());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "lorvu-test-portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_portal_main.moc"
