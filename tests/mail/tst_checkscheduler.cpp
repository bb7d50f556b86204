// Passes of checking with a fake worker on a fake clock: which accounts are checked in which
// order, the waits, the watchdog, the protection gate, a pass started inside another, and the
// real waits handling real events.
#include "FakeClock.h"
#include "MailHarness.h"
#include "NestedEventLoop.h"
#include "SystemClock.h"

#include <QElapsedTimer>
#include <QtTest>

class TestCheckScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noAccounts() {
        MailHarness h;
        h.provEm.start(1000); // as the settings fill switches it on
        h.sch.Timer_ProvEmTimer();
        QVERIFY(!h.s.PervTik);
        QVERIFY(!h.provEm.isActive()); // stays off until the settings are applied
        QCOMPARE(h.provEm.interval(), 60000);
        h.sch.Button_ProvEmlClick();
        h.sch.Timer_ProvEmTimer();
        QVERIFY(h.runner.started.isEmpty());
        QVERIFY(h.tray.pictures.isEmpty());
        QCOMPARE(h.dialogs.beeps, 1);
    }

    // A first start without accounts: the first tick finds none and the timer sleeps; the first
    // account added wakes it, so that account is checked one interval later without an apply.
    // Ticks that find the list emptied again put it back to sleep.
    void firstAccountWakesTheTimer() {
        MailHarness h;
        h.sch.accountAdded(); // before the settings fill started the timer: nothing to wake
        QVERIFY(!h.provEm.isActive());
        h.provEm.start(1000);
        h.sch.Timer_ProvEmTimer();
        QVERIFY(!h.provEm.isActive());

        h.addAccount(QStringLiteral("a"));
        h.sch.accountAdded();
        QVERIFY(h.provEm.isActive());
        QCOMPARE(h.provEm.interval(), 60000);
        h.sch.Timer_ProvEmTimer();
        QCOMPARE(h.runner.started, QStringList({"a"}));
        QVERIFY(h.provEm.isActive());

        h.s.ListEm.clear();
        h.sch.Timer_ProvEmTimer();
        QVERIFY(!h.provEm.isActive());
        h.addAccount(QStringLiteral("b"));
        h.sch.accountAdded();
        QVERIFY(h.provEm.isActive());
    }

    void oneByOne() {
        MailHarness h;
        h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        h.addAccount(QStringLiteral("c"));
        h.sch.Timer_ProvEmTimer();
        QCOMPARE(h.runner.started, QStringList({"a", "b", "c"}));
        for (int i = 0; i < 4; ++i)
            h.sch.Timer_ProvEmTimer();
        QCOMPARE(h.runner.started, QStringList({"a", "b", "c", "a", "b", "c", "a"}));
        QCOMPARE(h.runner.stops, 0); // every check ended by itself before the next started
        QVERIFY(h.provEm.isActive() && h.provPotok.isActive());
        QCOMPARE(h.provEm.interval(), 60000);
        QCOMPARE(h.tray.pictures.mid(0, 2), QList<int>({11, 0}));
        QCOMPARE(h.tray.tip, QStringLiteral("a")); // the login checked last, no unread letters
    }

    void accountDeletedBetweenTicks() {
        MailHarness h;
        h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        h.addAccount(QStringLiteral("c"));
        h.s.PervTik = false;
        h.sch.Timer_ProvEmTimer();
        h.sch.Timer_ProvEmTimer();
        QCOMPARE(h.s.TekEm, 1);
        h.s.ListEm.resize(1);
        h.sch.Timer_ProvEmTimer();
        QCOMPARE(h.runner.started, QStringList({"a", "b", "a"}));
    }

    void allAtOnce() {
        MailHarness h;
        h.s.Nastr.ProvVseSrazu = true;
        h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        h.addAccount(QStringLiteral("c"));
        h.s.PervTik = false;
        h.sch.Timer_ProvEmTimer();
        h.sch.Timer_ProvEmTimer();
        QCOMPARE(h.runner.started, QStringList({"a", "b", "c", "a", "b", "c"}));
        QCOMPARE(h.runner.stops, 0);
        // Each check takes 1 s; the next starts after its end and the 300 ms pause.
        for (int i = 1; i < 3; ++i)
            QVERIFY(h.runner.startTicks[i] - h.runner.startTicks[i - 1] >= 1300);
    }

    void accountsDeletedDuringAPass() {
        MailHarness h;
        h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        h.addAccount(QStringLiteral("c"));
        h.meanwhile = [&] {
            if (h.s.ListEm.size() == 3)
                h.s.ListEm.resize(1);
        };
        h.sch.ProvPochtu(true);
        QCOMPARE(h.runner.started, QStringList({"a"}));
        QVERIFY(h.provEm.isActive());
    }

    void checkOutlivesTheWait() {
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("slow"));
        h.runner.durationMs[QStringLiteral("slow")] = -1; // a server that never answers
        h.runner.mailboxes[QStringLiteral("slow")] = {
            {MailHarness::letter(em, QDateTime(QDate(2026, 12, 14), QTime(9, 0))), 0}};
        h.s.MaxSchetPotok = 3;

        const qint64 t0 = h.clock.tickMs();
        h.sch.ProvPochtu(false);
        QVERIFY(h.clock.tickMs() - t0 >= 10300);
        QVERIFY(h.s.PotokIdet);
        QCOMPARE(h.s.SchetPotok, 1); // the composition only counted
        QVERIFY(h.alert.messages.isEmpty());
        QVERIFY(h.provEm.isActive() && h.provPotok.isActive());

        h.sch.Timer_ProvPotokTimer();
        QCOMPARE(h.s.SchetPotok, 2);
        QCOMPARE(h.runner.stops, 0);
        h.sch.Timer_ProvPotokTimer();
        QCOMPARE(h.runner.stops, 1);
        QCOMPARE(h.s.SchetPotok, 0);
        QVERIFY(!h.s.PotokIdet);
        // The letter it had read, and the news that its server stalled.
        QCOMPARE(h.alert.messages.size(), 2);
        QCOMPARE(h.s.ListVidSoob[0].Vid, 1);
        QCOMPARE(h.s.ListVidSoob[1].Vid, kVidCheckFailure);
        QCOMPARE(h.s.KolNovPism, 1);
        QVERIFY(!h.provPotok.isActive()); // nothing left to watch

        h.sch.Timer_ProvPotokTimer(); // idle: nothing to stop
        QCOMPARE(h.runner.stops, 1);
        QCOMPARE(h.s.SchetPotok, 0);
    }

    // A check started outside a pass (an IDLE note) is watched too, and the watchdog sleeps after it.
    void watchdogOnlyWhileACheckRuns() {
        MailHarness h;
        AListEm& em = h.addAccount(QStringLiteral("slow"));
        h.runner.durationMs[QStringLiteral("slow")] = -1;
        QVERIFY(!h.provPotok.isActive());
        QVERIFY(h.sch.checkAccountNow(em.Id));
        QVERIFY(h.s.PotokIdet);
        QVERIFY(h.provPotok.isActive());
        h.s.SchetPotok = h.s.MaxSchetPotok;
        h.sch.Timer_ProvPotokTimer();
        QVERIFY(!h.s.PotokIdet);
        QVERIFY(!h.provPotok.isActive());
    }

    void intervalStaysUsable_data() {
        QTest::addColumn<int>("provEmSek");
        QTest::addColumn<int>("ms");
        QTest::addRow("minute") << 60 << 60000;
        QTest::addRow("zero from a damaged file") << 0 << 1000;
        QTest::addRow("beyond a timer") << 3000000 << std::numeric_limits<int>::max();
    }
    void intervalStaysUsable() {
        QFETCH(int, provEmSek);
        QFETCH(int, ms);
        QCOMPARE(CheckScheduler::checkIntervalMs(provEmSek), ms);
    }

    void closedGate() {
        MailHarness h;
        h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        h.gate.open = false;
        h.sch.Timer_ProvEmTimer();
        h.sch.Timer_ProvEmTimer();
        QVERIFY(h.runner.started.isEmpty());
        QCOMPARE(h.tray.pictures, QList<int>({11, 0, 11, 0}));
        QVERIFY(h.provEm.isActive());
    }

    // A failure the scheduler absorbs reaches the error sink once, and the pass still ends with
    // the composition and the timers on.
    void absorbedFailureIsReportedOnce_data() {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("report");
        QTest::addRow("a stop that throws") << false << QStringLiteral("the stop of a mail check: socket gone");
        QTest::addRow("a start that throws") << true << QStringLiteral("the start of a mail check: no thread");
    }
    void absorbedFailureIsReportedOnce() {
        QFETCH(bool, atStart);
        QFETCH(QString, report);
        MailHarness h;
        h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        h.runner.durationMs[QStringLiteral("a")] = -1; // stopped when b's turn comes
        if (atStart)
            h.runner.startThrows = QStringLiteral("no thread");
        else
            h.runner.stopThrows = QStringLiteral("socket gone");
        h.sch.ProvPochtu(true);
        QCOMPARE(h.errors.reports, QStringList{report});
        QVERIFY(!h.s.PotokIdet);
        QCOMPARE(h.tray.pictures.last(), 0);
        QVERIFY(h.provEm.isActive());
        QVERIFY(h.provPotok.isActive());
    }

    // A check asked for by the server's news shows the checking picture as a pass does; it waits
    // while a pass runs, and the end of the pass (or of the check) is told.
    void checkAccountNow() {
        MailHarness h;
        AListEm& a = h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        int ended = 0;
        h.sch.onCheckEnded([&] { ++ended; });
        QVERIFY(h.sch.checkAccountNow(a.Id));
        QCOMPARE(h.runner.started, QStringList({"a"}));
        QCOMPARE(h.tray.pictures, QList<int>({11, 0}));
        QCOMPARE(ended, 1);
        bool refused = false;
        h.meanwhile = [&] {
            // In the pause after the pass's check of "a": no worker runs, but the pass does; a check
            // started here would be stopped by the pass's next one.
            if (h.runner.started.size() == 2 && !h.s.PotokIdet && !refused)
                refused = !h.sch.checkAccountNow(a.Id);
        };
        h.sch.ProvPochtu(true);
        QVERIFY(refused);
        QCOMPARE(h.runner.started, QStringList({"a", "a", "b"}));
        QCOMPARE(ended, 2); // the pass, once: not each of its checks
    }

    void passInsideAPass() {
        MailHarness h;
        h.addAccount(QStringLiteral("a"));
        h.addAccount(QStringLiteral("b"));
        h.addAccount(QStringLiteral("c"));
        bool pressed = false;
        h.meanwhile = [&] {
            if (!pressed && h.runner.started.size() == 1) {
                pressed = true; // "Проверить" while the outer pass waits for "a"
                h.sch.Button_ProvEmlClick();
            }
        };
        h.sch.ProvPochtu(true);
        // The inner pass stopped "a" and checked all three; then the outer one carried on.
        QCOMPARE(h.runner.started, QStringList({"a", "a", "b", "c", "b", "c"}));
        QCOMPARE(h.runner.stops, 1);
        QVERIFY(!h.s.PotokIdet);
        QVERIFY(h.provEm.isActive() && h.provPotok.isActive());
        QCOMPARE(h.dialogs.beeps, 1);
    }

    // "Проверить" while a check of the same account runs: the stopped check hands over what it
    // fetched, and the new one starts from the mark as raised by it. No letter comes twice into
    // the alert or the Letters list, and the mark never goes back, also when the new check fails.
    void checkRestartedMidway_data() {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<qint64>("pressAtMs"); // time into the check of "a"
        QTest::addColumn<bool>("nextFails");
        QTest::addColumn<QStringList>("handedOver"); // what the stop handed over
        QTest::addRow("button during the text fetch") << 1 << qint64(500) << false << QStringList{"one"};
        QTest::addRow("stop during LOGOUT") << 1 << qint64(900) << false << QStringList{"one", "two"};
        QTest::addRow("stop during LOGOUT, the next check fails")
            << 1 << qint64(900) << true << QStringList{"one", "two"};
        QTest::addRow("a pass inside a pass") << 2 << qint64(500) << false << QStringList{"one"};
    }
    void checkRestartedMidway() {
        QFETCH(int, accounts);
        QFETCH(qint64, pressAtMs);
        QFETCH(bool, nextFails);
        QFETCH(QStringList, handedOver);
        MailHarness h;
        const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
        AListEm& a = h.addAccount(QStringLiteral("a"));
        h.runner.mailboxes[QStringLiteral("a")] = {
            {MailHarness::letter(a, t, {}, QStringLiteral("one")), 300},
            {MailHarness::letter(a, t.addSecs(60), {}, QStringLiteral("two")), 800}};
        QStringList expected{"one", "two"};
        if (accounts == 2) {
            AListEm& b = h.addAccount(QStringLiteral("b"));
            h.runner.mailboxes[QStringLiteral("b")] = {
                {MailHarness::letter(b, t.addSecs(120), {}, QStringLiteral("three")), 300}};
            expected << "three";
        }
        bool pressed = false;
        h.meanwhile = [&] {
            if (!pressed && h.clock.tickMs() - h.runner.startTicks[0] >= pressAtMs) {
                pressed = true;
                if (nextFails)
                    h.runner.failing.insert(QStringLiteral("a"));
                h.sch.Button_ProvEmlClick();
            }
        };
        h.sch.ProvPochtu(true);

        QVERIFY(pressed);
        QCOMPARE(h.runner.started.mid(0, 2), QStringList({"a", "a"}));
        QCOMPARE(h.runner.stops, 1);
        // The restarted check was given the mark of the last letter handed over.
        const double handedMark = handedOver.size() == 2 ? DateTimeToDays(t.addSecs(60)) : DateTimeToDays(t);
        QCOMPARE(h.runner.startMarks[1], handedMark);
        QStringList subjects;
        for (const auto& p : h.s.ListPism)
            subjects << p->Subject;
        QCOMPARE(subjects, expected);
        if (!nextFails) // a failed check counts no unread letters, so the alert stays empty then
            QCOMPARE(h.alert.messages.size(), expected.size());
        QCOMPARE(h.s.ListEm[0]->ProvEm, DateTimeToDays(t.addSecs(60)));
        QVERIFY(!h.s.PotokIdet);
    }

    // The real waits, on the real clock, keep the event loop turning.
    void waitsHandleEvents() {
        AppState s;
        FakeAlert alert;
        FakeTray tray;
        FakeMailView view;
        FakeShell shell;
        FakeDialogs dialogs;
        FakeSoundPlayer player;
        QTimer provEm, provPotok, morg;
        FakeClock unused;
        FakeCheckRunner runner(unused);
        SystemClock clock;
        FakeGate gate;
        NestedEventLoop events;
        RecordingErrors errors;
        AlertCenter ac(s, alert, tray, view, shell, dialogs, player, morg, errors);
        CheckScheduler sch(s, ac, runner, clock, provEm, provPotok, &applyCheckResult, gate, events, errors);

        bool fired = false;
        QTimer::singleShot(30, [&] { fired = true; });
        QElapsedTimer t;
        t.start();
        sch.Pauza(150);
        QVERIFY(fired);
        QVERIFY(t.elapsed() >= 150);

        s.PotokIdet = true;
        QTimer::singleShot(50, [&] {
            s.PotokIdet = false; // the check handed over, as the worker's end does it
            events.wake();
        });
        t.restart();
        sch.ZhdatConect(10000);
        QVERIFY(!s.PotokIdet);
        QVERIFY2(t.elapsed() < 5000, "the wait ends when the check has been handed over");

        s.PotokIdet = true;
        t.restart();
        sch.shutDown();
        sch.ZhdatConect(10000);
        QVERIFY(t.elapsed() < 5000);
    }
};

QTEST_GUILESS_MAIN(TestCheckScheduler)
#include "tst_checkscheduler.moc"
