// The login of a check as recorded exchanges: the initial response of each mechanism, with and
// without SASL-IR, the answer to a SASL error continuation that each mechanism requires, one retry
// with a fresh token, and a password account whose server wants an application password.
#include "AccountCheck.h"
#include "BrowserSignInMark.h"
#include "TranscriptTransport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Plays scripted IMAP dialogues against the account check and compares the outcome. Each row is a
// transcript of S: and C: lines, put together by the helpers here; the test writes it to a file,
// lets the transport serve it and runs one check over it. The token source numbers its tokens, so
// a transcript can state exactly which token each attempt must send, and its counter shows how
// many were asked for.
class CountingTokens : public AccessTokenSource {
public:
    QByteArray accessToken(const AListEm&, int) override { return "tok" + QByteArray::number(++given); }
    void forget(const AListEm&) override { ++forgotten; }
    int given = 0;
    int forgotten = 0;
};

QByteArray b64(const QByteArray& raw) {
    return raw.toBase64();
}

// The literal is split after \x01 because a hex escape takes in every hex digit that follows: the
// "a" of "auth" would become part of it.
QByteArray xoauth2(const QByteArray& token) {
    return b64("user=user@example.test\x01"
               "auth=Bearer " +
               token + "\x01\x01");
}

// Host and port are part of the message, so they must equal HostIMAP and PortIMAP as set in
// login().
QByteArray oauthBearer(const QByteArray& token) {
    return b64("n,a=user@example.test,\x01"
               "host=localhost\x01"
               "port=993\x01"
               "auth=Bearer " +
               token + "\x01\x01");
}

// What follows a login, its first command tagged L<first>.
QByteArray rest(int first) {
    // Tags count on from the login: rest(2) gives L2 EXAMINE, L3 UID SEARCH and L4 LOGOUT. The
    // empty SEARCH result leaves no letter to fetch, so LOGOUT comes next.
    auto tag = [&](int i) { return "L" + QByteArray::number(first + i); };
    return "C: " + tag(0) + " EXAMINE INBOX\nS: " + tag(0) + " OK done\nC: " + tag(1) +
           " UID SEARCH UNSEEN\nS: * SEARCH\nS: " + tag(1) + " OK done\nC: " + tag(2) + " LOGOUT\nS: " + tag(2) +
           " OK bye\n";
}
// A continuation that carries an error instead of success. The client has to answer it before the
// server sends the tagged NO.
const QByteArray kError = "S: + eyJzdGF0dXMiOiI0MDEifQ==\n";

} // namespace

class TestOAuthLogin : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void login_data() {
        QTest::addColumn<QByteArray>("transcript");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("completed");
        // Kept as int, a type QTest can store and print without registering the enum.
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("tokens");

