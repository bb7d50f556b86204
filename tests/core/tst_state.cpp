// The shared state starts with the documented defaults; the path and day-number helpers.
#include "Clock.h"
#include "Paths.h"
#include "State.h"

#include <QtTest>

// Checks a freshly built AppState against literal values, then the lookup of accounts by Id and
// two small conversions: a folder to its slash-ended form, and a date to a day number and back.
// Each slot builds its own state, so the slots share nothing and may run in any order. Slots
// ending in _data feed their rows to the slot of the same name.
class TestState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults() {
        AppState s;
        QVERIFY(s.ListEm.empty() && s.ListPism.empty() && s.ListSob.empty() && s.ListVidSoob.empty());
        const TNastr& n = s.Nastr;
        QCOMPARE(n.SkinIndex, 81);
        QCOMPARE(n.ProvEmSek, 60);
        QCOMPARE(n.FZvuk, QStringLiteral("prishol_mail.wav"));
        QCOMPARE(n.FZvukN, QStringLiteral("budilnik.wav"));
        QCOMPARE(n.VidOknaZvuk, 2);
        QCOMPARE(n.VremPokVspOkn, 60);
        QCOMPARE(n.PovtorZvukI, 5);
        QCOMPARE(n.PovtorZvukIN, 3);
        QCOMPARE(n.ZaSkolkPredupr, 5);
        QVERIFY(n.VklSystBezop && n.PovtorZvuk && n.PovtorZvukN && n.UdalProshSob);
        QVERIFY(!n.IspZvuk && !n.VTray && !n.OtobrTextEm && !n.AutoZagr && !n.ProvVseSrazu && !n.PokSegodSob);
        QVERIFY(!n.IspZvukN && !n.ZapuskPass && !n.OtklSystBezop);
        QCOMPARE(n.Lang, 0);
        QCOMPARE(n.DataPass, 0);
        QVERIFY(n.KompId.isEmpty() && n.FileLang.isEmpty() && n.PassZapusk.isEmpty());
        QCOMPARE(s.TekEm, -1);
        QCOMPARE(s.MaxSchetPotok, 3);
        QVERIFY(s.PervTik);
        QCOMPARE(VersFaila, QStringLiteral("2.19b"));
    }

    void dobavSlash_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("folder without separator") << "/opt/lorvu"
                                                  << "/opt/lorvu/";
        // A separator that is already there must not be doubled.
        QTest::addRow("folder with separator") << "/opt/lorvu/"
                                               << "/opt/lorvu/";
        // Adding a slash to an empty path would turn it into the root folder.
        QTest::addRow("empty stays empty") << ""
                                           << "";
    }
    void dobavSlash() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(DobavSlash(in), out);
    }

    void accountIdsAreNeverReused() {
        AppState s;
        s.ListEm.push_back(s.newAccount());
        // The Id is copied out before clear(), because the account is gone afterwards. CheckResult
        // names its account by this Id, so a reused one would point to the wrong account.
        const quint64 first = s.ListEm[0]->Id;
        s.ListEm.clear();
        s.ListEm.push_back(s.newAccount());
        QVERIFY(s.ListEm[0]->Id != first);
        QVERIFY(s.findAccount(first) == nullptr);
        QCOMPARE(s.findAccount(s.ListEm[0]->Id), s.ListEm[0].get());
    }

    void dayNumbers_data() {
        QTest::addColumn<QDateTime>("dt");
        QTest::addColumn<double>("days");
        QTest::addRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        // The whole part counts days from 30 December 1899 and the fraction is the time of day:
        // one day plus 12/24 gives 1.5.
        QTest::addRow("noon next day") << QDateTime(QDate(1899, 12, 31), QTime(12, 0)) << 1.5;
        QTest::addRow("10000 is 18 May 1927") << QDateTime(QDate(1927, 5, 18), QTime(0, 0)) << 10000.0;
        // 18:00 is 18/24 of a day, hence the .75.
        QTest::addRow("a day in 2026") << QDateTime(QDate(2026, 12, 15), QTime(18, 0)) << 46371.75;
    }
    void dayNumbers() {
        QFETCH(QDateTime, dt);
        QFETCH(double, days);
        QCOMPARE(DateTimeToDays(dt), days);
        // The way back must restore the same date and time, not just a close one.
        QCOMPARE(DaysToDateTime(days), dt);
    }
};

QTEST_GUILESS_MAIN(TestState)
#include "tst_state.moc"
