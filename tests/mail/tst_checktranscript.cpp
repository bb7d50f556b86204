// The whole check replayed against recorded server answers: the exact bytes the check sends, and
// the letters it makes from answers that a live Dovecot does not give (a part's MIME header as NIL,
// as an empty string, not sent at all, or without charset and transfer encoding, with parameters
// NIL and names in capitals; FETCH items split over several responses); texts made from the
// beginnings of their parts, and fetched again whole when a beginning is not enough; a stop that
// reaches the work on a huge text; the compact ESEARCH answer; checks within a run that fetch only
// the headers of letters not examined before; and the cut of overlong sender names and subjects.
#include "AccountCheck.h"
#include "FakeClock.h"
#include "ImapCommands.h"
#include "TranscriptTransport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

Q_DECLARE_METATYPE(std::vector<quint32>)

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return f.readAll();
}

// Raises the check's abort once the server has handed out a response holding `marker`, as a stop
// that comes while the check works on what it has read.
class AbortingTranscript : public TranscriptTransport {
public:
    AbortingTranscript(const QString& path, ImapAbort& abort, QByteArray marker)
        : TranscriptTransport(path), m_abort(abort), m_marker(std::move(marker)) {}
    QByteArray read() override {
        QByteArray b = TranscriptTransport::read();
        if (b.contains(m_marker))
            m_abort.abort();
        return b;
    }

private:
    ImapAbort& m_abort;
    QByteArray m_marker;
};

// One unseen single-part HTML letter whose text is `html`; the beginning of the default size is not
// enough, so the part is fetched again whole.
QByteArray hugeHtmlTranscript(const QByteArray& html) {
    const QByteArray head = "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\nSubject: Heavy\r\n\r\n";
    const QByteArray prefix = QByteArray::number(kTextPrefixBytes);
    QByteArray t = "S: * OK [CAPABILITY IMAP4rev1] ready\nC: L1 LOGIN \"user@example.test\" \"secret\"\nS: L1 OK done\n"
                   "C: L2 EXAMINE INBOX\nS: L2 OK done\nC: L3 UID SEARCH UNSEEN\nS: * SEARCH 7\nS: L3 OK done\n"
                   "C: L4 UID FETCH 7 (UID BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)])\n"
                   "S: * 1 FETCH (UID 7 BODY[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)] {" +
                   QByteArray::number(head.size()) +
                   "}\nS: Date: Mon, 14 Dec 2026 09:00:00 +0000\nS: Subject: Heavy\nS: \n"
                   "S: )\nS: L4 OK done\nC: L5 UID FETCH 7 (UID BODYSTRUCTURE)\n"
                   "S: * 1 FETCH (UID 7 BODYSTRUCTURE (\"text\" \"html\" NIL NIL NIL \"8bit\" " +
                   QByteArray::number(html.size() + 2) +
                   " 1 NIL NIL NIL NIL))\nS: L5 OK done\n"
                   "C: L6 UID FETCH 7 (UID BODY.PEEK[1.MIME] BODY.PEEK[1]<0." +
                   prefix +
                   ">)\n"
                   "S: * 1 FETCH (UID 7 BODY[1.MIME] NIL BODY[1]<0> {" +
                   prefix + "}\nS: " + html.left(kTextPrefixBytes) +
                   ")\nS: L6 OK done\nC: L7 UID FETCH 7 (UID BODY.PEEK[1])\n"
                   "S: * 1 FETCH (UID 7 BODY[1] {" +
                   QByteArray::number(html.size() + 2) + "}\nS: " + html +
                   "\nS: )\nS: L7 OK done\nC: L8 LOGOUT\nS: L8 OK bye\n";
    return t;
}

// An HTML letter of `size` bytes whose head alone fills more than any beginning the tests fetch.
QByteArray longHeadHtml(int n, qsizetype size) {
    const QByteArray tail = "</style></head><body><p>text " + QByteArray::number(n) + "</p></body></html>";
    const QByteArray head = "<html><head><style>";
    return head + QByteArray(qMax<qsizetype>(0, size - head.size() - tail.size()), 'x') + tail;
}