        const QByteArray greetBoth = "S: * OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=XOAUTH2 AUTH=OAUTHBEARER] hi\n";
        const QByteArray greetX = "S: * OK [CAPABILITY IMAP4rev1 AUTH=XOAUTH2] hi\n";
        QTest::addRow("OAUTHBEARER preferred, initial response inline")
            << greetBoth + "C: L1 AUTHENTICATE OAUTHBEARER " + oauthBearer("tok1") + "\nS: L1 OK done\n" + rest(2)
            << true << true << int(CheckFailureKind::None) << 1;
        QTest::addRow("XOAUTH2 without SASL-IR waits for the continuation")
            << greetX + "C: L1 AUTHENTICATE XOAUTH2\nS: +\nC: " + xoauth2("tok1") + "\nS: L1 OK done\n" + rest(2)
            << true << true << int(CheckFailureKind::None) << 1;
        // The refused first attempt uses up tag L1 and tok1, the second uses L2 and tok2, so the
        // rest starts at L3 and two tokens are counted.
        QTest::addRow("XOAUTH2 error answered with an empty line, then a fresh token")
            << greetX + "C: L1 AUTHENTICATE XOAUTH2\nS: +\nC: " + xoauth2("tok1") + "\n" + kError +
                   "C: \nS: L1 NO [AUTHENTICATIONFAILED] no\nC: L2 AUTHENTICATE XOAUTH2\nS: +\nC: " + xoauth2("tok2") +
                   "\nS: L2 OK done\n" + rest(3)
            << true << true << int(CheckFailureKind::None) << 2;
        // The second refusal is final: no third AUTHENTICATE is expected, and the count stays at
        // 2.
        QTest::addRow("OAUTHBEARER error answered with ^A; refused twice asks to sign in again")
            << greetBoth + "C: L1 AUTHENTICATE OAUTHBEARER " + oauthBearer("tok1") + "\n" + kError +
                   "C: AQ==\nS: L1 NO [AUTHENTICATIONFAILED] no\nC: L2 AUTHENTICATE OAUTHBEARER " +
                   oauthBearer("tok2") + "\n" + kError + "C: AQ==\nS: L2 NO [AUTHENTICATIONFAILED] no\n"
            << true << false << int(CheckFailureKind::SignInAgain) << 2;
        // The check must give up before it sends a command or asks for a token, hence no C: line
        // and a count of 0.
        QTest::addRow("no token mechanism offered") << QByteArray("S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] hi\n")
                                                    << true << false << int(CheckFailureKind::Other) << 0;

        const QByteArray login = "S: * OK [CAPABILITY IMAP4rev1] hi\nC: L1 LOGIN \"user@example.test\" \"secret\"\n";
        // The reply has no bracketed response code, so only its wording can tell this case from a
        // wrong password.
        QTest::addRow("Microsoft: basic authentication disabled")
            << login + "S: L1 NO AUTHENTICATE failed. Basic Authentication is disabled\n"
            << false << false << int(CheckFailureKind::AppPassword) << 0;
        QTest::addRow("Google: application-specific password")
            << login + "S: L1 NO [ALERT] Application-specific password required: https://support.google.com\n"
            << false << false << int(CheckFailureKind::AppPassword) << 0;
        QTest::addRow("a wrong password stays a wrong password")
            << login + "S: L1 NO [AUTHENTICATIONFAILED] Authentication failed.\n"
            << false << false << int(CheckFailureKind::Authentication) << 0;
    }
    void login() {
        QFETCH(QByteArray, transcript);
        QFETCH(bool, browser);
        QFETCH(bool, completed);
        QFETCH(int, failure);
        QFETCH(int, tokens);
        const QString path = m_tmp.filePath(QStringLiteral("t.imap"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(transcript);
        // Closing flushes the buffered text, so the transport finds the whole transcript under
        // this path.
        f.close();
        TranscriptTransport server(path);
        AListEm em;
        em.Login = QStringLiteral("user");
        em.Domain = QStringLiteral("example.test");
        // The mark in place of a password is what makes this a browser sign-in account.
        em.Parol = browser ? kBrowserSignInMark : QStringLiteral("secret");
        em.HostIMAP = QStringLiteral("localhost");
        em.PortIMAP = 993;
        auto source = std::make_shared<CountingTokens>();
        CheckOptions o;
        o.startDelayMs = 0;
        // Set for password rows as well, so their expected count of 0 shows that the source was
        // left alone.
        o.tokens = source;
        const CheckResult r = AccountCheck::run(
            server, [] {}, em, false, o);
        // Checked first, since a departure from the script explains the failures that would follow
        // from it.
        QVERIFY2(server.mismatch.isEmpty(), qPrintable(server.mismatch));
        QCOMPARE(r.Completed, completed);
        QCOMPARE(int(r.Failure), failure);
        QCOMPARE(source->given, tokens);
        QVERIFY(!r.Error.contains(QStringLiteral("tok1")) && !r.Error.contains(QStringLiteral("tok2")));
    }
};

QTEST_GUILESS_MAIN(TestOAuthLogin)
#include "tst_oauthlogin.moc"
