// What the user is told when a check fails, through whole passes with a fake worker: the tray hint
// and the window (its title where there is no tray, the account rows) name the account and the
// failure in the program's language, the pop-up comes once per failure, a check that succeeds
// clears it all, and a check stopped because the server stalled counts as an unreachable server.
#include "CheckFailures.h"
#include "LanguageTables.h"
#include "MailHarness.h"

#include <QtTest>

namespace {

const QString kIvan = QStringLiteral("ivan");

void failAs(MailHarness& h, CheckFailureKind kind) {
    h.runner.failing.insert(kIvan);
    h.runner.failingAs[kIvan] = kind;
}

} // namespace

class TestCheckFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureIsToldOnceAndClearedBySuccess_data() {
        QTest::addColumn<CheckFailureKind>("kind");
        QTest::addColumn<QString>("words");
        QTest::addRow("wrong password") << CheckFailureKind::Authentication << "неверный пароль";
        QTest::addRow("server not reachable") << CheckFailureKind::Unreachable << "сервер недоступен";
        QTest::addRow("certificate") << CheckFailureKind::Certificate
                                     << "сертификат сервера недействителен для этого имени";
        QTest::addRow("anything else") << CheckFailureKind::Other << "ошибка проверки почты";
    }
    void failureIsToldOnceAndClearedBySuccess() {
        QFETCH(CheckFailureKind, kind);
        QFETCH(QString, words);
        MailHarness h;
        h.s.YazikStroki = builtInTable(0);
        AListEm& em = h.addAccount(kIvan);
        const QString line = QStringLiteral("ivan@example.test: ") + words;
        failAs(h, kind);

        h.sch.Button_ProvEmlClick();
        QCOMPARE(h.tray.tip, line);
        QCOMPARE(h.view.failures, QStringList{line});
        QCOMPARE(h.alert.messages.size(), 1);
        QCOMPARE(h.alert.messages[0], QStringLiteral("<b>ivan@example.test</b><br><br>") + words);
        QVERIFY(h.alert.visible); // no unread letters, yet the failure is shown
        QCOMPARE(h.s.ListVidSoob.size(), size_t(1));
        QCOMPARE(h.s.ListVidSoob[0].Vid, kVidCheckFailure);
        QVERIFY(failureTip(h.s, em).startsWith(words));
        QVERIFY(h.player.files.isEmpty());

        // The same failure again: still in the hint, no second pop-up.
        h.sch.Button_ProvEmlClick();
        QCOMPARE(h.tray.tip, line);
        QCOMPARE(h.alert.messages.size(), 1);
        QVERIFY(!h.alert.visible);

        // A check that succeeds clears the hint, the title's lines and the row.
        h.runner.failing.clear();
        h.sch.Button_ProvEmlClick();
        QCOMPARE(h.tray.tip, kIvan); // the login checked last, as without failures
        QVERIFY(h.view.failures.isEmpty());
        QVERIFY(failureTip(h.s, em).isEmpty());

        // Failing again after a success is news again.
        failAs(h, kind);
        h.sch.Button_ProvEmlClick();
        QCOMPARE(h.alert.messages.size(), 2);
    }

    // Unread letters and failures share the hint; another kind of failure is news.
    void hintWithUnreadLettersAndAChangedFailure() {
        MailHarness h;
        AListEm& anna = h.addAccount(QStringLiteral("anna"));
        h.addAccount(kIvan);
        const QDateTime t(QDate(2026, 12, 14), QTime(9, 0));
        h.runner.mailboxes[QStringLiteral("anna")] = {{MailHarness::letter(anna, t), 0},
                                                      {MailHarness::letter(anna, t.addSecs(60)), 0}};
        failAs(h, CheckFailureKind::Authentication);
        h.sch.Button_ProvEmlClick();
        QCOMPARE(h.tray.tip, QStringLiteral("Непрочитанных сообщений: 2\nivan@example.test: неверный пароль"));
        QCOMPARE(h.alert.messages.size(), 3); // two letters, one failure

        failAs(h, CheckFailureKind::Unreachable);
        h.sch.Button_ProvEmlClick();
        QCOMPARE(h.tray.tip, QStringLiteral("Непрочитанных сообщений: 2\nivan@example.test: сервер недоступен"));
        QCOMPARE(h.alert.messages.size(), 4);
    }

    void failureSpeaksTheActiveLanguage() {
        MailHarness h;
        h.s.YazikStroki = builtInTable(2);
        h.addAccount(kIvan);
        failAs(h, CheckFailureKind::Authentication);
        h.sch.Button_ProvEmlClick();
        QCOMPARE(h.tray.tip, QStringLiteral("ivan@example.test: невірний пароль"));
    }

    // A server that never answers: the watchdog stops the check, which then counts as a server
    // not reachable. A check the user stops early says nothing about the account.
    void stalledCheckIsAnUnreachableServer() {
        MailHarness h;
        AListEm& em = h.addAccount(kIvan);
        h.runner.durationMs[kIvan] = -1;
        h.s.MaxSchetPotok = 2;
        h.sch.ProvPochtu(false);
        QVERIFY(h.s.PotokIdet);
        h.sch.Timer_ProvPotokTimer();
        QCOMPARE(h.runner.stops, 1);
        QCOMPARE(em.Failure.kind, CheckFailureKind::Unreachable);
        QCOMPARE(h.tray.tip, QStringLiteral("ivan@example.test: сервер недоступен"));
        QCOMPARE(h.alert.messages.size(), 1);

        MailHarness early;
        AListEm& em2 = early.addAccount(kIvan);
        early.runner.durationMs[kIvan] = 5000;
        bool pressed = false;
        const qint64 t0 = early.clock.tickMs();
        early.meanwhile = [&] {
            if (!pressed && early.clock.tickMs() >= t0 + 1000) {
                pressed = true;
                early.sch.Button_ProvEmlClick(); // stops the running check, starts another
            }
        };
        early.sch.ProvPochtu(false);
        QVERIFY(pressed);
        QCOMPARE(early.runner.stops, 1);
        QCOMPARE(em2.Failure.kind, CheckFailureKind::None);
        QVERIFY(early.alert.messages.isEmpty());
    }
};

QTEST_MAIN(TestCheckFailures)
#include "tst_checkfailures.moc"
