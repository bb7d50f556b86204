// The wake-up detector: the rules on clock readings (a timer far late on either clock, the boot
// clock gaining on the steady one), its guard timer on fake clocks, SIGCONT, logind's
// PrepareForSleep on a private bus, and signs that come together making one wake-up.
#include "FakeWakeClocks.h"
#include "WakeUpDetector.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

// Takes the detector from its bare rules to real signs of the system. The two static rules are fed
// plain readings, then whole detectors run on FakeWakeClocks, where hours pass in one call, and at
// last on SystemWakeClocks with a real signal and a real bus. Each test that makes a detector puts
// a spy on wokeUp before the first sign, then counts the signals; where the reason matters it
// reads it from the first argument. No state is shared between tests, and the clocks are declared
// before the detector that uses them, so they outlive it.
class TestWakeUpDetector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data() {
        QTest::addColumn<qint64>("steadyMs");
        QTest::addColumn<qint64>("bootMs");
        QTest::addColumn<bool>("late");
        QTest::addColumn<bool>("slept");
        // A 60 s timer armed at 0 fires when the clocks read these.
        QTest::addRow("on time") << 60000LL << 60000LL << false << false;
        // 15 s past the 60 s interval on both clocks, half of what counts as late.
        QTest::addRow("a busy moment late") << 75000LL << 75000LL << false << false;
        // 90 - 60 is 30 s to the millisecond, which pins the limit as "more than", not "at least".
        QTest::addRow("exactly 30 s late is not yet") << 90000LL << 90000LL << false << false;
        // Both clocks are 120 s late, but the boot clock gained nothing on the steady one, so this
        // is no sleep.
        QTest::addRow("frozen: both clocks late") << 180000LL << 180000LL << true << false;
        // The steady clock reads right on time; only the boot clock is 3600 s over, so lateness
        // must be judged on it too.
        QTest::addRow("asleep: the boot clock counted the sleep") << 60000LL << 3660000LL << true << true;
        // The boot clock is 20 s late and 20 s ahead of the steady one, too little for either
        // rule.
        QTest::addRow("a short sleep") << 60000LL << 80000LL << false << false;
    }
    void rules() {
        QFETCH(qint64, steadyMs);
        QFETCH(qint64, bootMs);
        QFETCH(bool, late);
        QFETCH(bool, slept);
        const WakeClockReading armed{0, 0};
        // Armed at zero, the readings are also the times elapsed. The interval matters only here:
        // slept() compares the two clocks with each other.
        QCOMPARE(WakeUpDetector::firedLate(armed, {steadyMs, bootMs}, 60000), late);
        QCOMPARE(WakeUpDetector::slept(armed, {steadyMs, bootMs}), slept);
    }

    void lateGuardTimerIsAWakeUp_data() {
        QTest::addColumn<bool>("asleep");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("why");
        QTest::addRow("frozen") << false << 120000LL << "the program was frozen";
        QTest::addRow("asleep") << true << 3600000LL << "the computer slept";
        QTest::addRow("on time") << false << 10000LL << "";
    }
    void lateGuardTimerIsAWakeUp() {
        QFETCH(bool, asleep);
        QFETCH(qint64, ms);
        QFETCH(QString, why);
        FakeWakeClocks clocks;
        WakeUpDetector d(clocks, 50);
        QSignalSpy woke(&d, &WakeUpDetector::wokeUp);
        d.start();
        // The clocks jump before the event loop runs, so the first firing of the 50 ms guard
        // already sees the whole jump.
        asleep ? clocks.asleepFor(ms) : clocks.frozenFor(ms);
        QTest::qWait(300); // the guard fires several times; only the first finds it late
        QCOMPARE(woke.size(), why.isEmpty() ? 0 : 1);
        // An empty reason means no signal is expected, and then there is no first entry to read.
        if (!why.isEmpty())
            QCOMPARE(woke.at(0).at(0).toString(), why);
    }

    void clockNoticeCountsOnlyASleep() {
        FakeWakeClocks clocks;
        // Nothing here runs the event loop, so the guard timer cannot fire and the counts come
        // from clockMoved() alone.
        WakeUpDetector d(clocks);
        QSignalSpy woke(&d, &WakeUpDetector::wokeUp);
        d.start();
        clocks.frozenFor(3600000); // the wall clock set, or much time gone by awake: no sleep
        d.clockMoved();
        QCOMPARE(woke.size(), 0);
        clocks.asleepFor(600000);
        d.clockMoved();
        QCOMPARE(woke.size(), 1);
        d.clockMoved(); // that sleep is told once
        QCOMPARE(woke.size(), 1);
    }

    void signsTogetherMakeOneWakeUp() {
        FakeWakeClocks clocks;
        WakeUpDetector d(clocks);
        QSignalSpy woke(&d, &WakeUpDetector::wokeUp);
        d.report(QStringLiteral("the computer resumed"));
        clocks.frozenFor(2000);
        d.report(QStringLiteral("the network came back"));
        QCOMPARE(woke.size(), 1);
        // Now kOneWakeUpMs after the second report and 2000 ms more after the first, so it is a
        // new wake-up whichever one the gap is counted from.
        clocks.frozenFor(WakeUpDetector::kOneWakeUpMs);
        d.report(QStringLiteral("the network came back"));
        QCOMPARE(woke.size(), 2);
    }

    void sigcontIsAWakeUp() {
        SystemWakeClocks clocks;
        WakeUpDetector d(clocks);
        QSignalSpy woke(&d, &WakeUpDetector::wokeUp);
        d.start();
        ::raise(SIGCONT);
        // Polling runs the event loop, so a signal handed over through it can still arrive.
        QTRY_COMPARE_WITH_TIMEOUT(woke.size(), 1, 2000);
        QCOMPARE(woke.at(0).at(0).toString(), QStringLiteral("the program was stopped"));
    }

    void logindResumeIsAWakeUp() {
        QProcess bus;
        // Without a fork the bus stays this QProcess's child and can be killed below; its address
        // comes on standard output.
        bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!bus.waitForStarted(5000))
            QSKIP("no dbus-daemon (bash scripts/install-deps.sh --test)");
        QVERIFY(bus.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(bus.readLine().trimmed());
        // Two named connections let one process play both the program and logind.
        QDBusConnection program = QDBusConnection::connectToBus(address, QStringLiteral("program"));
        QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
        QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));

        SystemWakeClocks clocks;
        WakeUpDetector d(clocks);
        QSignalSpy woke(&d, &WakeUpDetector::wokeUp);
        QVERIFY(d.listenToLogind(program));
        const auto prepareForSleep = [&](bool sleeping) {
            QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                        QStringLiteral("org.freedesktop.login1.Manager"),
                                                        QStringLiteral("PrepareForSleep"));
            m << sleeping;
            QVERIFY(logind.send(m));
        };
        prepareForSleep(true); // going to sleep: nothing yet
        // Silence can only be shown by giving the signal time to arrive.
        QTest::qWait(300);
        QCOMPARE(woke.size(), 0);
        prepareForSleep(false);
        QTRY_COMPARE_WITH_TIMEOUT(woke.size(), 1, 3000);
        QCOMPARE(woke.at(0).at(0).toString(), QStringLiteral("the computer resumed"));

        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        bus.kill();
        bus.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestWakeUpDetector)
#include "tst_wakeupdetector.moc"
