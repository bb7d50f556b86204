// The X server's notice of a tray host, on a real X server (Xvfb): a client that takes the tray
// selection _NET_SYSTEM_TRAY_S0, as a panel does when it starts, is noticed at once, and so is its
// going away; the tray follows the host by the notice, with no look every few seconds. The
// application must run on that server, so this test starts Xvfb before it makes the application.
#include "SystemTray.h"
#include "TrayHostNotice.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A stand-in for a panel: its own connection, a window, and the selection it owns.
class FakeTrayHost {
public:
    FakeTrayHost() {
        m_c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char name[] = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr);
        xcb_set_selection_owner(m_c, m_window, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        xcb_flush(m_c);
    }
    ~FakeTrayHost() { xcb_disconnect(m_c); } // the panel quits: its window and its selection go

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
};

} // namespace

class TestTrayHostNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelComingAndGoingIsNoticed() {
        std::unique_ptr<TrayHostNotice> notice = TrayHostNotice::create();
        QVERIFY(notice);
        QSignalSpy changes(notice.get(), &TrayHostNotice::ownerChanged);
        auto host = std::make_unique<FakeTrayHost>();
        QVERIFY(changes.wait(5000));
        const int afterStart = int(changes.size());
        host.reset();
        QTRY_VERIFY_WITH_TIMEOUT(changes.size() > afterStart, 5000);
    }

    void trayFollowsByTheNotice() {
        QWidget parent;
        SystemTray tray(&parent);
        QCOMPARE(tray.hostWatch(), SystemTray::HostWatch::Notice);
        QVERIFY(!tray.lookingEverySoOften());
    }
};

int main(int argc, char** argv) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::puts("SKIP: Xvfb is needed");
        return 0;
    }
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted() || !xvfb.waitForReadyRead(10000))
        return 1;
    qputenv("DISPLAY", ":" + xvfb.readLine().trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int rc = 0;
    {
        QApplication app(argc, argv);
        TestTrayHostNotice test;
        rc = QTest::qExec(&test, argc, argv);
    }
    xvfb.terminate();
    xvfb.waitForFinished();
    return rc;
}

#include "tst_trayhostnotice.moc"
