// The IMAP server directory: the fixed-column parser, the HTTPS download against a real local
// server with a test CA (success, errors, refused certificates and redirects, time-out), the
// start-up order with the shipped fallback, and the maintenance tool's directory command.
#include "ImapDirectory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Pads with blanks on the right and does not cut longer text. Widths 29 and 40 put the fields at
// columns 1, 30 and 70: 1 + 29 = 30 and 30 + 40 = 70.
QString col(const QString& s, int width) {
    return s.leftJustified(width, QLatin1Char(' '));
}

// Flattens each entry to text such as "A|B|143", so a failed comparison prints something readable.
QStringList entries(const std::vector<AListImap>& v) {
    QStringList l;
    for (const auto& e : v)
        l << e.Url + QLatin1Char('|') + e.UrlImap + QLatin1Char('|') + QString::number(e.PortImap);
    return l;
}
// The state holds pointers, so the entries are copied out to reuse the overload above.
QStringList entries(const AppState& st) {
    std::vector<AListImap> v;
    for (const auto& e : st.ListImap)
        v.push_back(*e);
    return entries(v);
}

// The last line has no port, which is why its expected entry below carries the default 993.
const QString kThreeLines = col("a.test", 29) + col("imap.a.test", 40) + "993\r\n" + col("b.test", 29) +
                            col("imap.b.test", 40) + "143\r\n" + col("c.test", 29) + "imap.c.test\r\n";
const QStringList kThreeEntries{"a.test|imap.a.test|993", "b.test|imap.b.test|143", "c.test|imap.c.test|993"};

// One HTTPS server process over a folder that holds download/lorvumailimap.txt.
class Server {
public:
    // Removes the old log first: servers started one after another share the same folder, and a
    // test must count just its own requests. The name selects the certificate and key pair.
    Server(const QString& certDir, const QString& root, const QString& name = QStringLiteral("server")) {
        m_log = root + QStringLiteral("/requests.log");
        QFile::remove(m_log);
        m_proc.start(QStringLiteral("python3"),
                     {QStringLiteral(LORVU_SOURCE_DIR "/tests/accounts/https_server.py"), "--dir", root, "--cert",
                      certDir + "/" + name + ".pem", "--key", certDir + "/" + name + ".key", "--log", m_log});
        // The script prints its port once it runs. If nothing comes within ten seconds, port stays
        // 0, which download checks for.
        if (m_proc.waitForReadyRead(10000))
            port = m_proc.readLine().trimmed().toInt();
    }
    // Waits for the process to end after killing it, so that its port is closed when the
    // destructor returns. noServer depends on this.
    ~Server() {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    QString url(const QString& path = QStringLiteral("/download/lorvumailimap.txt")) const {
        return QStringLiteral("https://localhost:%1%2").arg(port).arg(path);
    }
    // A log that cannot be opened counts as no requests, since the constructor removed the old
    // one.
    QStringList requests() const {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int port = 0;

private:
    QProcess m_proc;
    QString m_log;
};
} // namespace

// The tests share one temporary folder. Qt Test runs initTestCase first, and the certificates and
// the served file it creates there are used by the download, start-up and tool tests.
class TestImapDirectory : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_certs;
    QString m_root;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_certs = m_tmp.filePath("certs");
        // The certificates are made anew on each run; if the script fails, initTestCase fails and
        // the tests do not run.
        QCOMPARE(QProcess::execute("bash", {LORVU_SOURCE_DIR "/tests/support/make-test-certs.sh", m_certs}), 0);
        m_root = m_tmp.filePath("www");
        QVERIFY(QDir().mkpath(m_root + "/download"));
        QFile f(m_root + "/download/lorvumailimap.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed and flushed when f goes out of scope, before the first test reads it.
        f.write(kThreeLines.toUtf8());
    }

