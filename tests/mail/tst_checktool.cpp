// "lorvu-mail-tool check" end to end: a real check prints its JSON and exits 0, a megabyte subject
// comes back cut; every refused server (self-signed, another host's certificate, TLS 1.1 only, wrong
// password, never answering) ends with exit 1, count 0 and a clear error, and nothing hangs. With
// --repeat, the checks of one process carry the mark and the memory over and resume the TLS session.
#include "Clock.h"
#include "DovecotServer.h"
#include "LoopbackSocket.h"
#include "SilentListener.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One probe of the port with a fresh socket, closed whatever the outcome, so it can be polled
// until a server started a moment ago is listening.
bool accepts(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = connectToLoopback(fd, port);
    ::close(fd);
    return ok;
}

} // namespace

class TestCheckTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-checktool-XXXXXX")};
    // Declared after m_tmp and therefore destroyed before it: the server goes first, then the
    // directory that holds its files.
    std::unique_ptr<DovecotServer> m_server;

    // What one finished run of the tool left behind. json is an empty object when standard output
    // was not one JSON object, so checks on its values must tell a missing key from a real one.
    struct Run {
        int exitCode = -1;
        QJsonObject json;
        QByteArray err;
        qint64 ms = 0;
    };
    // The password file the tool reads, with the line end a text editor adds; empty when it
    // cannot be written.
    QString passwordFile(const QString& password) {
        // Every call overwrites the same file, so a run must be finished with its password before
        // the next call.
        const QString path = m_tmp.filePath(QStringLiteral("pw"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(password.toUtf8() + "\n");
        return path;
    }
    // Runs one check to its end and collects the results. It suits a single check only: the output
    // is parsed as one JSON document, and several lines would give an empty object, which is why
    // the --repeat tests drive their own process.
    Run tool(quint16 port, const QString& password, QStringList extra = {}) {
        const QString pwFile = passwordFile(password);
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"),
                QStringList{"check", "--host", "localhost", "--port", QString::number(port), "--login", "user",
                            "--domain", "example.test", "--password-file", pwFile} +
                    extra);
        // The wait is far longer than the 10 s that refused() allows, so a slow run is still
        // measured in ms and reported there.
        p.waitForFinished(60000);
        Run r;
        r.ms = t.elapsed();
        r.exitCode = p.exitCode();
        r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        r.err = p.readAllStandardError();
        return r;
    }

private Q_SLOTS:
    // Runs before the other tests; when the server does not start, Qt Test skips them all.
    void initTestCase() {
        m_server = std::make_unique<DovecotServer>(m_tmp.path() + QStringLiteral("/dovecot"));
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        // OpenSSL takes its default trusted certificates from this variable, and the tool inherits
        // it from this process. It has to be set before the first run, or the server's certificate
        // would not verify.
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
    }

    void completedCheck() {
        // The tests share one server and one mailbox, so letters of an earlier test would change
        // the counts below.
        QVERIFY(m_server->clear(QStringLiteral("user@example.test")));
        QVERIFY(m_server->deliver(QStringLiteral("user@example.test"),
                                  "From: Anna <a@b>\r\nSubject: Tool\r\nDate: Mon, 14 Dec 2026 09:00:00 +0000\r\n\r\n"
                                  "<b>Hi</b> there\r\n"));
        // The tool reports dates as days in local time. Converting 09:00 UTC the same way keeps
        // the expected value right in whatever time zone the test runs.
        const double dt = DateTimeToDays(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC).toLocalTime());
        Run r = tool(m_server->port(), QStringLiteral("secret"), {QStringLiteral("--text")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json.value("KolEm").toInt(), 1);
        QCOMPARE(r.json.value("ProvEm").toDouble(), dt);
        // The key must be present with an explicit null: a missing key gives an undefined value,
        // for which isNull() is false.
        QVERIFY(r.json.value("error").isNull());
        const QJsonArray letters = r.json.value("letters").toArray();
        QCOMPARE(letters.size(), 1);
        const QJsonObject l = letters[0].toObject();
        QCOMPARE(l.value("DT").toDouble(), dt);
        QCOMPARE(l.value("Name").toString(), QStringLiteral("Anna"));
        QCOMPARE(l.value("Subject").toString(), QStringLiteral("Tool"));
        QCOMPARE(l.value("Body").toString(), QStringLiteral("Hi there"));

        // The mark given: nothing newer, nothing taken, still counted.
        r = tool(m_server->port(), QStringLiteral("secret"), {QStringLiteral("--mark"), QString::number(dt, 'g', 17)});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json.value("KolEm").toInt(), 1);
        QCOMPARE(r.json.value("letters").toArray().size(), 0);
    }

    // A megabyte subject, folded as a mailer would fold it, comes back cut to 1000 characters.
    void longSubjectIsCut() {
        QVERIFY(m_server->clear(QStringLiteral("user@example.test")));
        QByteArrayList words;
        // Each word takes 11 characters once unfolded, 10 of its own and a space, so the loop
        // stops at 95326 words. The numbers stay within six digits, which keeps the words equally
        // long.
        for (int i = 0; words.size() * 11 < (1 << 20); ++i)
            words << "word" + QByteArray::number(i).rightJustified(6, '0');
        const QByteArray letter = "From: Anna <a@b>\r\nSubject: " + words.join("\r\n ") +
                                  "\r\nDate: Mon, 14 Dec 2026 09:00:00 +0000\r\n\r\nshort text\r\n";
        QVERIFY(letter.size() > (1 << 20));
        QVERIFY(m_server->deliver(QStringLiteral("user@example.test"), letter));
        const Run r = tool(m_server->port(), QStringLiteral("secret"), {QStringLiteral("--text")});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray letters = r.json.value("letters").toArray();
        QCOMPARE(letters.size(), 1);
        const QString subject = letters[0].toObject().value("Subject").toString();
        QCOMPARE(subject.size(), 1000);
        // Unfolding leaves one space between words. The first 1000 characters are 90 words with
        // their spaces, 990 in all, and then the whole of word000090.
        QCOMPARE(subject, QString::fromLatin1(words.join(' ').left(1000)));
        QCOMPARE(letters[0].toObject().value("Body").toString(), QStringLiteral("short text"));
    }

    // Three checks in one process, the mailbox changed while the tool waits for its go-ahead line.
    void repeatedChecks() {
        const QString user = QStringLiteral("user@example.test");
        QVERIFY(m_server->clear(user));
        // Letters that differ in subject and minute. A later minute makes a letter newer than the
        // mark left by the check before it.
        auto letter = [](const QByteArray& subject, int minute) {
            return "From: Anna <a@b>\r\nSubject: " + subject +
                   "\r\nDate: Mon, 14 Dec 2026 09:" + QByteArray::number(minute).rightJustified(2, '0') +
                   ":00 +0000\r\n\r\ntext\r\n";
        };
        QVERIFY(m_server->deliver(user, letter("first", 1)));
        QVERIFY(m_server->deliver(user, letter("second", 2)));
        const QString pwFile = passwordFile(QStringLiteral("secret"));
        QVERIFY(!pwFile.isEmpty());

        QProcess p;
        p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"),
                QStringList{"check", "--host", "localhost", "--port", QString::number(m_server->port()), "--login",
                            "user", "--domain", "example.test", "--password-file", pwFile, "--text", "--repeat", "3"});
        QVERIFY(p.waitForStarted());
        QList<QJsonObject> lines;
        // Reads the report of one check. A failed check inside the lambda returns only from the
        // lambda, so the test itself runs on; the comparison of lines.size() further down stops it
        // before a missing line is indexed.
        auto nextLine = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 30000);
            const QByteArray line = p.readLine();
            QVERIFY(line.endsWith('\n'));
            lines.append(QJsonDocument::fromJson(line).object());
        };
        nextLine();
        // Delivered between the first report and the go-ahead, while the tool is waiting, so the
        // second check is sure to find it and the first cannot.
        QVERIFY(m_server->deliver(user, letter("third", 3)));
        p.write("\n");
        nextLine();
        p.write("\n");
        nextLine();
        p.closeWriteChannel();
        // waitForFinished() returns false for a process that has already ended, hence the look at
        // the state first.
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Three reports and nothing after them.
        QVERIFY(p.readAll().isEmpty());
        QCOMPARE(lines.size(), 3);

        // Nothing marks the letters as read, so the count stays at all the unseen ones: 2, then 3
        // with the new letter, then 3 again. Letters and headers cover just what is new to each
        // check: 2, 1, 0.
        const int expectedCount[] = {2, 3, 3};
        const int expectedLetters[] = {2, 1, 0};
        const int expectedHeaders[] = {2, 1, 0};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject& o = lines[i];
            QVERIFY2(o.value("error").isNull(), qPrintable(o.value("error").toString()));
            QCOMPARE(o.value("KolEm").toInt(), expectedCount[i]);
            QCOMPARE(o.value("letters").toArray().size(), expectedLetters[i]);
            QCOMPARE(o.value("headersFetched").toInt(), expectedHeaders[i]);
            // The first connection has no session to resume; the later ones must resume.
            QCOMPARE(o.value("tlsResumed").toBool(), i > 0);
            QVERIFY(o.value("bytesReceived").toInteger() > 0);
            QVERIFY(o.value("commands").toInt() >= 4);
        }
        QCOMPARE(lines[1].value("letters").toArray()[0].toObject().value("Subject").toString(),
                 QStringLiteral("third"));
        // Nothing new: login, examine, search, logout, and no letter's header.
        QCOMPARE(lines[2].value("commands").toInt(), 4);
        QVERIFY(lines[2].value("bytesReceived").toInteger() < lines[0].value("bytesReceived").toInteger());
    }

    // Standard input ends early: the checks stop there, each one made is reported.
    void repeatEndsWithInput() {
        const QString pwFile = passwordFile(QStringLiteral("secret"));
        QVERIFY(!pwFile.isEmpty());
        QProcess p;
        p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"),
                QStringList{"check", "--host", "localhost", "--port", QString::number(m_server->port()), "--login",
                            "user", "--domain", "example.test", "--password-file", pwFile, "--repeat", "5"});
        QVERIFY(p.waitForStarted());
        // The first check needs no go-ahead, this line allows the second, and the end of input
        // stops the tool before the third, so 2 of the 5 are made.
        p.write("\n");
        p.closeWriteChannel();
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Trimming drops the last line end, which would otherwise count as a third, empty line.
        const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(out.size(), 2);
    }

    // Each row names the server to meet and a piece of the error text it must lead to.
    void refused_data() {
        QTest::addColumn<QString>("server"); // certificate name for openssl s_server, or a special case
        QTest::addColumn<QStringList>("serverArgs");
        QTest::addColumn<QString>("error");
        QTest::addRow("self-signed certificate") << "self" << QStringList{} << "certificate of localhost was refused";
        QTest::addRow("certificate for another host") << "other" << QStringList{} << "hostname mismatch";
        QTest::addRow("host only in the common name") << "cnonly" << QStringList{} << "hostname mismatch";
        // At its usual security level OpenSSL 3 does not negotiate TLS 1.1. Level 0 lets the
        // server really offer it, so the refusal comes from the tool.
        QTest::addRow("only TLS 1.1") << "server" << QStringList{"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}
                                      << "does not offer TLS 1.2 or later";
        QTest::addRow("wrong password") << "dovecot" << QStringList{} << "login refused";
        // The 1 s is the --timeout that refused() passes.
        QTest::addRow("never answers") << "silent" << QStringList{} << "did not answer within 1 s";
        QTest::addRow("nobody listens") << "closed" << QStringList{} << "cannot connect";
    }
    void refused() {
        QFETCH(QString, server);
        QFETCH(QStringList, serverArgs);
        QFETCH(QString, error);

        QProcess sserver;
        SilentListener silent;
        // The listener picks the port for all the cases but dovecot: it is kept open to stay
        // silent, or closed to leave the port empty or free for openssl.
        quint16 port = silent.port;
        if (server == QLatin1String("dovecot")) {
            port = m_server->port();
        } else if (server == QLatin1String("silent")) {
        } else if (server == QLatin1String("closed")) {
            silent.close();
        } else {
            silent.close(); // its port, now free, for s_server
            const QString certs = m_server->certsDir() + QLatin1Char('/');
            sserver.start(QStringLiteral("openssl"),
                          QStringList{"s_server", "-quiet", "-accept", QStringLiteral("127.0.0.1:%1").arg(port),
                                      "-cert", certs + server + ".pem", "-key", certs + server + ".key"} +
                              serverArgs);
            QVERIFY(sserver.waitForStarted());
            // A started process may not be listening yet, and connecting too early would give
            // "cannot connect" in place of the expected error.
            QTRY_VERIFY_WITH_TIMEOUT(accepts(port), 10000);
        }
        const QString password =
            server == QLatin1String("dovecot") ? QStringLiteral("wrong") : QStringLiteral("secret");
        const Run r =
            tool(port, password, {QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("--text")});
        // Stopped before the comparisons, since a failed one leaves the function. For rows that
        // never started openssl both calls do nothing.
        sserver.kill();
        sserver.waitForFinished();
        QCOMPARE(r.exitCode, 1);
        // The default of -1 keeps a missing KolEm from passing as 0.
        QCOMPARE(r.json.value("KolEm").toInt(-1), 0);
        QCOMPARE(r.json.value("letters").toArray().size(), 0);
        QVERIFY2(r.json.value("error").toString().contains(error), qPrintable(r.json.value("error").toString()));
        QVERIFY2(r.ms < 10000, qPrintable(QString::number(r.ms)));
    }

    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::addRow("no password file")
            << QStringList{"check", "--host", "localhost"} << QByteArray("--password-file");
        // Complete but for a usable password file, so in the rows built on it the message has to
        // name --repeat and not just the file.
        const QStringList full{"check", "--host",   "localhost", "--port",          "993",         "--login",
                               "u",     "--domain", "d",         "--password-file", "/nonexistent"};
        QTest::addRow("--repeat 0") << full + QStringList{"--repeat", "0"} << QByteArray("--repeat");
        QTest::addRow("--repeat not a number") << full + QStringList{"--repeat", "x"} << QByteArray("--repeat");
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        QProcess p;
        p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"), args);
        p.waitForFinished();
        QCOMPARE(p.exitCode(), 1);
        // An argument error goes to standard error alone; a reader of the JSON gets no half-made
        // report.
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(p.readAllStandardError().contains(message));
    }
};

// Runs without a display: QCoreApplication is enough for the processes and timed waits used here.
QTEST_GUILESS_MAIN(TestCheckTool)
#include "tst_checktool.moc"
