// A reminder that comes due, through the mail side's AlertCenter: one alert message of kind 2,
// the tray hint, the reminder sound from the program's folder, the blinking with the reminder
// picture, and the sound repeated by the blink timer until the set number of times.
#include "AlertCenter.h"
#include "FakeClock.h"
#include "LanguageTables.h"
#include "MailFakes.h"
#include "RecordingErrors.h"
#include "ReminderAlertsAdapter.h"

#include <QTimer>
#include <QtTest>

class TestReminderAlerts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dueReminderThroughAlertCenter() {
        AppState s;
        s.YazikStroki = builtInTable(0);
        s.PapkaProg = QStringLiteral("/opt/lorvu");
        s.Nastr.UdalProshSob = false;
        s.Nastr.PovtorZvukIN = 2;
        RecordingAlert alert;
        RecordingTray tray;
        FakeMailView view;
        FakeShell shell;
        FakeDialogs dialogs;
        FakeSoundPlayer player;
        QTimer blinkTimer;
        RecordingErrors errors;
        AlertCenter center(s, alert, tray, view, shell, dialogs, player, blinkTimer, errors);
        QList<int> panels;
        int saves = 0;
        AlertCenterReminderAlerts alerts(
            center, view, [&](int extra) { panels << extra; },
            [&] {
                ++saves;
                return true;
            });

        struct NoViews : ReminderViews {
            bool reminderPageActive() const override { return false; }
            void repaintReminderList() override {}
            void reminderCountChanged() override {}
            void eventLogAppended() override {}
        } views;
        FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 10)));
        ReminderScheduler scheduler(s, clock, views, alerts, QLocale(QLocale::Russian, QLocale::Russia));
        auto r = std::make_unique<AListSob>();
        r->Name = QStringLiteral("Врач");
        r->Date = DateToDayNumber(QDate(2026, 12, 14));
        r->Time = 10 / 24.0;
        s.ListSob.push_back(std::move(r));

        scheduler.TimerSobtiyTimer();
        QCOMPARE(alert.messages.size(), 1);
        QVERIFY(alert.messages[0].contains(QStringLiteral("<b>Врач</b>")));
        QCOMPARE(s.ListVidSoob.size(), 1u);
        QCOMPARE(s.ListVidSoob[0].Vid, 2);
        QCOMPARE(tray.hint(), QStringLiteral("Врач"));
        QCOMPARE(view.flashes, 1);
        QCOMPARE(player.files, QStringList{QStringLiteral("/opt/lorvu/budilnik.wav")});
        QVERIFY(blinkTimer.isActive());
        QCOMPARE(panels, QList<int>{1});
        QCOMPARE(saves, 0);

        // The blink timer shows the reminder picture and repeats the sound every 85 ticks, twice.
        for (int i = 0; i < 85 * 3 + 10; ++i)
            center.Timer_MorgIconTimer();
        QVERIFY(tray.pictures.contains(TrayView::Reminder));
        QCOMPARE(player.files.size(), 3);
    }
};

QTEST_MAIN(TestReminderAlerts)
#include "tst_reminderalerts.moc"