    void parser_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("fields at columns 1, 30 and 70")
            << col("A", 29) + col("B", 40) + "143" << QStringList{"A|B|143"};
        QTest::addRow("blanks around the fields are removed")
            << col("  mail.test", 29) + col("   imap.mail.test", 40) + "  995  "
            << QStringList{"mail.test|imap.mail.test|995"};
        // 29 characters of domain leave 35 - 29 = 6 for the host, "imap.x". The cut also removes
        // the port, so 993 is used.
        QTest::addRow("a 35-character line: host of 6 characters, port 993")
            << (col("x.test", 29) + "imap.xyz:993").left(35) << QStringList{"x.test|imap.x|993"};
        // A port that is not a number falls back to 993, just like an empty one.
        QTest::addRow("port of letters") << col("a", 29) + col("h", 40) + "imap" << QStringList{"a|h|993"};
        QTest::addRow("empty port field") << col("a", 29) + col("h", 40) << QStringList{"a|h|993"};
        QTest::addRow("domain only") << "gmail.com" << QStringList{"gmail.com||993"};
        // Of the 35 letters the first 29 are the domain, and the remaining 6 fall into the host
        // column.
        QTest::addRow("domain longer than its column is cut")
            << QString(35, 'd') << QStringList{QString(29, 'd') + "|dddddd|993"};
        QTest::addRow("three lines, CR LF") << kThreeLines << kThreeEntries;
        QTest::addRow("an empty line in the middle gives no entry") << "a\n\nb" << QStringList{"a||993", "b||993"};
        // Tabs count as blanks too, so the second of the two blank lines gives no entry either.
        QTest::addRow("a line of blanks gives no entry")
            << "a\n" + QString(80, ' ') + "\n\t \nb" << QStringList{"a||993", "b||993"};
        // 69 blanks cover both text columns, 29 + 40, so the number starts at column 70.
        QTest::addRow("a port alone is an entry") << QString(69, ' ') + "143" << QStringList{"||143"};
        // Two hundred thousand characters that must yield nothing.
        QTest::addRow("nothing but line breaks") << QString("\r\n").repeated(100000) << QStringList{};
        QTest::addRow("LF, CR and CR LF all end lines, the last break opens no line")
            << "a\rb\nc\r\nd\n"
            << QStringList{"a||993", "b||993", "c||993", "d||993"};
        QTest::addRow("two breaks at the end make no empty entry") << "a\n\n" << QStringList{"a||993"};
        QTest::addRow("empty text") << "" << QStringList{};
        // The parser does not look for repeats, so shippedDirectory has to check for them itself.
        QTest::addRow("repeated domains are all kept") << "a\na" << QStringList{"a||993", "a||993"};
    }
    void parser() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(entries(parseDirectory(text)), expected);
    }

    // However long the text, the directory keeps no more entries than the data file can hold,
    // also when it is appended to entries already there.
    void entriesAreCapped() {
        const QString line = col("d.test", 29) + col("imap.d.test", 40) + "993\n";
        // Five lines more than the limit, so a missing cap would show in the count.
        const QString text = line.repeated(kMaxImapEntries + 5);
        QCOMPARE(qsizetype(parseDirectory(text).size()), qsizetype(kMaxImapEntries));
        // The second argument lowers the limit for one call.
        QCOMPARE(parseDirectory(text, 2).size(), size_t(2));

        AppState st;
        // With three entries already there, at most kMaxImapEntries - 3 of the downloaded ones may
        // be added.
        for (int i = 0; i < 3; ++i)
            st.ListImap.push_back(std::make_unique<AListImap>());
        // Answers from memory, whatever address is asked for, so the address below is not
        // contacted.
        auto get = [&](const HttpsRequest&) {
            HttpsResponse r;
            r.ok = true;
            r.body = text.toUtf8();
            r.contentType = QStringLiteral("text/plain");
            return r;
        };
        HttpsRequest req;
        req.url = QStringLiteral("https://directory.test/download/lorvumailimap.txt");
        // Dropping the surplus lines is not an error: the download still reports success.
        QVERIFY(ZagruzkaImap(st, req, get));
        QCOMPARE(qsizetype(st.ListImap.size()), qsizetype(kMaxImapEntries));
        // The last entry is a downloaded one: new entries go behind the old.
        QCOMPARE(st.ListImap.back()->Url, QStringLiteral("d.test"));
    }

    void decoding_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("text");
        QTest::addRow("no charset is UTF-8") << QByteArray("\xd0\xbf\xd1\x84") << "text/plain"
                                             << "пф";
        // The byte E9 is é in Latin-1 but is not valid UTF-8 on its own, so the row passes only if
        // the declared charset is used.
        QTest::addRow("declared latin-1") << QByteArray("caf\xe9") << "text/plain; charset=ISO-8859-1"
                                          << "café";
        QTest::addRow("quoted charset") << QByteArray("caf\xe9") << "text/plain; charset=\"latin1\""
                                        << "café";
        // C3 A9 is é in UTF-8. Read as Latin-1 it would give two characters.
        QTest::addRow("unknown charset is UTF-8") << QByteArray("a\xc3\xa9") << "text/plain; charset=x-nothing"
                                                  << "aé";
    }
    void decoding() {
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(QString, text);
        QCOMPARE(DecodeHttpBody(body, contentType), text);
    }

    // The directory that ships beside the program must read cleanly with the same parser.
    void shippedDirectory() {
        AppState st;
        // Set before shippedDirectoryPath is called, because the path is derived from the state.
        st.PapkaProg = QStringLiteral(LORVU_SOURCE_DIR "/resources/files");
        QVERIFY(readDirectoryFile(st, shippedDirectoryPath(st)));
        QVERIFY(st.ListImap.size() >= 20);
        QSet<QString> seen;
        for (const auto& e : st.ListImap) {
            // The domain is passed as the message, so a failure names the entry at fault.
            QVERIFY2(!e->Url.isEmpty() && (e->UrlImap.startsWith("imap.") || e->UrlImap.startsWith("outlook.")),
                     qPrintable(e->Url));
            QCOMPARE(e->PortImap, 993);
            QVERIFY2(!seen.contains(e->Url), qPrintable(e->Url));
            seen.insert(e->Url);
            QVERIFY(e->Url.size() <= 29 && e->UrlImap.size() <= 40);
        }
        QCOMPARE(st.ListImap[0]->Url, QStringLiteral("gmail.com"));
    }

    void download_data() {
        QTest::addColumn<QString>("cert");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("giveCa");
        QTest::addColumn<bool>("ok");
        QTest::addRow("trusted certificate") << "server"
                                             << "/download/lorvumailimap.txt" << true << true;
        // The answer must come from the redirect's target, since the success branch compares all
        // three entries.
        QTest::addRow("redirect to https is followed") << "server"
                                                       << "/redirect-https" << true << true;
        QTest::addRow("404") << "server"
                             << "/download/missing.txt" << true << false;
        QTest::addRow("redirect to plain http is refused") << "server"
                                                           << "/redirect-http" << true << false;
        // No CA file is given, so the system store decides, and it does not know the test CA.
        QTest::addRow("test CA unknown to the system store") << "server"
                                                             << "/download/lorvumailimap.txt" << false << false;
        // The test CA is supplied here as well, but it did not sign this certificate.
        QTest::addRow("self-signed certificate") << "self"
                                                 << "/download/lorvumailimap.txt" << true << false;
        QTest::addRow("certificate for another host") << "other"
                                                      << "/download/lorvumailimap.txt" << true << false;
        // This row ends by the two-second limit set in the test.
        QTest::addRow("server that never answers") << "server"
                                                   << "/hang" << true << false;
    }
    void download() {
        QFETCH(QString, cert);
        QFETCH(QString, path);
        QFETCH(bool, giveCa);
        QFETCH(bool, ok);
        Server srv(m_certs, m_root, cert);
        QVERIFY(srv.port > 0);
        AppState st;
        HttpsRequest req;
        req.url = srv.url(path);
        req.caFile = giveCa ? m_certs + "/ca.pem" : QString();
        // Limits the whole exchange, which keeps the row without an answer from stalling the run.
        req.totalTimeoutMs = 2000;
        QString error;
        QCOMPARE(ZagruzkaImap(st, req, HttpsGet, &error), ok);
        if (ok) {
            QCOMPARE(entries(st), kThreeEntries);
            QVERIFY(error.isEmpty());
        } else {
            // A failed download must add nothing and must give a reason; on success the reason
            // stays empty.
            QVERIFY(st.ListImap.empty());
            QVERIFY(!error.isEmpty());
        }
    }

    void noServer() {
        // The inner block starts and stops a server just to learn a port number on which nothing
        // listens afterwards.
        int port;
        {
            Server srv(m_certs, m_root); // a port that was just free and is closed again
            port = srv.port;
        }
        AppState st;
        HttpsRequest req;
        req.url = QStringLiteral("https://localhost:%1/download/lorvumailimap.txt").arg(port);
        req.caFile = m_certs + "/ca.pem";
        QString error;
        QVERIFY(!ZagruzkaImap(st, req, HttpsGet, &error));
        QVERIFY(st.ListImap.empty());
        QVERIFY(!error.isEmpty());
    }

    void startupLoadsOnlyAnEmptyDirectory() {
        Server srv(m_certs, m_root);
        HttpsRequest req;
        req.url = srv.url();
        req.caFile = m_certs + "/ca.pem";

        // A directory from the data file: no request at all.
        AppState loaded;
        loaded.ListImap.push_back(std::make_unique<AListImap>(AListImap{"kept.test", "imap.kept.test", 143}));
        // The server is running and reachable, so the empty log shows that no request was made,
        // not that one failed.
        prepareDirectory(loaded, req);
        QCOMPARE(entries(loaded), QStringList{"kept.test|imap.kept.test|143"});
        QVERIFY(srv.requests().isEmpty());

        // An empty one is downloaded, once.
        AppState fresh;
        // The shipped file is available too, but the three downloaded entries alone must appear:
        // it is a fallback, not an addition.
        fresh.PapkaProg = QStringLiteral(LORVU_SOURCE_DIR "/resources/files");
        prepareDirectory(fresh, req);
        QCOMPARE(entries(fresh), kThreeEntries);
        QCOMPARE(srv.requests(), QStringList{"/download/lorvumailimap.txt"});

        // A failed download falls back to the shipped file.
        AppState offline;
        offline.PapkaProg = QStringLiteral(LORVU_SOURCE_DIR "/resources/files");
        // Server and CA stay the same and just the path changes, so the failure comes from the
        // missing file.
        req.url = srv.url("/download/missing.txt");
        prepareDirectory(offline, req);
        QVERIFY(offline.ListImap.size() >= 20);
        QCOMPARE(offline.ListImap[0]->Url, QStringLiteral("gmail.com"));

        // No address built in and no shipped file: the directory stays empty, silently.
        AppState nothing;
        // This folder holds the certificates and the served tree, but no directory file directly
        // inside it.
        nothing.PapkaProg = m_tmp.path();
        prepareDirectory(nothing, HttpsRequest{});
        QVERIFY(nothing.ListImap.empty());
    }

    void addressOnTheBuildTimeHost() {
        const QString url = directoryUrl();
        QCOMPARE(defaultDirectoryRequest().url, url);
        QVERIFY(defaultDirectoryRequest().caFile.isEmpty()); // the system trust store only
        // The address is empty when the build names no host; otherwise it must use https and end
        // in the fixed path.
        QVERIFY(url.isEmpty() || (url.startsWith("https://") && url.endsWith("/download/lorvumailimap.txt")));
    }

    void toolCommand() {
        const QString tool = QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool");
        QProcess p;
        // Parses the local file that initTestCase wrote, with no server involved.
        p.start(tool, {"directory", "parse", m_root + "/download/lorvumailimap.txt"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray a = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(a.size(), 3);
        // The port must be a JSON number, not a string. The order of the keys does not matter in
        // this comparison.
        QCOMPARE(a[1].toObject(), (QJsonObject{{"Url", "b.test"}, {"UrlImap", "imap.b.test"}, {"PortImap", 143}}));

        Server srv(m_certs, m_root);
        // The same QProcess can be started again because the run before has finished; a start
        // while it is running would be refused.
        p.start(tool, {"directory", "fetch", srv.url(), "--ca", m_certs + "/ca.pem"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QJsonDocument::fromJson(p.readAllStandardOutput()).array().size(), 3);

        // Failure: exit 1, one line on stderr, nothing on stdout.
        p.start(tool, {"directory", "fetch", srv.url()});
        // Same address as before but without --ca, so the server's certificate is not accepted.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        // One line break means one line: the message must not spread over several.
        QCOMPARE(p.readAllStandardError().count('\n'), 1);
    }
};

// Runs with a QCoreApplication: the network and process calls need an application object but no
// display.
QTEST_GUILESS_MAIN(TestImapDirectory)
#include "tst_imapdirectory.moc"
