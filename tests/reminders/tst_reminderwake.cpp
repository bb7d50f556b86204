// The reminder tick's sleep: a tick only from a minute before an instant at which the scheduler
// could decide otherwise, and each second then. Ticking that way must give the very alerts,
// removals and saves that a tick each second gives, at the same seconds, across midnight and the
// changes of summer time (Europe/Berlin).
#include "ReminderSchedulerRig.h"
#include "ReminderWake.h"

#include <QtTest>

namespace {

// "D 2026-12-14 15:00" a dated reminder, "W 3 10:30" a weekday one by its mask; ";" between them.
void addAll(Fixture& x, const QString& reminders) {
    // Skipping empty parts makes an empty string add no reminder, which the rows of plan_data with
    // no reminders rely on.
    for (const QString& item : reminders.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimming matters after a semicolon: the blank in "; W 2 23:59" would otherwise become an
        // empty first word and shift the others by one.
        const QStringList w = item.trimmed().split(QLatin1Char(' '));
        const QTime time = QTime::fromString(w.value(2), QStringLiteral("HH:mm"));
        if (w.value(0) == QLatin1String("D"))
            x.addDated(item, QDate::fromString(w.value(1), Qt::ISODate), time);
        else
            x.addWeekly(item, quint8(w.value(1).toInt()), time);
    }
}

// The log, the saves and the reminders left must agree between the two ways of ticking; ticks is
// the one figure that must differ.
struct Run {
    QStringList log; // "HH:mm:ss name" of each event-log entry
    int saves = 0;
    int ticks = 0;
    QStringList left;
};

// Runs the scheduler from `from` to `to`, each second or as planned; planned wake-ups are taken
// to the next whole second, so both runs tick on the same seconds.
Run run(const QString& reminders, int lead, bool pastToday, bool remove, const QDateTime& from, const QDateTime& to,
        bool planned) {
    // A new fixture for each run, so the second starts from the same reminders and settings and
    // not from what the first left behind.
    Fixture x;
    x.state.Nastr.ZaSkolkPredupr = lead;
    x.state.Nastr.PokSegodSob = pastToday;
    x.state.Nastr.UdalProshSob = remove;
    addAll(x, reminders);
    Run out;
    // The end is included and the step is chosen in the body. From 10:00 to 15:05 a tick each
    // second makes 18301 ticks.
    for (QDateTime t = from; t <= to;) {
        x.tickAt(t);
        ++out.ticks;
        // The plan is made after the tick, from the state the tick left. The unplanned run takes a
        // default ReminderWake, which has to step by one second for the comparison to mean
        // anything.
        const ReminderWake w = planned ? PlanReminderWake(x.state, t, false) : ReminderWake{};
        // Rounds up to whole seconds: 1500 ms gives 2499 / 1000, so 2 seconds. A plan that neither
        // asks for each second nor gives a positive sleep would keep the loop from ever ending.
        t = w.everySecond ? t.addSecs(1) : t.addSecs((w.sleepMs + 999) / 1000);
    }
    // Month and day are written too, so an alert at the right time on the wrong side of midnight
    // does not pass as equal.
    for (const auto& e : x.state.ListSobty)
        out.log << DaysToDateTime(e->DT).toString(QStringLiteral("MM-dd HH:mm:ss ")) + e->Name;
    out.saves = x.host.saves;
    out.left = x.names();
    return out;
}

QDateTime local(QDate d, QTime t) {
    return QDateTime(d, t);
}

} // namespace

