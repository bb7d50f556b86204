// Reminders across changes of the local clock, in the Europe/Berlin zone: the hour skipped in
// spring, the hour repeated in autumn, and a clock set back or forward by hours (a laptop that
// wakes up). A reminder is warned of once and announced once: at its time, or at the first moment
// after a skipped time.
#include "ReminderSchedulerRig.h"
#include "ReminderTimes.h"

#include <QtTest>

#include <ctime>

namespace {

// Sundays of 2026: 02:00 CET becomes 03:00 CEST; 03:00 CEST becomes 02:00 CET.
const QDate kSpring(2026, 3, 29);
const QDate kAutumn(2026, 10, 25);
constexpr quint8 kSunday = 128;
constexpr quint8 kMondayOnly = 2;
constexpr int kCet = 1;
constexpr int kCest = 2;

// One instant, named by the clock reading and the offset it was read with, so that readings of
// the repeated hour are unambiguous.
QDateTime at(QDate d, QTime t, int utcOffsetHours) {
    return QDateTime(d, t, Qt::OffsetFromUTC, utcOffsetHours * 3600).toLocalTime();
}

QString timesOf(const QList<FakeHost::Alert>& alerts) {
    QStringList l;
    for (const auto& a : alerts)
        l << a.at.toUTC().toString(QStringLiteral("HH:mm:ss 'UTC'"));
    return l.join(QStringLiteral(", "));
}

// One warning at the first tick inside the lead, give or take the second at its very edge, then
// the announcement at the exact tick.
void checkAlerts(const QList<FakeHost::Alert>& alerts, const QDateTime& warned, const QDateTime& announced) {
    QVERIFY2(alerts.size() == 2, qPrintable(timesOf(alerts)));
    QVERIFY2(alerts[0].at >= warned && alerts[0].at <= warned.addSecs(1), qPrintable(timesOf(alerts)));
    QCOMPARE(alerts[1].at, announced);
}

} // namespace

class TestReminderClockChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc() != 3600 ||
            QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc() != 7200)
            QFAIL("the Europe/Berlin zone is not in effect (tzdata missing?)");
    }

    // The instant a reminder's day and time stand for: the first time the clock shows them, or
    // the first instant after the hour the clock skips.
    void momentInstant_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("instant");
        QTest::addRow("winter") << QDate(2026, 1, 15) << QTime(9, 30) << at(QDate(2026, 1, 15), QTime(9, 30), kCet);
        QTest::addRow("summer") << QDate(2026, 7, 15) << QTime(9, 30) << at(QDate(2026, 7, 15), QTime(9, 30), kCest);
        QTest::addRow("midnight") << QDate(2026, 7, 15) << QTime(0, 0) << at(QDate(2026, 7, 15), QTime(0, 0), kCest);
        QTest::addRow("just before the skip") << kSpring << QTime(1, 59) << at(kSpring, QTime(1, 59), kCet);
        QTest::addRow("first skipped minute") << kSpring << QTime(2, 0) << at(kSpring, QTime(3, 0), kCest);
        QTest::addRow("inside the skip") << kSpring << QTime(2, 30) << at(kSpring, QTime(3, 0), kCest);
        QTest::addRow("last skipped minute") << kSpring << QTime(2, 59) << at(kSpring, QTime(3, 0), kCest);
        QTest::addRow("just after the skip") << kSpring << QTime(3, 0) << at(kSpring, QTime(3, 0), kCest);
        QTest::addRow("repeated: the first time") << kAutumn << QTime(2, 30) << at(kAutumn, QTime(2, 30), kCest);
        QTest::addRow("repeated: its first minute") << kAutumn << QTime(2, 0) << at(kAutumn, QTime(2, 0), kCest);
        QTest::addRow("after the repeat") << kAutumn << QTime(3, 0) << at(kAutumn, QTime(3, 0), kCet);
    }
    void momentInstant() {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QDateTime, instant);
        const qint64 got = MomentInstant(DateToDayNumber(day), time.msecsSinceStartOfDay() / 86400000.0);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(got, Qt::UTC), instant.toUTC());
    }

    // Ticks every second from 01:50 CET to 03:15 CEST on the day the clock skips 02:00 to 03:00.
    void springSkip_data() {
        QTest::addColumn<quint8>("mask"); // 0: bound to the day itself
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("warned");
        QTest::addColumn<QDateTime>("announced");
        const QDateTime fiveBefore = at(kSpring, QTime(1, 55), kCet);
        const QDateTime skipEnd = at(kSpring, QTime(3, 0), kCest);
        QTest::addRow("dated, in the skipped hour") << quint8(0) << QTime(2, 30) << fiveBefore << skipEnd;
        QTest::addRow("dated, first skipped minute") << quint8(0) << QTime(2, 0) << fiveBefore << skipEnd;
        QTest::addRow("dated, at the end of the skip") << quint8(0) << QTime(3, 0) << fiveBefore << skipEnd;
        QTest::addRow("weekday, in the skipped hour")
            << kSunday << QTime(2, 30) << fiveBefore << at(kSpring, QTime(3, 0, 1), kCest);
        QTest::addRow("dated, before the skip")
            << quint8(0) << QTime(1, 58) << at(kSpring, QTime(1, 53), kCet) << at(kSpring, QTime(1, 58), kCet);
        QTest::addRow("weekday, after the skip")
            << kSunday << QTime(3, 10) << at(kSpring, QTime(3, 5), kCest) << at(kSpring, QTime(3, 10, 1), kCest);
    }
    void springSkip() {
        QFETCH(quint8, mask);
        QFETCH(QTime, time);
        QFETCH(QDateTime, warned);
        QFETCH(QDateTime, announced);
        Fixture x;
        x.addReminder(QStringLiteral("Будильник"), mask, kSpring, time);
        x.run(at(kSpring, QTime(1, 50), kCet), at(kSpring, QTime(3, 15), kCest));
        QCOMPARE(x.log(), (QStringList{"ПРЕДУПРЕЖДЕНИЕ - Будильник", "Будильник"}));
        checkAlerts(x.host.alerts, warned, announced);
        // A dated one goes once it has been announced, and not before.
        QCOMPARE(x.state.ListSob.size(), mask ? 1u : 0u);
        QCOMPARE(x.host.saves, mask ? 0 : 1);
    }

    // Ticks every second from 02:20 CEST through the repeated hour to 03:01 CET; passed reminders
    // are kept, so a second announcement would show.
    void autumnRepeat_data() {
        QTest::addColumn<quint8>("mask");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("warned");
        QTest::addColumn<QDateTime>("announced");
        QTest::addRow("dated, in the repeated hour")
            << quint8(0) << QTime(2, 30) << at(kAutumn, QTime(2, 25), kCest) << at(kAutumn, QTime(2, 30), kCest);
        QTest::addRow("weekday, in the repeated hour")
            << kSunday << QTime(2, 30) << at(kAutumn, QTime(2, 25), kCest) << at(kAutumn, QTime(2, 30, 1), kCest);
        QTest::addRow("weekday, after the repeat")
            << kSunday << QTime(3, 0) << at(kAutumn, QTime(2, 55), kCet) << at(kAutumn, QTime(3, 0, 1), kCet);
    }
    void autumnRepeat() {
        QFETCH(quint8, mask);
        QFETCH(QTime, time);
        QFETCH(QDateTime, warned);
        QFETCH(QDateTime, announced);
        Fixture x;
        x.state.Nastr.UdalProshSob = false;
        x.addReminder(QStringLiteral("Будильник"), mask, kAutumn, time);
        x.run(at(kAutumn, QTime(2, 20), kCest), at(kAutumn, QTime(3, 1), kCet));
        checkAlerts(x.host.alerts, warned, announced);
        QCOMPARE(x.log(), (QStringList{"ПРЕДУПРЕЖДЕНИЕ - Будильник", "Будильник"}));
    }

    // A time in the repeated hour whose first showing went by unannounced comes at its second
    // showing: the reminder was made or loaded after the first (in either pass of the hour), the
    // computer slept through it, or an edit moved the reminder there. Each row ticks every second from `resume` to
    // 03:01 CET; rows with a first run tick it before, with the reminder at `before` (the computer asleep or the edit
    // in between).
    void autumnFirstShowingMissed_data() {
        QTest::addColumn<quint8>("mask");
        QTest::addColumn<bool>("showPassed");
        QTest::addColumn<QTime>("before"); // the reminder's time in the first run
        QTest::addColumn<QDateTime>("runFrom");
        QTest::addColumn<QDateTime>("runTo");
        QTest::addColumn<QDateTime>("resume"); // from here on the reminder is at 02:30
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QList<QDateTime>>("alerts"); // each at its tick or the second after
        const QString name = QStringLiteral("Будильник");
        const QStringList both{"ПРЕДУПРЕЖДЕНИЕ - " + name, name};
        const QDateTime none;
        const QDateTime warnedCet = at(kAutumn, QTime(2, 25), kCet);
        const QDateTime dueCet = at(kAutumn, QTime(2, 30), kCet);
        const QDateTime inRepeat = at(kAutumn, QTime(2, 10), kCet);
        const QDateTime justAfterFirst = at(kAutumn, QTime(2, 35), kCest);
        QTest::addRow("dated, made in the repeated hour")
            << quint8(0) << false << QTime() << none << none << inRepeat << both << QList<QDateTime>{warnedCet, dueCet};
        QTest::addRow("weekday, made in the repeated hour")
            << kSunday << false << QTime() << none << none << inRepeat << both << QList<QDateTime>{warnedCet, dueCet};
        QTest::addRow("dated, made just after its first showing")
            << quint8(0) << false << QTime() << none << none << justAfterFirst << both
            << QList<QDateTime>{warnedCet, dueCet};
        QTest::addRow("weekday on two days, made just after its first showing, passed ones shown")
            << quint8(64 | kSunday) << true << QTime() << none << none << justAfterFirst << both
            << QList<QDateTime>{warnedCet, dueCet};
        QTest::addRow("dated, asleep through its first showing")
            << quint8(0) << false << QTime(2, 30) << at(kAutumn, QTime(2, 15), kCest)
            << at(kAutumn, QTime(2, 20), kCest) << inRepeat << both << QList<QDateTime>{warnedCet, dueCet};
        QTest::addRow("weekday, warned, then asleep through its first showing")
            << kSunday << false << QTime(2, 30) << at(kAutumn, QTime(2, 20), kCest) << at(kAutumn, QTime(2, 27), kCest)
            << inRepeat << both << QList<QDateTime>{at(kAutumn, QTime(2, 25), kCest), dueCet};
        // Announced at 02:05, then moved to 02:30: alerted still, so no warning for the new time.
        QTest::addRow("weekday, announced, then moved into the repeated hour")
            << kSunday << false << QTime(2, 5) << at(kAutumn, QTime(1, 55), kCest) << at(kAutumn, QTime(2, 10), kCest)
            << inRepeat << QStringList{"ПРЕДУПРЕЖДЕНИЕ - " + name, name, name}
            << QList<QDateTime>{at(kAutumn, QTime(2, 0), kCest), at(kAutumn, QTime(2, 5), kCest), dueCet};
    }
    void autumnFirstShowingMissed() {
        QFETCH(quint8, mask);
        QFETCH(bool, showPassed);
        QFETCH(QTime, before);
        QFETCH(QDateTime, runFrom);
        QFETCH(QDateTime, runTo);
        QFETCH(QDateTime, resume);
        QFETCH(QStringList, logged);
        QFETCH(QList<QDateTime>, alerts);
        Fixture x;
        x.state.Nastr.PokSegodSob = showPassed;
        AListSob& r =
            x.addReminder(QStringLiteral("Будильник"), mask, kAutumn, before.isValid() ? before : QTime(2, 30));
        if (runFrom.isValid())
            x.run(runFrom, runTo);
        r.Time = QTime(2, 30).msecsSinceStartOfDay() / 86400000.0;
        x.run(resume, at(kAutumn, QTime(3, 1), kCet));
        QCOMPARE(x.log(), logged);
        QVERIFY2(x.host.alerts.size() == alerts.size(), qPrintable(timesOf(x.host.alerts)));
        for (int i = 0; i < alerts.size(); ++i)
            QVERIFY2(x.host.alerts[i].at >= alerts[i] && x.host.alerts[i].at <= alerts[i].addSecs(1),
                     qPrintable(timesOf(x.host.alerts)));
        // A dated one goes once announced, at its second showing.
        QCOMPARE(x.state.ListSob.size(), mask ? 1u : 0u);
        QCOMPARE(x.host.saves, mask ? 0 : 1);
    }

    // The clock is set back after the reminder at 15:00 was warned of (at 14:55) and, in some
    // rows, announced: neither comes again when the clock passes 15:00 a second time.
    void clockSetBack_data() {
        QTest::addColumn<quint8>("mask");
        QTest::addColumn<QTime>("setBackAt");
        QTest::addColumn<QTime>("setBackTo");
        QTest::addColumn<QStringList>("logged");
        const QStringList both{"ПРЕДУПРЕЖДЕНИЕ - Приём", "Приём"};
        QTest::addRow("dated, announced, three hours back") << quint8(0) << QTime(15, 0, 30) << QTime(12, 0) << both;
        QTest::addRow("weekday, announced, three hours back")
            << kMondayOnly << QTime(15, 0, 30) << QTime(12, 0) << both;
        QTest::addRow("dated, announced, ten minutes back") << quint8(0) << QTime(15, 0, 30) << QTime(14, 50) << both;
        QTest::addRow("dated, re-armed before it, back over the warning")
            << quint8(0) << QTime(14, 59, 30) << QTime(14, 50) << both;
        QTest::addRow("weekday, re-armed before it, back over the warning")
            << kMondayOnly << QTime(14, 59, 30) << QTime(14, 50) << both;
    }
    void clockSetBack() {
        QFETCH(quint8, mask);
        QFETCH(QTime, setBackAt);
        QFETCH(QTime, setBackTo);
        QFETCH(QStringList, logged);
        Fixture x;
        x.state.Nastr.UdalProshSob = false;
        x.addReminder(QStringLiteral("Приём"), mask, kMonday, QTime(15, 0));
        x.run(QDateTime(kMonday, QTime(14, 50)), QDateTime(kMonday, setBackAt));
        x.run(QDateTime(kMonday, setBackTo), QDateTime(kMonday, QTime(15, 5)));
        QCOMPARE(x.log(), logged);
        // A weekday reminder still comes next week, without a warning (it stayed alerted).
        if (mask) {
            x.run(QDateTime(kMonday.addDays(7), QTime(14, 50)), QDateTime(kMonday.addDays(7), QTime(15, 1)));
            QCOMPARE(x.log(), logged + QStringList{"Приём"});
        }
    }

    // The machine sleeps at the given time and wakes at another; the reminder was at 15:00. A
    // passed reminder is treated as at start-up: removed unannounced, or announced once when
    // today's passed reminders are to be shown; one that passed less than a minute ago is
    // announced, also when it was warned of before the sleep.
    void clockSetForward_data() {
        QTest::addColumn<quint8>("mask");
        QTest::addColumn<bool>("showPassed");
        QTest::addColumn<bool>("removePassed");
        QTest::addColumn<QTime>("sleep");
        QTest::addColumn<QTime>("wake");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<bool>("kept");
        const QStringList none;
        const QStringList once{"Приём"};
        const QStringList warned{"ПРЕДУПРЕЖДЕНИЕ - Приём", "Приём"};
        const QTime two(14, 0);
        const QTime late(18, 0);
        const QTime inItsMinute(15, 0, 30);
        QTest::addRow("dated, removed unannounced") << quint8(0) << false << true << two << late << none << false;
        QTest::addRow("dated, shown then removed") << quint8(0) << true << true << two << late << once << false;
        QTest::addRow("dated, kept unannounced") << quint8(0) << false << false << two << late << none << true;
        QTest::addRow("dated, shown and kept") << quint8(0) << true << false << two << late << once << true;
        QTest::addRow("dated, woke within its minute")
            << quint8(0) << false << true << two << inItsMinute << once << false;
        QTest::addRow("dated, warned, woke within its minute")
            << quint8(0) << false << true << QTime(14, 56) << inItsMinute << warned << false;
        QTest::addRow("weekday, passed") << kMondayOnly << false << true << two << late << none << true;
        QTest::addRow("weekday, shown") << kMondayOnly << true << true << two << late << once << true;
        QTest::addRow("weekday, woke within its minute")
            << kMondayOnly << false << true << two << inItsMinute << once << true;
        QTest::addRow("weekday, warned, woke within its minute")
            << kMondayOnly << false << true << QTime(14, 56) << inItsMinute << warned << true;
    }
    void clockSetForward() {
        QFETCH(quint8, mask);
        QFETCH(bool, showPassed);
        QFETCH(bool, removePassed);
        QFETCH(QTime, sleep);
        QFETCH(QTime, wake);
        QFETCH(QStringList, logged);
        QFETCH(bool, kept);
        Fixture x;
        x.state.Nastr.PokSegodSob = showPassed;
        x.state.Nastr.UdalProshSob = removePassed;
        x.addReminder(QStringLiteral("Приём"), mask, kMonday, QTime(15, 0));
        x.run(QDateTime(kMonday, sleep).addSecs(-600), QDateTime(kMonday, sleep));
        x.run(QDateTime(kMonday, wake), QDateTime(kMonday, wake).addSecs(180));
        QCOMPARE(x.log(), logged);
        QCOMPARE(x.state.ListSob.size(), kept ? 1u : 0u);
        QCOMPARE(x.host.saves, !mask && removePassed ? 1 : 0);
    }
};

int main(int argc, char** argv) {
    // Before anything reads the zone.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    TestReminderClockChanges test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reminderclockchanges.moc"
