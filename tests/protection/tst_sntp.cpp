// The SNTP client against a local UDP responder that answers well, with garbage, with a
// kiss-o'-death, with a wrong mode or version, an unsynchronised clock, a zero transmit time, a
// foreign originate time, or not at all; and the choice between the first and the fallback time
// server.
#include "Clock.h"
#include "NetworkDate.h"
#include "SntpClient.h"
#include "SntpResponder.h"

#include <QTest>

// Responder is a real UDP socket on this machine, so the network tests need no outside server. In
// the tests of PoluchDataSeti the query is passed in as a function, which lets them script or
// redirect each server.
class TestSntp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void requestIsAClientRequest();
    void nobodyListening();
    void unknownHost();
    void eraOfTimestamps();
    void fallbackServer_data();
    void fallbackServer();
    void unsynchronisedFirstServerGivesWayToFallback();
    void queryRunsOnItsOwnThread();
};

// Garbage does not end the wait: followed by silence it fails at the timeout, followed by a good
// packet it succeeds. Stratum 15 and 16 sit on either side of the limit.
void TestSntp::answers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("valid");
    QTest::addRow("good answer") << int(Answer::Good) << true;
    QTest::addRow("version 3 server") << int(Answer::Version3) << true;
    QTest::addRow("garbage, then silence") << int(Answer::Garbage) << false;
    QTest::addRow("garbage, then a good answer") << int(Answer::GarbageThenGood) << true;
    QTest::addRow("kiss-o'-death") << int(Answer::KissOfDeath) << false;
    QTest::addRow("wrong mode") << int(Answer::WrongMode) << false;
    QTest::addRow("wrong version") << int(Answer::WrongVersion) << false;
    QTest::addRow("zero transmit time") << int(Answer::ZeroTransmit) << false;
    QTest::addRow("transmit fraction without seconds") << int(Answer::ZeroTransmitSeconds) << false;
    QTest::addRow("leap indicator 3: not synchronised") << int(Answer::LeapUnsynchronised) << false;
    QTest::addRow("stratum 15") << int(Answer::Stratum15) << true;
    QTest::addRow("stratum 16: not synchronised") << int(Answer::Stratum16) << false;
    // The server must send back the request's transmit time as its originate time; a different
    // value marks an answer to some other request.
    QTest::addRow("originate not ours") << int(Answer::ForeignOriginate) << false;
    QTest::addRow("silence") << int(Answer::Silence) << false;
}

void TestSntp::answers() {
    QFETCH(int, answer);
    QFETCH(bool, valid);
    Responder server{Answer(answer)};
    const qint32 day = Sntp::askDay(QStringLiteral("127.0.0.1"), server.port(), 400);
    // askDay() has no separate error value: 0 stands for every failure in this table.
    QCOMPARE(day, valid ? DateToDayNumber(QDate(2026, 3, 10)) : 0);
    // One request even when garbage arrives first: the client goes on listening and does not send
    // again.
    QCOMPARE(server.requests(), 1);
}

void TestSntp::requestIsAClientRequest() {
    Responder server{Answer::Good};
    const std::optional<qint64> ms = Sntp::ask(QStringLiteral("127.0.0.1"), server.port(), 400);
    QVERIFY(ms);
    // The result is the server's time to the millisecond, with nothing added for the journey.
    QCOMPARE(*ms, kServerMs);
    const QByteArray req = server.lastRequest();
    QCOMPARE(req.size(), 48);
    QCOMPARE(quint8(req[0]), quint8((4 << 3) | 3)); // LI 0, version 4, client
    // Bytes 40 to 47 are the transmit time. It must not be zero, because the client recognises its
    // answer by getting this value back.
    QVERIFY(req.mid(40, 8) != QByteArray(8, '\0'));
}

// The inner block lets the system choose a free port and then destroys the responder, leaving a
// port number on which nobody listens.
void TestSntp::nobodyListening() {
    // A closed port answers with ICMP "port unreachable", which ends the wait.
    quint16 port = 0;
    {
        Responder gone{Answer::Silence};
        port = gone.port();
    }
    QCOMPARE(Sntp::askDay(QStringLiteral("127.0.0.1"), port, 400), 0);
}

// The .invalid domain is reserved and never resolves, so the failure comes from the name lookup.
void TestSntp::unknownHost() {
    QCOMPARE(Sntp::askDay(QStringLiteral("no-such-host.invalid"), 123, 400), 0);
}

