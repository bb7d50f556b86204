// The whole check replayed against recorded server answers: the exact bytes the check sends, and
// the letters it makes from answers that a live Dovecot does not give (a part's MIME header as NIL,
// as an empty string, or not sent at all, with parameters NIL and names in capitals); and the cut of overlong
// sender names and subjects.
#include "AccountCheck.h"
#include "TranscriptTransport.h"

#include <QtTest>

#include <stdexcept>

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
        QTest::addRow("alternative, MIME headers not sent, parameters NIL")
            << "MultipartMissingMime.imap" << QStringLiteral("Plain version HTML=version");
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
        QTest::addRow("pair ends at unit 1000") << head.left(kLetterFieldMaxLength - 2) + smile + "tail"
                                                << head.left(kLetterFieldMaxLength - 2) + smile;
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
