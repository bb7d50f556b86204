// The IDLE exchange replayed against recorded server answers (RFC 2177): what the watcher sends, and
// what it makes of each answer: EXISTS, RECENT and FETCH are news, "* OK Still here" is not, the
// "+" continuation starts the waits, DONE and a new IDLE follow one another, and a server's BYE, a
// refused IDLE, an IDLE the server ends by itself or a link that closes all end the session.
#include "IdleSession.h"
#include "TranscriptTransport.h"

#include <QtTest>

class TestIdleSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exchange_data();
    void exchange();
};

namespace {

void noteNews(QStringList& log, int n) {
    for (int i = 0; i < n; ++i)
        log << QStringLiteral("news");
}

// Two rounds of IDLE, each waiting until the server is quiet, then LOGOUT; every step in the log.
QStringList drive(IdleSession& s) {
    QStringList log;
    try {
        AListEm em;
        em.Login = QStringLiteral("user");
        em.Domain = QStringLiteral("example.test");
        em.Parol = QStringLiteral("secret");
        s.open(em);
        log << (s.offersIdle() ? QStringLiteral("idle") : QStringLiteral("no-idle"));
        if (!s.offersIdle())
            return log;
        for (int round = 0; round < 2; ++round) {
            s.beginIdle();
            log << QStringLiteral("idling");
            noteNews(log, s.takeNews());
            for (IdleSession::Wake w; (w = s.wait(0)) != IdleSession::Wake::Quiet;)
                log << (w == IdleSession::Wake::News ? QStringLiteral("news") : QStringLiteral("chatter"));
            s.endIdle(1000);
            log << QStringLiteral("done");
            noteNews(log, s.takeNews());
        }
        s.logout();
        log << QStringLiteral("logout");
    } catch (const ImapError&) {
        log << QStringLiteral("lost");
    }
    return log;
}

} // namespace

void TestIdleSession::exchange_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("steps");
    QTest::addRow("EXISTS, RECENT and FETCH are news; a keep-alive is not; news before the continuation counts")
        << "IdleNews.imap"
        << "idle,idling,news,news,chatter,done,news,idling,news,done,logout";
    QTest::addRow("IDLE announced only after LOGIN; a quiet server between IDLE and DONE")
        << "IdleAfterLoginOnly.imap"
        << "idle,idling,done,idling,done,logout";
    QTest::addRow("a server without IDLE is asked once and left to the timer") << "IdleNotOffered.imap"
                                                                               << "no-idle";
    QTest::addRow("BYE while idling is a lost link") << "IdleBye.imap"
                                                     << "idle,idling,news,lost";
    QTest::addRow("IDLE refused is a lost link") << "IdleRefused.imap"
                                                 << "idle,lost";
    QTest::addRow("an IDLE the server ends by itself is a lost link") << "IdleEndedByServer.imap"
                                                                      << "idle,idling,lost";
    QTest::addRow("a link that closes while idling is lost") << "IdleLinkClosed.imap"
                                                             << "idle,idling,news,lost";
}

void TestIdleSession::exchange() {
    QFETCH(QString, fixture);
    QFETCH(QString, steps);
    TranscriptTransport link(QStringLiteral(LORVU_TEST_DATA "/") + fixture);
    ImapSession imap(link);
    IdleSession session(imap);
    QCOMPARE(drive(session).join(','), steps);
    // Everything the session sent was what the recording expects, in order.
    if (!steps.endsWith(QLatin1String("lost")))
        QVERIFY2(link.finished(), qPrintable(link.mismatch));
    else
        QVERIFY2(!link.mismatch.startsWith(QLatin1String("the client sent")), qPrintable(link.mismatch));
}

QTEST_GUILESS_MAIN(TestIdleSession)
#include "tst_idlesession.moc"
