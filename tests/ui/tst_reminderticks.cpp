// When the real window's reminder tick runs, on the offscreen platform at instants of a fake
// clock: each second while the reminders page is on the screen or a reminder's instant is under a
// minute away, otherwise stopped with one wake-up armed for a minute before the next instant; a
// change of the clock plans again at once, and a tick by hand (a test's own) plans nothing.
#include "Clock.h"
#include "FakeClock.h"
#include "ReminderSettingsPanel.h"
#include "ReminderWake.h"
#include "RemindersController.h"
#include "RemindersGroup.h"
#include "WindowRig.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

const QDate kMonday(2026, 12, 14);

struct Ticks : WindowRig {
    FakeClock clock{QDateTime(kMonday, QTime(10, 0))};

    Ticks() {
        services.quit = [] {};
        services.clock = &clock;
        create();
    }
    void addDated(const QString& name, QTime t) {
        auto r = std::make_unique<AListSob>();
        r->Name = name;
        r->Date = DateToDayNumber(kMonday);
        r->Time = t.msecsSinceStartOfDay() / 86400000.0;
        form->state().ListSob.push_back(std::move(r));
    }
    bool sleeping() { return !parts().TimerSobtiy.isActive() && parts().ReminderWake.isArmed(); }
    bool everySecond() { return parts().TimerSobtiy.isActive() && !parts().ReminderWake.isArmed(); }
};

} // namespace

class TestReminderTicks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sleepsOnTheMailPageAndTicksOnTheRemindersPage() {
        Ticks x;
        x.addDated(QStringLiteral("Врач"), QTime(12, 0));
        x.form->reminders().resetRows();
        QVERIFY(x.showAndWait());
        QVERIFY(x.everySecond()); // the first paint switches it on
        // The first tick finds nothing within the minute: a wake-up a minute before the warning.
        QTRY_VERIFY_WITH_TIMEOUT(x.sleeping(), 3000);
        const qint64 toWarning = QTime(10, 0).msecsTo(QTime(11, 55)) - kReminderWakeAheadMs;
        QVERIFY(x.parts().ReminderWake.remainingMs() <= 3600000);
        QVERIFY(x.parts().ReminderWake.remainingMs() > 3600000 - 5000);
        QVERIFY(toWarning > 3600000); // capped

        // The page shown: each second, and its time-left column caught up at once.
        x.clock.set(QDateTime(kMonday, QTime(11, 30)));
        x.parts().PageControl1->setCurrentIndex(1);
        QVERIFY(x.everySecond());
        QAbstractItemModel* list = x.parts().GroupBox_NastrSob->ListView_Sob->model();
        QCoreApplication::processEvents(); // the queued tick, long before the next second's
        QCOMPARE(list->index(0, 2).data().toString(), QStringLiteral("30:00"));

        // Back to the mail page: asleep until a minute before the warning at 11:55.
        x.parts().PageControl1->setCurrentIndex(0);
        QVERIFY(x.sleeping());
        const qint64 left = x.parts().ReminderWake.remainingMs();
        QVERIFY2(left <= 25 * 60000 - kReminderWakeAheadMs && left > 25 * 60000 - kReminderWakeAheadMs - 5000,
                 qPrintable(QString::number(left)));

        // Minimised on the reminders page: nothing is on the screen to follow the clock.
        x.parts().PageControl1->setCurrentIndex(1);
        QVERIFY(x.everySecond());
        x.form->showMinimized();
        QTRY_VERIFY(x.sleeping());
        x.form->showNormal();
        QTRY_VERIFY(x.everySecond());
    }

    // The clock was set to half a minute before the warning: the tick runs each second at once,
    // and the warning comes at its second.
    void clockChangePlansAgain() {
        Ticks x;
        x.addDated(QStringLiteral("Врач"), QTime(12, 0));
        x.form->reminders().resetRows();
        QVERIFY(x.showAndWait());
        QTRY_VERIFY_WITH_TIMEOUT(x.sleeping(), 3000);
        x.clock.set(QDateTime(kMonday, QTime(11, 54, 30)));
        Q_EMIT x.parts().ReminderWake.clockChanged();
        QVERIFY(x.everySecond());
        QVERIFY(x.form->state().ListSobty.empty());
        x.clock.set(QDateTime(kMonday, QTime(11, 55, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(x.form->state().ListSobty.size(), size_t(1), 3000);
        // Warned: asleep again until a minute before the re-arming minute.
        QTRY_VERIFY_WITH_TIMEOUT(x.sleeping(), 3000);
    }

    // A longer lead applied from the mail page: the wake-up moves to a minute before the new warning.
    void appliedLeadPlansAgain() {
        Ticks x;
        x.addDated(QStringLiteral("Врач"), QTime(10, 40));
        x.form->reminders().resetRows();
        QVERIFY(x.showAndWait());
        QTRY_VERIFY_WITH_TIMEOUT(x.sleeping(), 3000);
        QVERIFY(x.parts().ReminderWake.remainingMs() > 30 * 60000);
        x.parts().Panel_NastrN->Spin_ZaSkolkPredupr->setValue(30);
        x.parts().Button_Prim->click();
        QCOMPARE(x.form->state().Nastr.ZaSkolkPredupr, 30);
        QVERIFY(x.sleeping());
        const qint64 left = x.parts().ReminderWake.remainingMs();
        QVERIFY2(left <= 10 * 60000 - kReminderWakeAheadMs && left > 10 * 60000 - kReminderWakeAheadMs - 5000,
                 qPrintable(QString::number(left)));
    }

    // A wake-up that comes ticks, and plans the next one.
    void wakeUpTicks() {
        Ticks x;
        x.addDated(QStringLiteral("Врач"), QTime(12, 0));
        x.form->reminders().resetRows();
        QVERIFY(x.showAndWait());
        QTRY_VERIFY_WITH_TIMEOUT(x.sleeping(), 3000);
        x.clock.set(QDateTime(kMonday, QTime(11, 54, 0)));
        x.parts().ReminderWake.arm(1);
        QTRY_VERIFY_WITH_TIMEOUT(x.everySecond(), 2000);
    }

    // The design's timer stopped by hand stays stopped: page changes do not start it again.
    void stoppedByHandStaysStopped() {
        Ticks x;
        QVERIFY(x.showAndWait());
        x.parts().TimerSobtiy.stop();
        x.parts().PageControl1->setCurrentIndex(1);
        x.parts().PageControl1->setCurrentIndex(0);
        QVERIFY(!x.parts().TimerSobtiy.isActive());
        QVERIFY(!x.parts().ReminderWake.isArmed());
    }
};

QTEST_MAIN(TestReminderTicks)
#include "tst_reminderticks.moc"