// Unseen single-part HTML letters with UIDs 7, 8, ..., dated a minute apart, whose beginnings of
// `prefix` bytes do not give their text; each part's size as its structure states it is `claimed`
// (its real size when 0). The letters `whole` have their parts fetched again whole, in one fetch.
QByteArray longHeadTranscript(const QList<QByteArray>& htmls, const QList<qint64>& claimed, qsizetype prefix,
                              const std::vector<quint32>& whole) {
    std::vector<quint32> uids;
    for (qsizetype i = 0; i < htmls.size(); ++i)
        uids.push_back(quint32(7 + i));
    const QByteArray all = uidSet(uids);
    QByteArray t = "S: * OK [CAPABILITY IMAP4rev1] ready\nC: L1 LOGIN \"user@example.test\" \"secret\"\nS: L1 OK done\n"
                   "C: L2 EXAMINE INBOX\nS: L2 OK done\nC: L3 UID SEARCH UNSEEN\nS: * SEARCH";
    for (quint32 uid : uids)
        t += ' ' + QByteArray::number(uid);
    t += "\nS: L3 OK done\nC: L4 UID FETCH " + all +
         " (UID BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)])\n";
    for (quint32 uid : uids) {
        const QByteArray n = QByteArray::number(uid);
        const QByteArray head = "Date: Mon, 14 Dec 2026 09:0" + n + ":00 +0000\r\nSubject: Heavy " + n + "\r\n\r\n";
        t += "S: * " + n + " FETCH (UID " + n + " BODY[HEADER.FIELDS (DATE FROM SUBJECT CONTENT-TYPE)] {" +
             QByteArray::number(head.size()) + "}\nS: Date: Mon, 14 Dec 2026 09:0" + n +
             ":00 +0000\nS: Subject: Heavy " + n + "\nS: \nS: )\n";
    }
    t += "S: L4 OK done\nC: L5 UID FETCH " + all + " (UID BODYSTRUCTURE)\n";
    for (qsizetype i = 0; i < htmls.size(); ++i) {
        const QByteArray n = QByteArray::number(uids[i]);
        const qint64 size = claimed.value(i) ? claimed[i] : htmls[i].size() + 2;
        t += "S: * " + n + " FETCH (UID " + n + " BODYSTRUCTURE (\"text\" \"html\" NIL NIL NIL \"8bit\" " +
             QByteArray::number(size) + " 1 NIL NIL NIL NIL))\n";
    }
    const QByteArray p = QByteArray::number(prefix);
    t += "S: L5 OK done\nC: L6 UID FETCH " + all + " (UID BODY.PEEK[1.MIME] BODY.PEEK[1]<0." + p + ">)\n";
    for (qsizetype i = 0; i < htmls.size(); ++i) {
        const QByteArray n = QByteArray::number(uids[i]);
        t += "S: * " + n + " FETCH (UID " + n + " BODY[1.MIME] NIL BODY[1]<0> {" + p +
             "}\nS: " + htmls[i].left(prefix) + ")\n";
    }
    t += "S: L6 OK done\n";
    int tag = 7;
    if (!whole.empty()) {
        t += "C: L7 UID FETCH " + uidSet(whole) + " (UID BODY.PEEK[1])\n";
        for (quint32 uid : whole) {
            const QByteArray n = QByteArray::number(uid);
            const QByteArray& html = htmls[uid - 7];
            t += "S: * " + n + " FETCH (UID " + n + " BODY[1] {" + QByteArray::number(html.size() + 2) +
                 "}\nS: " + html + "\nS: )\n";
        }
        t += "S: L7 OK done\n";
        ++tag;
    }
    const QByteArray end = "L" + QByteArray::number(tag);
    return t + "C: " + end + " LOGOUT\nS: " + end + " OK bye\n";
}

} // namespace

class TestCheckTranscript : public QObject {
    Q_OBJECT

