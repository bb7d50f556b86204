// The hand-over of a check result onto the state: account found by identity, letters appended in
// order to both lists, the checks' memory passed on to the account only, the busy flag cleared
// whatever the outcome.
#include "CheckHandover.h"
#include "ExaminedLetters.h"

#include <QtTest>

class TestCheckHandover : public QObject {
    Q_OBJECT

    static AListPism letter(const QString& subject, double dt) {
        AListPism p;
        p.Subject = subject;
        p.DT = dt;
        return p;
    }

private Q_SLOTS:
    void writesIntoTheAccountAndAppendsInOrder() {
        AppState s;
        s.ListEm.push_back(s.newAccount());
        s.ListEm.push_back(s.newAccount());
        AListEm* second = s.ListEm[1].get();
        s.ListPism.push_back(std::make_unique<AListPism>(letter("old", 1)));
        s.PotokIdet = true;

        CheckResult r;
        r.EmId = second->Id;
        r.KolEm = 3;
        r.ProvEm = 46000.5;
        r.Letters = {letter("a", 46000.25), letter("b", 46000.5)};
        r.Examined = std::make_shared<const ExaminedLetters>(ExaminedLetters{77, {}});
        applyCheckResult(s, r);
        QCOMPARE(second->Examined, r.Examined);
        QVERIFY(!s.ListEm[0]->Examined);

        QCOMPARE(second->KolEm, 3);
        QCOMPARE(second->ProvEm, 46000.5);
        QCOMPARE(s.ListEm[0]->KolEm, 0);
        QCOMPARE(s.ListPism.size(), size_t(3));
        QCOMPARE(s.ListPism[1]->Subject, QStringLiteral("a"));
        QCOMPARE(s.ListPism[2]->Subject, QStringLiteral("b"));
        QCOMPARE(s.ListNovPism.size(), size_t(2));
        QCOMPARE(s.ListNovPism[0], s.ListPism[1].get()); // the same records, not copies
        QCOMPARE(s.ListNovPism[1], s.ListPism[2].get());
        QVERIFY(!s.PotokIdet);
    }

    void deletedAccountReceivesNothing() {
        AppState s;
        s.ListEm.push_back(s.newAccount());
        const quint64 gone = s.ListEm[0]->Id;
        s.ListEm.clear();
        s.ListEm.push_back(s.newAccount()); // a new record may reuse the memory, never the identity
        s.PotokIdet = true;

        CheckResult r;
        r.EmId = gone;
        r.KolEm = 5;
        r.ProvEm = 46000;
        r.Letters = {letter("x", 46000)};
        r.Examined = std::make_shared<const ExaminedLetters>(ExaminedLetters{77, {}});
        applyCheckResult(s, r);

        QVERIFY(!s.ListEm[0]->Examined);
        QCOMPARE(s.ListEm[0]->KolEm, 0);
        QCOMPARE(s.ListEm[0]->ProvEm, 0.0);
        QCOMPARE(s.ListPism.size(), size_t(1)); // the letters still reach the lists
        QCOMPARE(s.ListNovPism.size(), size_t(1));
        QVERIFY(!s.PotokIdet);
    }

    void failedCheckStillClearsTheFlagAndKeepsWhatWasGathered() {
        AppState s;
        s.ListEm.push_back(s.newAccount());
        s.ListEm[0]->KolEm = 7;
        s.ListEm[0]->ProvEm = 45000;
        s.PotokIdet = true;

        CheckResult r;
        r.EmId = s.ListEm[0]->Id;
        r.KolEm = 0;
        r.ProvEm = 45000;
        r.Error = QStringLiteral("connection refused");
        applyCheckResult(s, r);

        QCOMPARE(s.ListEm[0]->KolEm, 0); // a failed check counts as no unread letters
        QCOMPARE(s.ListEm[0]->ProvEm, 45000.0);
        QVERIFY(s.ListPism.empty());
        QVERIFY(!s.PotokIdet);
    }
};

QTEST_GUILESS_MAIN(TestCheckHandover)
#include "tst_checkhandover.moc"
