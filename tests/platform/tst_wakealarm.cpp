// The reminder tick's wake-up: it fires once after the time asked, a new arm replaces the old
// one, a disarmed alarm stays silent, and it reports the time left.
#include "WakeAlarm.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

class TestWakeAlarm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firesOnceAfterTheTimeAsked() {
        WakeAlarm alarm;
        QSignalSpy due(&alarm, &WakeAlarm::due);
        QVERIFY(!alarm.isArmed());
        QCOMPARE(alarm.remainingMs(), -1);
        QElapsedTimer t;
        t.start();
        alarm.arm(200);
        QVERIFY(alarm.isArmed());
        QVERIFY(alarm.remainingMs() > 100 && alarm.remainingMs() <= 200);
        QVERIFY(due.wait(5000));
        QVERIFY(t.elapsed() >= 200);
        QVERIFY(!alarm.isArmed());
        QTest::qWait(300);
        QCOMPARE(due.size(), 1);
    }

    void rearmReplacesAndDisarmSilences() {
        WakeAlarm alarm;
        QSignalSpy due(&alarm, &WakeAlarm::due);
        alarm.arm(50);
        alarm.arm(3600000);
        QTest::qWait(300);
        QCOMPARE(due.size(), 0);
        QVERIFY(alarm.remainingMs() > 3600000 - 5000);
        alarm.arm(50);
        alarm.disarm();
        QTest::qWait(300);
        QCOMPARE(due.size(), 0);
        QVERIFY(!alarm.isArmed());
    }
};

QTEST_MAIN(TestWakeAlarm)
#include "tst_wakealarm.moc"