    static AListEm account() {
        AListEm em;
        em.Id = 7;
        em.Login = QStringLiteral("user");
        em.Domain = QStringLiteral("example.test");
        em.Parol = QStringLiteral("secret");
        return em;
    }

private Q_SLOTS:
    void textWithoutMimeHeader_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("body");
        QTest::addRow("single part, MIME header NIL, base64 UTF-8")
            << "SinglePartNilMime.imap" << QStringLiteral("Привет из одной части. Вторая строка.");
        QTest::addRow("single part, MIME header empty, quoted-printable KOI8-R in capitals")
            << "SinglePartEmptyMime.imap" << QStringLiteral("Текст в KOI8-R без заголовка.");
        QTest::addRow("mixed, MIME headers not sent, parameters NIL")
            << "MultipartMissingMime.imap" << QStringLiteral("Plain version HTML=version");
        QTest::addRow("single part, MIME header holds MIME-Version alone")
            << "MimeVersionOnly.imap" << QStringLiteral("Текст в KOI8-R без заголовка.");
        QTest::addRow("mixed, part's Content-Type without charset, no transfer encoding")
            << "MimeTypeWithoutCharset.imap" << QStringLiteral("Текст в KOI8-R без заголовка.");
    }
    void textWithoutMimeHeader() {
        QFETCH(QString, file);
        QFETCH(QString, body);
        TranscriptTransport server(QStringLiteral(LORVU_TEST_DATA "/") + file);
        CheckOptions o;
        o.startDelayMs = 0;
        const CheckResult r = AccountCheck::run(
            server, [] {}, account(), true, o);
        QVERIFY2(server.mismatch.isEmpty(), qPrintable(server.mismatch));
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QVERIFY(server.finished());
        QCOMPARE(r.KolEm, 1);
        QCOMPARE(r.Letters.size(), 1);
        QCOMPARE(r.Letters[0].Subject, QStringLiteral("Single part"));
        QCOMPARE(r.Letters[0].Body, body);
    }

    // One check replayed; it must send exactly what is recorded and get to the end of it.
    static CheckResult replay(const QString& file, const AListEm& em, bool text, const Clock* clock = nullptr) {
        TranscriptTransport server(QStringLiteral(LORVU_TEST_DATA "/") + file);
        CheckOptions o;
        o.startDelayMs = 0;
        o.clock = clock;
        const CheckResult r = AccountCheck::run(
            server, [] {}, em, text, o);
        if (!server.mismatch.isEmpty())
            qWarning("%s: %s", qPrintable(file), qPrintable(server.mismatch));
        if (!server.finished())
            qWarning("%s: the check stopped before the end of the recording", qPrintable(file));
        return r;
    }
    static QStringList subjects(const CheckResult& r) {
        QStringList out;
        for (const AListPism& p : r.Letters)
            out.append(p.Subject);
        return out;
    }
    static double utc(const QDateTime& dt) { return DateTimeToDays(dt.toLocalTime()); }

    // A server with ESEARCH (announced after login, or by the CAPABILITY command when the greeting
    // has none) is asked for the compact set; every UID of it is examined, in the order written.
    void compactSearch_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("taken");
        QTest::addRow("ALL 3:1,7") << "EsearchUnseen.imap" << 4
                                   << QStringList{"Letter 3", "Letter 7"}; // 2 and 1 are older than 3
        QTest::addRow("no ALL: no unseen letters") << "EsearchNoneUnseen.imap" << 0 << QStringList{};
    }
    void compactSearch() {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(QStringList, taken);
        TranscriptTransport server(QStringLiteral(LORVU_TEST_DATA "/") + file);
        CheckOptions o;
        o.startDelayMs = 0;
        const CheckResult r = AccountCheck::run(
            server, [] {}, account(), false, o);
        QVERIFY2(server.mismatch.isEmpty(), qPrintable(server.mismatch));
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QVERIFY(server.finished());
        QCOMPARE(r.KolEm, count);
        QCOMPARE(subjects(r), taken);
    }

    // A letter's items spread over two FETCH responses, with the UID before or after the header
    // and the structure followed by a response with only flags: nothing is lost.
    void splitFetchResponses() {
        const CheckResult r = replay(QStringLiteral("SplitFetch.imap"), account(), true);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.KolEm, 2);
        QCOMPARE(subjects(r), (QStringList{"Split after", "Split before"}));
        QCOMPARE(r.Letters[0].Body, QStringLiteral("five"));
        QCOMPARE(r.Letters[1].Body, QStringLiteral("six."));
    }

    // Four checks of one account within a run, each handed over into the account as the program
    // does: the second and third fetch no header already examined, the letter dated in the future
    // is reported once, a letter that arrives dated before the mark is taken by its UID, and a new
    // UIDVALIDITY makes every UID new again.
    void checksWithinARun() {
        const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
        FakeClock clock(noon.toLocalTime());
        AListEm em = account();
        auto handOver = [&em](const CheckResult& r) {
            QCOMPARE(r.EmId, em.Id);
            em.KolEm = r.KolEm;
            em.ProvEm = r.ProvEm;
            em.Examined = r.Examined;
        };

        CheckResult r = replay(QStringLiteral("Remember1.imap"), em, true, &clock);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.KolEm, 3);
        QCOMPARE(subjects(r), (QStringList{"One", "Two", "Future"}));
        QCOMPARE(r.Letters[2].Body, QStringLiteral("fut."));
        QCOMPARE(r.ProvEm, utc(noon)); // held back at now
        QVERIFY(r.Examined);
        QCOMPARE(r.Examined->uidValidity, 1700u);
        QCOMPARE(r.Examined->letters.size(), size_t(3));
        QCOMPARE(r.Examined->highestUid, 3u);
        handOver(r);

        // 1 was read elsewhere, 4 arrived dated 11:00, before the mark: only 4's header is asked
        // for, and 4 is taken for its UID. The future letter would be taken again by the held-back
        // mark; it is not reported twice, but the mark moves as before.
        clock.set(noon.addSecs(3600).toLocalTime());
        r = replay(QStringLiteral("Remember2.imap"), em, true, &clock);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.KolEm, 3);
        QCOMPARE(subjects(r), QStringList{"Four"});
        QCOMPARE(r.Letters[0].Body, QStringLiteral("four"));
        QCOMPARE(r.ProvEm, utc(noon.addSecs(3600)));
        QCOMPARE(r.Examined->letters.size(), size_t(3));
        QVERIFY(!r.Examined->find(1));
        QVERIFY(r.Examined->find(3)->reported);
        QVERIFY(r.Examined->find(4)->reported);
        QCOMPARE(r.Examined->highestUid, 4u);
        handOver(r);

        clock.set(noon.addSecs(7200).toLocalTime());
        r = replay(QStringLiteral("Remember3.imap"), em, true, &clock);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.KolEm, 3);
        QVERIFY(r.Letters.isEmpty());
        QCOMPARE(r.ProvEm, utc(noon.addSecs(7200)));
        handOver(r);

        clock.set(noon.addSecs(3 * 3600).toLocalTime());
        r = replay(QStringLiteral("Remember4.imap"), em, true, &clock);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.KolEm, 1);
        QCOMPARE(subjects(r), QStringList{"Other two"});
        QCOMPARE(r.Letters[0].Body, QStringLiteral("new2"));
        QCOMPARE(r.Examined->uidValidity, 1800u);
        QCOMPARE(r.Examined->letters.size(), size_t(1));
        QCOMPARE(r.Examined->highestUid, 2u);
    }

    // A check cut off while the headers arrive keeps nothing: the account's memory stays as it was.
    // It counts the letters it knew before the cut, the remembered ones too, as a check that had
    // fetched them all.
    void failedCheckKeepsTheMemory() {
        AListEm em = account();
        em.Examined = std::make_shared<const ExaminedLetters>(ExaminedLetters{1700, {{2, {}}, {3, {}}}});
        TranscriptTransport server(QStringLiteral(LORVU_TEST_DATA "/RememberCut.imap"));
        CheckOptions o;
        o.startDelayMs = 0;
        const CheckResult r = AccountCheck::run(
            server, [] {}, em, true, o);
        QVERIFY(!r.Completed);
        QVERIFY(r.Letters.isEmpty());
        QCOMPARE(r.Examined, em.Examined);
        QCOMPARE(r.KolEm, 2);
    }

    // Texts made from the beginnings of their parts are those of the whole letters: a beginning cut
    // inside a base64 line and a character, or inside a quoted-printable escape, is enough and no
    // more is fetched; an HTML head longer than the beginning makes the check fetch the part whole.
    void textFromBeginnings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("prefix");
        QTest::addRow("base64 UTF-8 cut inside a line and a character") << "PrefixBase64Cut" << 1025;
        QTest::addRow("quoted-printable windows-1251 cut inside an escape") << "PrefixQuotedPrintable" << 1001;
        QTest::addRow("head longer than the beginning: fetched again whole") << "PrefixHtmlLongHead" << 300;
    }
    void textFromBeginnings() {
        QFETCH(QString, name);
        QFETCH(int, prefix);
        const QString base = QStringLiteral(LORVU_TEST_DATA "/") + name;
        TranscriptTransport server(base + QStringLiteral(".imap"));
        CheckOptions o;
        o.startDelayMs = 0;
        o.textPrefixBytes = prefix;
        const CheckResult r = AccountCheck::run(
            server, [] {}, account(), true, o);
        QVERIFY2(server.mismatch.isEmpty(), qPrintable(server.mismatch));
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QVERIFY(server.finished());
        QCOMPARE(r.Letters.size(), 1);
        const QString whole = letterExcerpt(textPartsOfLetter(readFile(base + QStringLiteral(".eml"))));
        QVERIFY(whole.size() > kExcerptLength - 5); // the letter is longer than an alert
        QCOMPARE(r.Letters[0].Body, whole);
    }

    // A letter's text is an extra: a letter whose text parts would pass the bound per letter, or
    // the bound of the whole check once the letters before it have had theirs, is shown without
    // its text, and the check goes on to the letters after it.
    void wholeTextsWithinBounds_data() {
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<QList<qint64>>("claimed");
        QTest::addColumn<qint64>("perLetter");
        QTest::addColumn<qint64>("perCheck");
        QTest::addColumn<std::vector<quint32>>("whole");
        QTest::addColumn<QStringList>("bodies");
        QTest::addRow("a part over the bound per letter")
            << QList<qsizetype>{2000, 600} << QList<qint64>{} << qint64(1000) << qint64(1500) << std::vector<quint32>{8}
            << QStringList{"", "text 8"};
        QTest::addRow("the bound per check reached, a smaller letter after it still fits")
            << QList<qsizetype>{800, 800, 400} << QList<qint64>{} << qint64(1000) << qint64(1500)
            << std::vector<quint32>{7, 9} << QStringList{"text 7", "", "text 9"};
        QTest::addRow("default bounds: a part of 70 MiB")
            << QList<qsizetype>{40000, 40000} << QList<qint64>{qint64(70) << 20, 0} << kWholeTextBytesPerLetter
            << kWholeTextBytesPerCheck << std::vector<quint32>{8} << QStringList{"", "text 8"};
    }
    void wholeTextsWithinBounds() {
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(QList<qint64>, claimed);
        QFETCH(qint64, perLetter);
        QFETCH(qint64, perCheck);
        QFETCH(std::vector<quint32>, whole);
        QFETCH(QStringList, bodies);
        const qsizetype prefix = qMin<qsizetype>(300, kTextPrefixBytes);
        QList<QByteArray> htmls;
        for (qsizetype i = 0; i < sizes.size(); ++i)
            htmls.append(longHeadHtml(int(7 + i), sizes[i]));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long-heads.imap"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(longHeadTranscript(htmls, claimed, prefix, whole));
        f.close();
        TranscriptTransport server(path);
        CheckOptions o;
        o.startDelayMs = 0;
        o.textPrefixBytes = prefix;
        o.wholeTextBytesPerLetter = perLetter;
        o.wholeTextBytesPerCheck = perCheck;
        const CheckResult r = AccountCheck::run(
            server, [] {}, account(), true, o);
        QVERIFY2(server.mismatch.isEmpty(), qPrintable(server.mismatch));
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QVERIFY(server.finished());
        QCOMPARE(r.KolEm, int(sizes.size()));
        QStringList got;
        for (const AListPism& p : r.Letters)
            got.append(p.Body);
        QCOMPARE(got, bodies);
        QCOMPARE(r.ProvEm, r.Letters.back().DT); // every letter is taken and the mark moves past them all
    }

    // A stop that comes once the connection has delivered a huge text ends the check there: the
    // text is not worked on to the end, the letter is not taken.
    void stopReachesTheWorkOnAHugeText() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.imap"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(hugeHtmlTranscript(QByteArray("<style></style>").repeated(140000) + "<p>text</p>"));
        f.close();
        ImapAbort abort;
        AbortingTranscript server(path, abort, "BODY[1] {");
        CheckOptions o;
        o.startDelayMs = 0;
        o.wholeTextBytesPerLetter = o.wholeTextBytesPerCheck = 4 << 20; // a text past the usual bound
        const CheckResult r = AccountCheck::run(
            server, [] {}, account(), true, o, nullptr, &abort);
        QVERIFY2(abort.aborted(), qPrintable(r.Error + server.mismatch));
        QVERIFY(!r.Completed);
        QCOMPARE(r.Error, QStringLiteral("the check was stopped"));
        QCOMPARE(r.KolEm, 1);
        QCOMPARE(r.Letters.size(), 0);

        // Without the stop the same exchange completes and the style blocks leave the text alone.
        ImapAbort idle;
        TranscriptTransport again(path);
        const CheckResult full = AccountCheck::run(
            again, [] {}, account(), true, o, nullptr, &idle);
        QVERIFY2(full.Completed, qPrintable(full.Error));
        QCOMPARE(full.Letters.size(), 1);
        QCOMPARE(full.Letters[0].Body, QStringLiteral("text"));
    }

    // Whatever the check throws ends as a failed check, never as an exception out of the worker.
    void anyExceptionIsAFailedCheck_data() {
        QTest::addColumn<int>("kind");
        QTest::addRow("std::bad_alloc") << 0;
        QTest::addRow("std::runtime_error") << 1;
        QTest::addRow("not an exception class") << 2;
    }
    void anyExceptionIsAFailedCheck() {
        QFETCH(int, kind);
        TranscriptTransport server(QStringLiteral(LORVU_TEST_DATA "/SinglePartNilMime.imap"));
        CheckOptions o;
        o.startDelayMs = 0;
        CheckResult r;
        try {
            r = AccountCheck::run(
                server,
                [kind] {
                    if (kind == 0)
                        throw std::bad_alloc();
                    if (kind == 1)
                        throw std::runtime_error("injected");
                    throw 42;
                },
                account(), true, o);
        } catch (...) {
            QFAIL("the check let an exception out");
        }
        QVERIFY(!r.Completed);
        QVERIFY(!r.Error.isEmpty());
        QCOMPARE(r.EmId, 7);
        QCOMPARE(r.Letters.size(), 0);
    }

    // A hostile sender's name or subject must not reach the alert whole; a cut never leaves half a
    // surrogate pair behind.
    void longNameAndSubjectAreCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString mb(1 << 20, QLatin1Char('s'));
        QTest::addRow("1 MB") << mb << mb.left(kLetterFieldMaxLength);
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
        const QString head(kLetterFieldMaxLength - 1, QLatin1Char('a'));
        QTest::addRow("unit 1000 is a high surrogate") << head + smile + "tail" << head;
        QTest::addRow("pair ends at unit 1000")
            << head.left(kLetterFieldMaxLength - 2) + smile + "tail" << head.left(kLetterFieldMaxLength - 2) + smile;
        QTest::addRow("exactly 1000 kept") << head + "b" << head + "b";
        QTest::addRow("short kept") << QStringLiteral("Тема") << QStringLiteral("Тема");
    }
    void longNameAndSubjectAreCut() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        LetterHeader h;
        h.Name = text;
        h.Subject = text;
        const AListPism p = makeLetter(account(), h, QStringLiteral("body"));
        QCOMPARE(p.Name, expected);
        QCOMPARE(p.Subject, expected);
        QCOMPARE(p.Body, QStringLiteral("body"));
    }
};

QTEST_GUILESS_MAIN(TestCheckTranscript)
#include "tst_checktranscript.moc"
