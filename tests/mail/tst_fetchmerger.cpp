// FETCH items matched to their letters when a server leaves the UID out of some responses, and the
// bounds on what the matching holds: the UIDs of the latest message numbers only, and only so much
// kept back for a UID not named yet.
#include "FetchMerger.h"

#include <QtTest>

namespace {

ImapResponse response(const QByteArray& line) {
    ImapReader reader;
    reader.feed(line + "\r\n");
    ImapResponse r;
    if (reader.next(r) != ImapReader::Status::Ready)
        qFatal("not a response: %s", line.constData());
    return r;
}

QByteArray named(quint32 number, quint32 uid) {
    return "* " + QByteArray::number(number) + " FETCH (UID " + QByteArray::number(uid) + ")";
}

// The UIDs handed each response that carries the item X, in order.
struct Taken {
    std::vector<quint32> uids;
    FetchMerger merger{[this](quint32 uid, const FetchItems& f) {
        if (f.items.count("X"))
            uids.push_back(uid);
    }};
    void add(const QByteArray& line) { merger.add(response(line)); }
};

} // namespace

class TestFetchMerger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A response without the UID goes to the letter its number was last named for, before or after.
    void piecesFindTheirLetter() {
        Taken t;
        t.add("* 2 FETCH (X 1)");
        t.add(named(1, 10));
        t.add("* 1 FETCH (X 2)");
        t.add(named(2, 20));
        t.add("* 3 FETCH (UID 30 X 3)");
        t.add(named(1, 11)); // the number names another letter now
        t.add("* 1 FETCH (X 4)");
        QCOMPARE(t.uids, (std::vector<quint32>{10, 20, 30, 11}));
    }

    // However many numbers a server names, only the latest are remembered: the one named longest
    // ago is forgotten, and one named again counts as named anew.
    void onlyTheLatestNumbersAreRemembered() {
        constexpr quint32 n = FetchMerger::kMaxNamed;
        Taken t;
        t.add(named(1, 1));
        for (quint32 i = 2; i <= n; ++i)
            t.add(named(i, 1000 + i));
        t.add(named(1, 1)); // named again: now the latest
        t.add(named(n + 1, 7));
        t.add("* 1 FETCH (X a)");
        t.add("* 2 FETCH (X b)"); // forgotten: kept back instead
        t.add("* 3 FETCH (X c)");
        t.add(named(n + 1, 7));
        t.add("* " + QByteArray::number(n + 1) + " FETCH (X d)");
        QCOMPARE(t.uids, (std::vector<quint32>{1, 1003, 7}));
        t.add(named(2, 5)); // the response kept back for 2 finds its letter after all
        QCOMPARE(t.uids, (std::vector<quint32>{1, 1003, 7, 5}));
    }

    // What is kept back for numbers not named yet is bounded in bytes as well as in responses.
    void keptBackIsBounded() {
        const QByteArray big(FetchMerger::kMaxWaitingCost / 2 - 4096, 'x');
        auto literal = [&](quint32 number) {
            return "* " + QByteArray::number(number) + " FETCH (X {" + QByteArray::number(big.size()) + "}\r\n" + big +
                   ")";
        };
        Taken t;
        t.add(literal(1));
        t.add(literal(2));
        t.add(literal(3)); // over the bound: dropped
        t.add("* 4 FETCH (X small)");
        for (quint32 i = 1; i <= 4; ++i)
            t.add(named(i, 100 + i));
        QCOMPARE(t.uids, (std::vector<quint32>{101, 102, 104}));
    }
};

QTEST_GUILESS_MAIN(TestFetchMerger)
#include "tst_fetchmerger.moc"
