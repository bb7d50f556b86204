// lorvu-mail-tool's lzss and data commands, run as the real executable on real files: exit codes,
// one-line errors, nothing written on failure, and a JSON round trip through a data file; and its
// usage, an answer to --help and an error otherwise.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One finished run of the tool. The code stays -1 when the process crashed, so a crash can't pass
// for the 0 or 1 the tests expect.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// JSON written with single quotes, to keep the tables readable.
QByteArray j(const char* text) {
    // Every single quote is turned, so the text itself can't hold an apostrophe. UTF-8 letters
    // pass through untouched, since the byte of a quote is never part of a longer character.
    return QByteArray(text).replace('\'', '"');
}

// A file that can't be opened reads as empty, so a comparison with expected bytes fails instead of
// stopping here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The slots share one temporary folder, but each test uses file names of its own, so none depends
// on what another left there. Rows of one table do share names, and their test has to allow for
// that.
class TestToolData : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

    Run tool(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the per-user data folder into the temporary one, so a run neither reads nor
        // changes the data of whoever runs the tests.
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp.filePath(QStringLiteral("xdg")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LORVU_BIN_DIR "/lorvu-mail-tool"), args);
        p.write(input);
        // Gives the tool the end of its input. Without it a command that reads to the end would
        // wait until the timeout.
        p.closeWriteChannel();
        // There is no event loop here, so this call also sends the queued input and collects the
        // output.
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }
    QString path(const char* name) { return m_tmp.filePath(QLatin1String(name)); }

    // A failed check returns only from this helper. The test is marked as failed, but its caller
    // goes on to its own checks.
    static void oneLineError(const Run& r) {
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        // One newline, and that at the end: "a\n" passes, while "a" and "a\nb\n" fail.
        QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, r.err.constData());
    }