void TestSntp::eraOfTimestamps() {
    // A clear top bit is the era that starts on 7 February 2036 (RFC 4330, section 3).
    const QDateTime era(QDate(2036, 2, 7), QTime(6, 28, 16), Qt::UTC);
    // The upper 32 bits are seconds and the lower 32 the fraction: 1 << 32 is one second after the
    // era begins, hence the 1000 ms.
    QCOMPARE(Sntp::toUnixMs(quint64(1) << 32), era.toMSecsSinceEpoch() + 1000);
    QCOMPARE(Sntp::toUnixMs(Sntp::fromUnixMs(kServerMs)), kServerMs);
    // 250 ms is exactly a quarter of a second, so the binary fraction loses nothing on the way
    // there and back.
    QCOMPARE(Sntp::toUnixMs(Sntp::fromUnixMs(kServerMs + 250)), kServerMs + 250);
}

// An entry in "asked" is the host and its timeout in milliseconds: the first server gets 2000, the
// fallback 1000. A day below 9999 counts as no answer, and -1 tells the scripted query to raise.
void TestSntp::fallbackServer_data() {
    QTest::addColumn<qint32>("first");
    QTest::addColumn<qint32>("fallback");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<qint32>("expected");
    const QStringList both{QStringLiteral("first/2000"), QStringLiteral("second/1000")};
    QTest::addRow("first answers") << 46091 << 46000 << QStringList{QStringLiteral("first/2000")} << 46091;
    QTest::addRow("first silent") << 0 << 46091 << both << 46091;
    QTest::addRow("first below 9999") << 9998 << 46091 << both << 46091;
    QTest::addRow("first raises") << -1 << 46091 << both << 46091;
    QTest::addRow("neither answers") << 0 << 0 << both << 0;
}

void TestSntp::fallbackServer() {
    QFETCH(qint32, first);
    QFETCH(qint32, fallback);
    QFETCH(QStringList, asked);
    QFETCH(qint32, expected);
    TimeServers servers;
    servers.first = QStringLiteral("first");
    servers.fallback = QStringLiteral("second");
    QStringList calls;
    const qint32 day = PoluchDataSeti(servers, [&](const QString& host, quint16 port, int timeoutMs) -> qint32 {
        calls.append(host + QLatin1Char('/') + QString::number(timeoutMs));
        // A wrong port yields 0 for both servers, so the rows that expect a day would fail.
        if (port != 123)
            return 0;
        if (host == QLatin1String("first") && first < 0)
            throw std::runtime_error("resolver failed");
        return host == QLatin1String("first") ? first : fallback;
    });
    QCOMPARE(calls, asked);
    QCOMPARE(day, expected);
}

// Joins the parts tested separately above: the client's refusal becomes 0, and that 0 sends
// PoluchDataSeti on to the second server. The request counts show that each was asked once.
void TestSntp::unsynchronisedFirstServerGivesWayToFallback() {
    // Both servers are local responders; the host name picks which one a real query goes to.
    Responder unsynchronised{Answer::LeapUnsynchronised};
    Responder good{Answer::Good};
    TimeServers servers;
    servers.first = QStringLiteral("first");
    servers.fallback = QStringLiteral("second");
    const qint32 day = PoluchDataSeti(servers, [&](const QString& host, quint16, int) {
        const quint16 port = host == QLatin1String("first") ? unsynchronised.port() : good.port();
        return Sntp::askDay(QStringLiteral("127.0.0.1"), port, 400);
    });
    QCOMPARE(day, DateToDayNumber(QDate(2026, 3, 10)));
    QCOMPARE(unsynchronised.requests(), 1);
    QCOMPARE(good.requests(), 1);
}

void TestSntp::queryRunsOnItsOwnThread() {
    // A query that was never started must return 0 at once and not block.
    NetworkDateQuery never;
    QCOMPARE(never.wait(), 0);

    // Declared before the query because the thread reads it by reference; locals are destroyed in
    // reverse order, so it outlives the query object.
    std::atomic<bool> release{false};
    NetworkDateQuery q;
    // If start() ran the function on the calling thread, it would never return, since release is
    // set only further down.
    q.start([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 46091;
    });
    QVERIFY(q.started()); // start() came back while the query still waits
    release = true;
    QCOMPARE(q.wait(), 46091);
    // Waiting again gives the stored result, so callers need not remember whether they have
    // already waited.
    QCOMPARE(q.wait(), 46091);
}

QTEST_GUILESS_MAIN(TestSntp)
#include "tst_sntp.moc"
