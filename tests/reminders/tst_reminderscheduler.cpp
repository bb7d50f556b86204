// The reminder scheduler, tick by tick at exact instants: warnings and announcements, the alert
// text and the event log, re-arming, the removal of passed reminders and the save after it.
#include "Fakes.h"
#include "ReminderEditor.h"
#include "ReminderSchedulerRig.h"

#include <QtTest>

class TestReminderScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A date-bound reminder at 15:00 today, ticked every second from 14:50 to 15:00:30.
    void leads_data() {
        QTest::addColumn<int>("lead");
        QTest::addColumn<QTime>("warnedFrom"); // invalid: no warning at all
        QTest::addRow("no lead") << 0 << QTime();
        QTest::addRow("one minute lead: the window is empty") << 1 << QTime();
        QTest::addRow("two minutes") << 2 << QTime(14, 58);
        QTest::addRow("five minutes") << 5 << QTime(14, 55);
    }
    void leads() {
        QFETCH(int, lead);
        QFETCH(QTime, warnedFrom);
        Fixture x;
        x.state.Nastr.ZaSkolkPredupr = lead;
        x.state.Nastr.UdalProshSob = false;
        x.addDated(QStringLiteral("Врач"), kMonday, QTime(15, 0));
        x.run(QDateTime(kMonday, QTime(14, 50)), QDateTime(kMonday, QTime(15, 0, 30)));
        const int warnings = warnedFrom.isValid() ? 1 : 0;
        QCOMPARE(x.host.alerts.size(), warnings + 1);
        if (warnings) {
            // The first tick inside the window, give or take the second at its very edge.
            const QTime at = x.host.alerts[0].at.time();
            QVERIFY2(at >= warnedFrom && at <= warnedFrom.addSecs(1), qPrintable(at.toString()));
            QVERIFY(x.host.alerts[0].html.startsWith(centred(QStringLiteral("ПРЕДУПРЕЖДЕНИЕ")) + "<br>"));
        }
        QCOMPARE(x.host.alerts.last().at.time(), QTime(15, 0));
        QVERIFY(!x.host.alerts.last().html.contains(QStringLiteral("ПРЕДУПРЕЖДЕНИЕ")));
        QStringList expectedLog;
        if (warnings)
            expectedLog << QStringLiteral("ПРЕДУПРЕЖДЕНИЕ - Врач");
        expectedLog << QStringLiteral("Врач");
        QCOMPARE(x.log(), expectedLog);
        // Kept (removal is off), alerted, and not announced again.
        QCOMPARE(x.names(), QStringList{QStringLiteral("Врач")});
        QVERIFY(x.state.ListSob[0]->BilSoob);
        x.run(QDateTime(kMonday, QTime(15, 0, 31)), QDateTime(kMonday, QTime(15, 3)));
        QCOMPARE(x.host.alerts.size(), warnings + 1);
        QCOMPARE(x.host.saves, 0);
    }

    void alertMessageAndEffects() {
        Fixture x;
        x.state.Nastr.UdalProshSob = false;
        x.state.Nastr.IspZvukN = false;
        x.state.Nastr.FZvukN = QStringLiteral("budilnik.wav");
        x.state.SchetMorg = 40;
        x.state.SchetZvukN = 2;
        x.state.ListSobty.push_back(std::make_unique<AListSobty>()); // an earlier entry
        x.addDated(QStringLiteral("Врач"), QDate(2025, 5, 29), QTime(15, 0));
        x.tickAt(QDateTime(QDate(2025, 5, 29), QTime(14, 56, 10)));
        const QString body =
            centred(QStringLiteral("29.05.2025 15:00:00")) + "<br><br>" + centred(QStringLiteral("Врач"));
        QCOMPARE(x.host.alerts.size(), 1);
        QCOMPARE(x.host.alerts[0].html, centred(QStringLiteral("ПРЕДУПРЕЖДЕНИЕ")) + "<br>" + body);
        QCOMPARE(x.host.calls,
                 (QStringList{"flash", "soob", "log", "tray 0 Врач", "zvuk 0 budilnik.wav", "blink", "paneli 2"}));
        QVERIFY(x.state.IdetSob);
        QCOMPARE(x.state.SchetMorg, 0);
        QCOMPARE(x.state.SchetZvukN, 0);
        QCOMPARE(x.state.ListSobty.size(), 2u);
        QCOMPARE(x.state.ListSobty.back()->DT, DateTimeToDays(QDateTime(QDate(2025, 5, 29), QTime(14, 56, 10))));

        // Announced at the moment; hidden in the tray there is no task-bar button to flash.
        x.host.calls.clear();
        x.host.inTray = true;
        x.state.Nastr.IspZvukN = true;
        x.tickAt(QDateTime(QDate(2025, 5, 29), QTime(14, 59, 30))); // re-armed, nothing shown
        QVERIFY(x.host.calls.isEmpty());
        x.tickAt(QDateTime(QDate(2025, 5, 29), QTime(15, 0, 20)));
        QCOMPARE(x.host.alerts.last().html, body);
        QCOMPARE(x.host.calls, (QStringList{"soob", "log", "tray 0 Врач", "zvuk 1 budilnik.wav", "blink", "paneli 3"}));
    }

    // The text is the user's own: it goes into the alert as typed, also where it looks like markup.
    void reminderTextGoesInAsTyped() {
        Fixture x;
        x.addDated(QStringLiteral("<img src=x> & <b>"), kMonday, QTime(10, 0));
        x.tickAt(QDateTime(kMonday, QTime(10, 0)));
        QCOMPARE(x.host.alerts.size(), 1);
        QVERIFY(x.host.alerts[0].html.endsWith(centred(QStringLiteral("<img src=x> & <b>"))));
        QCOMPARE(x.log(), QStringList{QStringLiteral("<img src=x> & <b>")});
    }

    // Tomorrow at 00:02: nothing before midnight, since its date is not today yet.
    void justAfterMidnight_data() {
        QTest::addColumn<int>("lead");
        QTest::addColumn<bool>("warned");
        QTest::addRow("five minutes") << 5 << true;
        QTest::addRow("two minutes") << 2 << true;
        QTest::addRow("one minute") << 1 << false;
    }
    void justAfterMidnight() {
        QFETCH(int, lead);
        QFETCH(bool, warned);
        Fixture x;
        x.state.Nastr.ZaSkolkPredupr = lead;
        const QDate tue = kMonday.addDays(1);
        x.addDated(QStringLiteral("Таблетки"), tue, QTime(0, 2));
        x.run(QDateTime(kMonday, QTime(23, 54)), QDateTime(kMonday, QTime(23, 59, 59)));
        QVERIFY(x.host.alerts.isEmpty());
        x.run(QDateTime(tue, QTime(0, 0)), QDateTime(tue, QTime(0, 2, 30)));
        QCOMPARE(x.host.alerts.size(), warned ? 2 : 1);
        if (warned) {
            QVERIFY(x.host.alerts[0].at <= QDateTime(tue, QTime(0, 0, 1)));
            QVERIFY(x.host.alerts[0].html.contains(QStringLiteral("ПРЕДУПРЕЖДЕНИЕ")));
        }
        QCOMPARE(x.host.alerts.last().at, QDateTime(tue, QTime(0, 2)));
        // Announced at 00:02:00, removed at the next tick and saved.
        QVERIFY(x.state.ListSob.empty());
        QCOMPARE(x.host.saves, 1);
    }

    void weekdayAnnouncedOnItsDay() {
        Fixture x;
        x.addWeekly(QStringLiteral("Планёрка"), 2, QTime(10, 0)); // Monday only
        x.tickAt(QDateTime(kMonday, QTime(9, 54)));
        QVERIFY(x.host.alerts.isEmpty());
        x.tickAt(QDateTime(kMonday, QTime(9, 57)));     // warned (first alert since loading)
        x.tickAt(QDateTime(kMonday, QTime(9, 59, 30))); // re-armed
        x.tickAt(QDateTime(kMonday, QTime(10, 0, 20)));
        QCOMPARE(x.host.alerts.size(), 2);
        QCOMPARE(x.host.alerts[1].html, centred(QStringLiteral("Сегодня понедельник 10:00:00")) + "<br><br>" +
                                            centred(QStringLiteral("Планёрка")));
        QCOMPARE(x.log(), (QStringList{"ПРЕДУПРЕЖДЕНИЕ - Планёрка", "Планёрка"}));
        // Weekday reminders are never removed; on Tuesday nothing happens, whatever the hour.
        x.run(QDateTime(kMonday.addDays(1), QTime(9, 50)), QDateTime(kMonday.addDays(1), QTime(10, 2)));
        QCOMPARE(x.host.alerts.size(), 2);
        QCOMPARE(x.names(), QStringList{QStringLiteral("Планёрка")});
        // Next Monday it is announced again, without a warning: it stayed alerted until the minute before.
        x.run(QDateTime(kMonday.addDays(7), QTime(9, 54)), QDateTime(kMonday.addDays(7), QTime(10, 0, 5)));
        QCOMPARE(x.host.alerts.size(), 3);
        QCOMPARE(x.host.alerts[2].at, QDateTime(kMonday.addDays(7), QTime(10, 0, 1)));
        QCOMPARE(x.log().last(), QStringLiteral("Планёрка"));
    }

    void pastDateRemovedAtFirstTickWithoutAlert() {
        Fixture x;
        x.addDated(QStringLiteral("Вчера"), kMonday.addDays(-1), QTime(18, 0));
        x.addDated(QStringLiteral("Завтра"), kMonday.addDays(1), QTime(18, 0));
        x.host.pageActive = true;
        x.tickAt(QDateTime(kMonday, QTime(10, 0)));
        QVERIFY(x.host.alerts.isEmpty());
        QCOMPARE(x.names(), QStringList{QStringLiteral("Завтра")});
        QCOMPARE(x.host.calls, (QStringList{"repaint", "count", "repaint", "save"}));
        // With removal off it stays, and nothing is shown either.
        Fixture y;
        y.state.Nastr.UdalProshSob = false;
        y.addDated(QStringLiteral("Вчера"), kMonday.addDays(-1), QTime(18, 0));
        y.tickAt(QDateTime(kMonday, QTime(10, 0)));
        QVERIFY(y.host.calls.isEmpty());
        QCOMPARE(y.names(), QStringList{QStringLiteral("Вчера")});
    }

    void pastTodayShownWhenAskedFor() {
        Fixture x;
        x.state.Nastr.PokSegodSob = true;
        x.addDated(QStringLiteral("Утро"), kMonday, QTime(8, 0));
        x.addWeekly(QStringLiteral("Зарядка"), 2 | 4, QTime(7, 0));
        x.addWeekly(QStringLiteral("Вечер"), 2, QTime(20, 0)); // later today: not yet
        x.tickAt(QDateTime(kMonday, QTime(10, 0)));
        QCOMPARE(x.log(), (QStringList{"Утро", "Зарядка"}));
        QCOMPARE(x.names(), (QStringList{"Зарядка", "Вечер"})); // the dated one removed after its alert
        QCOMPARE(x.host.saves, 1);
        x.run(QDateTime(kMonday, QTime(10, 0, 1)), QDateTime(kMonday, QTime(10, 1)));
        QCOMPARE(x.log().size(), 2);
    }

    void twoDueInOneTick() {
        Fixture x;
        x.addWeekly(QStringLiteral("Первое"), 2, QTime(12, 0));
        x.addDated(QStringLiteral("Второе"), kMonday, QTime(12, 0));
        x.addWeekly(QStringLiteral("Завтрашнее"), 4, QTime(12, 0));
        x.state.Nastr.ZaSkolkPredupr = 0;
        x.state.Nastr.UdalProshSob = false;
        x.tickAt(QDateTime(kMonday, QTime(12, 0, 0, 500)));
        QCOMPARE(x.log(), (QStringList{"Первое", "Второе"}));
        QCOMPARE(x.host.calls.filter(QStringLiteral("zvuk")).size(), 2);
        QCOMPARE(x.host.calls.filter(QStringLiteral("tray")), (QStringList{"tray 0 Первое", "tray 0 Второе"}));
        QCOMPARE(x.host.calls.filter(QStringLiteral("log")).size(), 2);
    }

    void adjacentPastRemovedInOneTick() {
        Fixture x;
        x.addDated(QStringLiteral("А"), kMonday.addDays(-3), QTime(9, 0));
        x.addDated(QStringLiteral("Б"), kMonday.addDays(-2), QTime(9, 0));
        x.addDated(QStringLiteral("В"), kMonday.addDays(2), QTime(9, 0));
        x.addDated(QStringLiteral("Г"), kMonday, QTime(9, 30));
        x.tickAt(QDateTime(kMonday, QTime(10, 0)));
        QCOMPARE(x.names(), QStringList{QStringLiteral("В")});
        QCOMPARE(x.host.saves, 3);
    }

    // A failed save is not gone past: the tick ends there, and a box it shows (a nested event
    // loop that keeps the timer running) does not start a second tick inside the first.
    void failedSaveEndsTheTick() {
        Fixture x;
        x.addDated(QStringLiteral("А"), kMonday.addDays(-3), QTime(9, 0));
        x.addDated(QStringLiteral("Б"), kMonday.addDays(-2), QTime(9, 0));
        x.host.saveOk = false;
        x.host.whileSaving = [&] { x.scheduler.TimerSobtiyTimer(); };
        x.tickAt(QDateTime(kMonday, QTime(10, 0)));
        QCOMPARE(x.names(), QStringList{QStringLiteral("Б")});
        QCOMPARE(x.host.saves, 1);
        x.host.saveOk = true;
        x.host.whileSaving = nullptr;
        x.tickAt(QDateTime(kMonday, QTime(10, 0, 1)));
        QVERIFY(x.state.ListSob.empty());
        QCOMPARE(x.host.saves, 2);
    }

    // After an alert the reminder is edited to a later time today: no warning for the new time,
    // re-armed in the minute before it, announced at it.
    void editedAfterAlertIsReArmed() {
        Fixture x;
        x.state.Nastr.UdalProshSob = false;
        FakeDialogs dialogs;
        ReminderEditor editor(x.state, x.clock, dialogs, kRu);
        ReminderFields f;
        f.Name = QStringLiteral("Звонок");
        f.Time = QStringLiteral("10:00");
        f.Days[0] = true;
        QCOMPARE(editor.add(f), 0);
        x.tickAt(QDateTime(kMonday, QTime(10, 0, 2)));
        QCOMPARE(x.log(), QStringList{QStringLiteral("Звонок")});
        QVERIFY(x.state.ListSob[0]->BilSoob);

        x.clock.set(QDateTime(kMonday, QTime(10, 5)));
        ReminderFields later = editor.fieldsOf(0);
        later.Time = QStringLiteral("10:20");
        QCOMPARE(editor.edit(0, later), 0);
        QVERIFY(x.state.ListSob[0]->BilSoob);
        x.run(QDateTime(kMonday, QTime(10, 5)), QDateTime(kMonday, QTime(10, 20, 30)));
        QCOMPARE(x.log(), (QStringList{"Звонок", "Звонок"}));
        QCOMPARE(x.host.alerts.last().at, QDateTime(kMonday, QTime(10, 20, 1)));
    }
};

QTEST_GUILESS_MAIN(TestReminderScheduler)
#include "tst_reminderscheduler.moc"