class TestReminderWake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In July the zone is two hours, 7200 seconds, ahead of UTC. In a zone with other clock
    // changes the spring and autumn rows would pass without testing what they name, so a failure
    // here stops the whole test.
    void initTestCase() {
        if (QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc() != 7200)
            QFAIL("the Europe/Berlin zone is not in effect (tzdata missing?)");
    }

    void sameAlertsAsEverySecond_data() {
        QTest::addColumn<QString>("reminders");
        QTest::addColumn<int>("lead");
        QTest::addColumn<bool>("pastToday");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        const QDate mon = kMonday, tue = kMonday.addDays(1);
        QTest::addRow("dated today, warned and announced, then removed")
            << "D 2026-12-14 15:00" << 5 << false << true << local(mon, QTime(10, 0)) << local(mon, QTime(15, 5));
        QTest::addRow("dated and kept after its moment")
            << "D 2026-12-14 15:00" << 5 << false << false << local(mon, QTime(14, 0)) << local(mon, QTime(18, 0));
        // Five minutes before 00:02 is 23:57 on the day before, yet the warning waits for the new
        // day. Midnight is therefore an instant for which the plan must wake, though no reminder
        // stands there.
        QTest::addRow("tomorrow at 00:02: warned only after midnight")
            << "D 2026-12-15 00:02" << 5 << false << true << local(mon, QTime(22, 0)) << local(tue, QTime(0, 10));
        QTest::addRow("a lead of 2 minutes")
            << "D 2026-12-14 12:00" << 2 << false << true << local(mon, QTime(11, 0)) << local(mon, QTime(12, 5));
        QTest::addRow("no lead") << "D 2026-12-14 12:00" << 0 << false << true << local(mon, QTime(11, 0))
                                 << local(mon, QTime(12, 5));
        QTest::addRow("weekdays over a day and a half, and a warning only while armed")
            << "W 3 10:30; W 2 23:59" << 10 << false << true << local(mon, QTime(9, 0)) << local(tue, QTime(23, 0));
        QTest::addRow("today's passed ones announced at start, the old one removed")
            << "W 2 09:00; D 2026-12-14 08:00; D 2026-12-10 08:00" << 5 << true << true << local(mon, QTime(10, 0))
            << local(mon, QTime(11, 0));
        QTest::addRow("two in the same minute") << "D 2026-12-14 10:30; W 2 10:30" << 5 << false << true
                                                << local(mon, QTime(10, 0)) << local(mon, QTime(10, 40));
        // Both reminders fall on Sunday 29 March 2026, when the clock goes from 02:00 straight to
        // 03:00 and 02:30 does not exist.
        QTest::addRow("a time the clock skips in spring")
            << "D 2026-03-29 02:30; W 128 02:30" << 5 << false << true << local(QDate(2026, 3, 28), QTime(23, 0))
            << local(QDate(2026, 3, 29), QTime(4, 0));
        // On 25 October 2026 the hour from 02:00 to 03:00 comes twice. The lead of 45 minutes puts
        // the warnings at 01:25 and 01:45, before the repeated hour, and the moments themselves
        // inside it.
        QTest::addRow("a time the clock shows twice in autumn")
            << "W 128 02:30; D 2026-10-25 02:10" << 45 << true << true << local(QDate(2026, 10, 24), QTime(23, 0))
            << local(QDate(2026, 10, 25), QTime(5, 0));
        // Once 10:00 has passed, the next Monday at 10:00 is 169 hours away and not 168, because
        // the clock goes back on the 25th. The warning, an hour ahead, falls on the very first
        // tick.
        QTest::addRow("a Monday reminder with the autumn change in the week ahead")
            << "W 2 10:00" << 60 << false << true << local(QDate(2026, 10, 19), QTime(9, 0))
            << local(QDate(2026, 10, 19), QTime(12, 0));
    }
    void sameAlertsAsEverySecond() {
        QFETCH(QString, reminders);
        QFETCH(int, lead);
        QFETCH(bool, pastToday);
        QFETCH(bool, remove);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        const Run each = run(reminders, lead, pastToday, remove, from, to, false);
        const Run planned = run(reminders, lead, pastToday, remove, from, to, true);
        // Two empty logs would be equal, so a row that raises nothing has to fail here and not
        // pass unnoticed.
        QVERIFY2(!each.log.isEmpty(), "the case gives no alert at all");
        QCOMPARE(planned.log, each.log);
        QCOMPARE(planned.saves, each.saves);
        QCOMPARE(planned.left, each.left);
        // And it does sleep: far fewer ticks than seconds.
        QVERIFY2(planned.ticks * 5 < each.ticks, qPrintable(QString::number(planned.ticks)));
    }

    // What the plan says at one instant.
    void plan_data() {
        QTest::addColumn<QString>("reminders");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<bool>("everySecond");
        QTest::addColumn<qint64>("sleepMs");
        // Taken off the sleep when a known instant ends it, so that ticking each second has begun
        // before that instant comes.
        const qint64 ahead = kReminderWakeAheadMs;
        // An hour is the longest sleep, and no margin comes off it, since nothing is expected at
        // its end.
        QTest::addRow("nothing: until an hour, then look again")
            << "" << QTime(10, 0) << false << false << qint64(3600000);
        // Midnight is 30 minutes away, sooner than the hour, so it sets the sleep and the margin
        // comes off.
        QTest::addRow("nothing, but midnight comes first")
            << "" << QTime(23, 30) << false << false << qint64(30 * 60000) - ahead;
        QTest::addRow("the list on the screen") << "" << QTime(10, 0) << true << true << qint64(0);
        // The warning falls at 10:20, five minutes before the reminder, and the sleep is counted
        // to it and not to 10:25.
        QTest::addRow("a warning 20 minutes ahead")
            << "D 2026-12-14 10:25" << QTime(10, 0) << false << false << qint64(20 * 60000) - ahead;
        QTest::addRow("re-armed within the minute")
            << "D 2026-12-14 10:05" << QTime(10, 3, 30) << false << true << qint64(0);
        // Six days is beyond the hour, so the plan sleeps the full hour and looks again.
        QTest::addRow("a reminder days away")
            << "D 2026-12-20 10:05" << QTime(10, 0) << false << false << qint64(3600000);
    }
    void plan() {
        QFETCH(QString, reminders);
        QFETCH(QTime, now);
        QFETCH(bool, listShown);
        QFETCH(bool, everySecond);
        QFETCH(qint64, sleepMs);
        Fixture x;
        addAll(x, reminders);
        // No tick comes first, so the plan is judged on the reminders just as they were added.
        const ReminderWake w = PlanReminderWake(x.state, QDateTime(kMonday, now), listShown);
        QCOMPARE(w.everySecond, everySecond);
        // With a tick each second the sleep has no meaning, so the zeros in those rows are only
        // fillers.
        if (!everySecond)
            QCOMPARE(w.sleepMs, sleepMs);
    }
};

QTEST_MAIN(TestReminderWake)
#include "tst_reminderwake.moc"