private Q_SLOTS:
    // Runs before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addRow("--help answers on standard output") << QStringList{"--help"} << 0;
        QTest::addRow("-h answers on standard output") << QStringList{"-h"} << 0;
        QTest::addRow("no command is an error") << QStringList{} << 1;
        QTest::addRow("unknown command is an error") << QStringList{"frobnicate"} << 1;
        QTest::addRow("--help with more is an error") << QStringList{"--help", "check"} << 1;
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const Run r = tool(args);
        QCOMPARE(r.code, code);
        // The usage text has to be on the stream that fits the exit code, and the other stream has
        // to stay empty.
        const QByteArray& text = code == 0 ? r.out : r.err;
        QVERIFY2(text.startsWith("usage: lorvu-mail-tool COMMAND"), text.constData());
        QVERIFY(text.contains("\n  check --host"));
        QVERIFY((code == 0 ? r.err : r.out).isEmpty());
    }

    void lzssRoundTrip() {
        QFile in(path("plain"));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(QByteArray("abc").repeated(12));
        // Closing flushes the bytes to disk; the tool is another process and would not see what is
        // still buffered.
        in.close();
        QCOMPARE(tool({"lzss", "compress", path("plain"), path("packed")}).code, 0);
        QCOMPARE(readAll(path("packed")).toHex().toUpper(),
                 QByteArray("4C5A5353000000240E0430988C7000020019C0099802B2000000"));
        QCOMPARE(tool({"lzss", "compress", "--level", "0", path("plain"), path("packed0")}).code, 0);
        // Shows that the level reaches the output: byte 8 is 0E, or 14, in the stream above and 10
        // at level 0. Decompressing takes no level, so the stream has to be enough by itself.
        QCOMPARE(quint8(readAll(path("packed0"))[8]), quint8(10));
        QCOMPARE(tool({"lzss", "decompress", path("packed0"), path("unpacked")}).code, 0);
        QCOMPARE(readAll(path("unpacked")), QByteArray("abc").repeated(12));
    }

    void lzssFailures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addRow("too short to compress") << QStringList{"compress"} << QByteArray(31, 'a');
        // 100 bytes are long enough to compress, so only the level can be at fault.
        QTest::addRow("level not a number") << QStringList{"compress", "--level", "x"} << QByteArray(100, 'a');
        QTest::addRow("not a stream") << QStringList{"decompress"} << QByteArray("just some text, no signature");
        // The first 16 of the 26 bytes that lzssRoundTrip expects, so the start is good and only
        // the rest is lacking.
        QTest::addRow("cut stream") << QStringList{"decompress"}
                                    << QByteArray::fromHex("4C5A5353000000240E0430988C700002");
        // Empty input here means that no input file is made at all.
        QTest::addRow("missing input") << QStringList{"decompress"} << QByteArray();
    }
    void lzssFailures() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        const QString in = path("fail-in");
        const QString out = path("fail-out");
        // The rows share both names. A file left by an earlier row would give "missing input"
        // something to read, or look like output written on failure.
        QFile::remove(in);
        QFile::remove(out);
        if (!input.isEmpty()) {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(input);
        }
        oneLineError(tool(QStringList{"lzss"} + args + QStringList{in, out}));
        QVERIFY(!QFileInfo::exists(out));
    }

    // JSON in, data file out, JSON back: every field survives, the password only on request, and
    // the file holds the password sealed, never in plain.
    void dataWriteAndDump() {
        const QByteArray json = j("{'version': '2.19b',"
                                  " 'Nastr': {'ProvEmSek': 30, 'VTray': true, 'FZvuk': 'почта.wav', 'KompId': 'HABC',"
                                  "           'PassZapusk': 'taina', 'VklSystBezop': false, 'DataPass': 46001,"
                                  "           'Lang': 2},"
                                  " 'ListImap': [{'Url': 'ukr.net', 'UrlImap': 'imap.ukr.net', 'PortImap': 993}],"
                                  " 'ListEm': [{'Domain': 'ukr.net', 'UrlVhod': 'https://mail.ukr.net',"
                                  "             'Login': 'olena', 'Parol': 'Секрет-42', 'HostIMAP': 'imap.ukr.net',"
                                  "             'PortIMAP': 993}],"
                                  " 'ListSob': [{'Name': 'Нарада', 'Time': 0.4375, 'Date': 0, 'DnNedel': 34}]}");
        const Run w = tool({"data", "write", path("Posl.kvd")}, json);
        QCOMPARE(w.code, 0);
        QVERIFY(w.err.isEmpty());

        // A second process reads the file, so what is compared below has really been on disk.
        const Run d = tool({"data", "dump", path("Posl.kvd")});
        QCOMPARE(d.code, 0);
        const QJsonObject root = QJsonDocument::fromJson(d.out).object();
        QCOMPARE(root["version"].toString(), QStringLiteral("2.19b"));
        const QJsonObject n = root["Nastr"].toObject();
        QCOMPARE(n["ProvEmSek"].toInt(), 30);
        QCOMPARE(n["VTray"].toBool(), true);
        // This and SkinIndex are not in the JSON above: fields left out come back with default
        // values.
        QCOMPARE(n["IspZvuk"].toBool(), false);
        QCOMPARE(n["SkinIndex"].toInt(), 81);
        QCOMPARE(n["FZvuk"].toString(), QStringLiteral("почта.wav"));
        QCOMPARE(n["KompId"].toString(), QStringLiteral("HABC"));
        QCOMPARE(n["VklSystBezop"].toBool(), false);
        QCOMPARE(n["DataPass"].toInt(), 46001);
        QCOMPARE(n["Lang"].toInt(), 2);
        QVERIFY(n["PassZapusk"].toString().startsWith(QStringLiteral("pbkdf2-sha256$"))); // hashed as the save does
        // Eight settings went in and 29 come out, so the dump lists those left at their defaults
        // too. A new setting in the dump changes this number.
        QCOMPARE(n.size(), 29);
        const QJsonObject em = root["ListEm"].toArray().at(0).toObject();
        QCOMPARE(em["Login"].toString(), QStringLiteral("olena"));
        // Without --show-passwords the dump says only that a password is set, and leaves out the
        // key itself.
        QCOMPARE(em["ParolSet"].toBool(), true);
        QVERIFY(!em.contains(QStringLiteral("Parol")));
        const QJsonObject sob = root["ListSob"].toArray().at(0).toObject();
        QCOMPARE(sob["Name"].toString(), QStringLiteral("Нарада"));
        QCOMPARE(sob["Time"].toDouble(), 0.4375);
        QCOMPARE(sob["DnNedel"].toInt(), 34);
        QCOMPARE(root["ListImap"].toArray().at(0).toObject()["UrlImap"].toString(), QStringLiteral("imap.ukr.net"));

        const Run shown = tool({"data", "dump", "--show-passwords", path("Posl.kvd")});
        QCOMPARE(shown.code, 0);
        QCOMPARE(QJsonDocument::fromJson(shown.out)["ListEm"][0]["Parol"].toString(), QStringLiteral("Секрет-42"));

        // The dump with passwords writes back to the same content.
        QCOMPARE(tool({"data", "write", path("again.kvd")}, shown.out).code, 0);
        // Compared byte for byte, so PassZapusk, already hashed in the first dump, has to be
        // written as it stands; hashing it again would change the output.
        QCOMPARE(tool({"data", "dump", "--show-passwords", path("again.kvd")}).out, shown.out);

        // The data file is itself an LZSS stream. The search runs on the unpacked content, as
        // packing could break up a plain password and hide it.
        QCOMPARE(tool({"lzss", "decompress", path("Posl.kvd"), path("content")}).code, 0);
        const QByteArray content = readAll(path("content"));
        QVERIFY(!content.contains(QStringLiteral("Секрет").toUtf8()));
        // The same word as UTF-16: six letters of two bytes each make 12 bytes.
        QVERIFY(!content.contains(QByteArray(reinterpret_cast<const char*>(QStringLiteral("Секрет").utf16()), 12)));
    }

    void dataFailures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addRow("invalid JSON") << QStringList{"write"} << QByteArray("{\"Nastr\": ");
        // One letter off ProvEmSek: an unknown key is an error, not skipped, so a typing slip
        // can't lose a setting unnoticed.
        QTest::addRow("misspelt setting") << QStringList{"write"} << j("{'Nastr': {'ProvEmSec': 30}}");
        QTest::addRow("text where a number goes") << QStringList{"write"} << j("{'Nastr': {'ProvEmSek': '30'}}");
        // One above 255, the largest value a byte holds.
        QTest::addRow("byte out of range") << QStringList{"write"} << j("{'Nastr': {'Lang': 256}}");
        QTest::addRow("fractional port") << QStringList{"write"}
                                         << j("{'ListImap': [{'Url': 'a', 'UrlImap': 'b', 'PortImap': 9.5}]}");
        // ParolSet without Parol is what a plain dump gives. Writing it back has to fail, or the
        // account would silently lose its password.
        QTest::addRow("dump without passwords written back")
            << QStringList{"write"}
            << j("{'ListEm': [{'Domain': 'a', 'UrlVhod': '', 'Login': 'b', 'ParolSet': true,"
                 " 'HostIMAP': 'c', 'PortIMAP': 993}]}");
        QTest::addRow("dump of a missing file") << QStringList{"dump"} << QByteArray();
    }
    void dataFailures() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        const QString file = path("never.kvd");
        oneLineError(tool(QStringList{"data"} + args + QStringList{file}, input));
        // No row may create this file, so it needs no removal between rows, and the dump row can
        // count on it being missing.
        QVERIFY(!QFileInfo::exists(file));
    }

    void dumpOfDamagedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("not a data file") << QByteArray("hello, world; this is no data file");
        QTest::addRow("fixture cut short") << readAll(QStringLiteral(LORVU_TEST_DATA "/Version219a.kvd")).left(100);
    }
    void dumpOfDamagedFiles() {
        QFETCH(QByteArray, bytes);
        QFile f(path("damaged.kvd"));
        // Both rows write to this name, so the bytes of the row before have to go first.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        oneLineError(tool({"data", "dump", path("damaged.kvd")}));
        QVERIFY(!QFileInfo::exists(path("damaged.kvd.bad"))); // the tool only looks
    }

    void dumpOfVersion219a() {
        const Run d = tool({"data", "dump", "--show-passwords", QStringLiteral(LORVU_TEST_DATA "/Version219a.kvd")});
        QCOMPARE(d.code, 0);
        const QJsonObject root = QJsonDocument::fromJson(d.out).object();
        QCOMPARE(root["version"].toString(), QStringLiteral("2.19a"));
        QCOMPARE(root["ListEm"][0]["Parol"].toString(), QStringLiteral("staryi-parol"));
        // The dump shows the value as stored: plain in this older file, hashed in one that data
        // write made.
        QCOMPARE(root["Nastr"]["PassZapusk"].toString(), QStringLiteral("taina"));
        QCOMPARE(root["Nastr"]["VklSystBezop"].toBool(), true);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// there because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestToolData)
#include "tst_tool_data.moc"
