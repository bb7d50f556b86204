// The check runner with a check that its abort cannot reach (as a name lookup that the resolver
// will not give up): stop() lets such a worker go, and however many passes follow, the account
// never has a second worker alive; a check started meanwhile waits for the abandoned one, runs
// when it has ended, or is reported stopped when stopped first.
#include "ImapCheckRunner.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts the workers alive at once; each ignores its abort for a while.
struct StubbornCheck {
    std::atomic<int> alive{0};
    std::atomic<int> peak{0};
    std::atomic<int> runs{0};
    int busyMs = 400;

    TThread_Conect::CheckBody body() {
        return [this](const AListEm& em, bool, const CheckOptions&, const ImapAbort&) {
            const int now = ++alive;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            ++runs;
            std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
            --alive;
            CheckResult r;
            r.EmId = em.Id;
            r.ProvEm = em.ProvEm + 1;
            r.Completed = true;
            return r;
        };
    }
};

AListEm account(quint64 id) {
    AListEm em;
    em.Id = id;
    em.ProvEm = 10;
    return em;
}

} // namespace

class TestCheckRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pass after pass, each stopped before its check can end: one worker alive at most.
    void abandonedWorkersDoNotPileUp() {
        StubbornCheck stubborn;
        ImapCheckRunner runner({}, stubborn.body(), 20);
        QList<CheckResult> got;
        for (int pass = 0; pass < 6; ++pass) {
            runner.start(account(5), true, [&](const CheckResult& r) { got.append(r); });
            QVERIFY(runner.running());
            QTest::qWait(60);
            runner.stop();
            QVERIFY(!runner.running());
        }
        QCOMPARE(got.size(), 6); // every stop reports its check
        for (const CheckResult& r : got) {
            QVERIFY(!r.Completed);
            QCOMPARE(r.EmId, quint64(5));
            QCOMPARE(r.ProvEm, 10.0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(stubborn.alive.load(), 0, 5000);
        QCOMPARE(stubborn.peak.load(), 1);
    }

    // A check of the same account started while the abandoned worker runs starts when it has ended
    // and hands its result over; another account is not held up.
    void heldCheckRunsOnceTheAbandonedOneEnds() {
        StubbornCheck stubborn;
        ImapCheckRunner runner({}, stubborn.body(), 20);
        runner.start(account(5), true, [](const CheckResult&) {});
        QTest::qWait(30);
        runner.stop();
        CheckResult got;
        bool done = false;
        runner.start(account(5), true, [&](const CheckResult& r) {
            got = r;
            done = true;
        });
        QCOMPARE(stubborn.runs.load(), 1); // held, not started
        QVERIFY(runner.running());
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QVERIFY(got.Completed);
        QCOMPARE(got.ProvEm, 11.0);
        QCOMPARE(stubborn.runs.load(), 2);
        QCOMPARE(stubborn.peak.load(), 1);

        // Account 5 abandoned again; account 6 starts at once beside it.
        runner.start(account(5), true, [](const CheckResult&) {});
        QTest::qWait(30);
        runner.stop();
        runner.start(account(6), true, [](const CheckResult&) {});
        QTRY_COMPARE_WITH_TIMEOUT(stubborn.runs.load(), 4, 1000);
        runner.stop();
        QTRY_COMPARE_WITH_TIMEOUT(stubborn.alive.load(), 0, 5000);
    }
};

QTEST_MAIN(TestCheckRunner)
#include "tst_checkrunner.moc"
