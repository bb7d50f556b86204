// The check against a real Dovecot: the records it makes from letters of every common shape, the
// counting and mark rules, the same outcome as the original whole-letter exchange, a mailbox left
// exactly as it was (also when the link breaks mid-check), safe LOGIN strings, the runner that
// hands results to the main thread and can end a check on a silent server, and the deadline that
// ends a check on a server that trickles. Checks within a run agree with the original exchange
// check by check while fetching only what is new, through every change a mailbox sees between two
// checks, and resume their TLS session.
#include "AccountCheck.h"
#include "CheckHandover.h"
#include "DovecotServer.h"
#include "ExaminedLetters.h"
#include "FakeClock.h"
#include "ImapCheckRunner.h"
#include "LegacyCheck.h"
#include "LoopbackProxy.h"
#include "SilentListener.h"
#include "TlsSessionCache.h"
#include "TrickleServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("user@example.test");
const QString kQuoteUser = QStringLiteral("quote@example.test");
const QString kCyrUser = QStringLiteral("cyr@example.test");
const QString kQuotePassword = QStringLiteral("pa\"s\\s word");
const QString kCyrPassword = QStringLiteral("пароль");

QByteArray readLetter(const QString& name) {
    QFile f(QStringLiteral(LORVU_TEST_DATA "/letters/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

double utcDays(int y, int mo, int d, int h, int mi) {
    return DateTimeToDays(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toLocalTime());
}

QByteArray simpleLetter(const QString& subject, const QDateTime& date, const QByteArray& body = "text\r\n") {
    QByteArray l = "From: Sender <s@example.org>\r\nSubject: " + subject.toUtf8() + "\r\n";
    if (date.isValid())
        l += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    return l + "Content-Type: text/plain\r\n\r\n" + body;
}

bool sameLetters(const QList<AListPism>& a, const QList<AListPism>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].DT != b[i].DT || a[i].Name != b[i].Name || a[i].Subject != b[i].Subject || a[i].Body != b[i].Body ||
            a[i].Login != b[i].Login || a[i].Domain != b[i].Domain || a[i].UrlVhod != b[i].UrlVhod)
            return false;
    return true;
}

// The peers a failed check meets.
enum Peer { WrongPassword, ClosedPort, Silent, OtherHostsCertificate, SelfSigned, Bye, LoginUnavailable };

// What happens to a mailbox between two checks.
enum Change { Nothing, Delivered, ReadElsewhere, UnreadAgain, Expunged, NewUidValidity, Edited, CutOff };

} // namespace

class TestImapCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp{QStringLiteral("/tmp/lorvu-imapcheck-XXXXXX")};
    std::unique_ptr<DovecotServer> m_server;

    AListEm account(quint16 port = 0, const QString& login = QStringLiteral("user"),
                    const QString& password = QStringLiteral("secret")) const {
        AListEm em;
        em.Id = 42;
        em.Login = login;
        em.Domain = QStringLiteral("example.test");
        em.UrlVhod = QStringLiteral("https://mail.example.test/");
        em.Parol = password;
        em.HostIMAP = QStringLiteral("localhost");
        em.PortIMAP = port ? port : m_server->port();
        return em;
    }
    static CheckOptions quick(const Clock* clock = nullptr) {
        CheckOptions o;
        o.startDelayMs = 0;
        o.timeouts.connectMs = o.timeouts.readMs = 10000;
        o.clock = clock;
        return o;
    }
    static CheckResult check(const AListEm& em, bool text, const CheckOptions& o) {
        ImapAbort abort;
        return AccountCheck::run(em, text, o, abort);
    }
    void fillMixedMailbox() {
        QVERIFY(m_server->clear(kUser));
        const QStringList files{QStringLiteral("Plain.eml"),
                                QStringLiteral("QuotedPrintable.eml"),
                                QStringLiteral("Base64.eml"),
                                QStringLiteral("Alternative.eml"),
                                QStringLiteral("MixedWithAttachments.eml"),
                                QStringLiteral("HtmlStyleScript.eml"),
                                QStringLiteral("CyrillicEncodedWords.eml"),
                                QStringLiteral("Utf8EightBit.eml"),
                                QStringLiteral("Koi8rEightBit.eml"),
                                QStringLiteral("NestedAndForwarded.eml"),
                                QStringLiteral("NoDate.eml")};
        // Some letters already read, flagged or answered: a check must leave all of that alone.
        QVERIFY(m_server->deliver(
            kUser, simpleLetter(QStringLiteral("read before"), QDateTime(QDate(2026, 12, 13), QTime(8, 0))),
            QStringLiteral("\\Seen")));
        for (int i = 0; i < files.size(); ++i) {
            const QString flags = i == 3   ? QStringLiteral("\\Flagged")
                                  : i == 5 ? QStringLiteral("\\Answered")
                                           : QString();
            QVERIFY(m_server->deliver(kUser, readLetter(files[i]), flags));
        }
        QVERIFY(m_server->deliver(
            kUser, simpleLetter(QStringLiteral("read, flagged"), QDateTime(QDate(2026, 12, 14), QTime(20, 0))),
            QStringLiteral("\\Seen \\Flagged")));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_server = std::make_unique<DovecotServer>(m_tmp.path() + QStringLiteral("/dovecot"),
                                                   QStringList{kUser + QStringLiteral(":secret"),
                                                               kQuoteUser + QLatin1Char(':') + kQuotePassword,
                                                               kCyrUser + QLatin1Char(':') + kCyrPassword});
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        qputenv("SSL_CERT_FILE", m_server->caFile().toLocal8Bit());
    }
    void cleanupTestCase() { m_server.reset(); }

    // Each letter alone in the mailbox: the record the check makes of it.
    void letterRecords_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("dt");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addRow("plain text, blank lines squeezed") << "Plain.eml" << utcDays(2026, 12, 14, 9, 0) << "Anna Smith"
                                                          << "Plain letter"
                                                          << "Hello, this is a plain letter.  Bye";
        QTest::addRow("quoted-printable with soft breaks, UTF-8")
            << "QuotedPrintable.eml" << utcDays(2026, 12, 14, 9, 1) << "Petrov"
            << "QP letter"
            << QStringLiteral("Привет, мир! Это письмо в quoted-printable, с длинной строкой, которую кодировщик "
                              "обязательно перенесёт мягким переносом.");
        QTest::addRow("base64, sender without a name")
            << "Base64.eml" << utcDays(2026, 12, 14, 9, 2) << ""
            << "Base64 letter" << QStringLiteral("Текст в base64. Вторая строка.");
        QTest::addRow("multipart/alternative: the plain text once, not the HTML too")
            << "Alternative.eml" << utcDays(2026, 12, 14, 9, 3) << "Alt"
            << "Alternative"
            << "Plain version";
        QTest::addRow("multipart/mixed leaves the attachments out")
            << "MixedWithAttachments.eml" << utcDays(2026, 12, 14, 9, 4) << "Mix"
            << "Mixed"
            << "See the attachments.";
        QTest::addRow("HTML: style and script blocks go, references stay")
            << "HtmlStyleScript.eml" << utcDays(2026, 12, 14, 9, 5) << "Shop"
            << "HTML with style and script"
            << "Sale&nbsp;today Only now";
        QTest::addRow("encoded words in UTF-8 and KOI8-R, date with offset")
            << "CyrillicEncodedWords.eml" << utcDays(2026, 12, 14, 9, 6) << QStringLiteral("Сергей")
            << QStringLiteral("Тема письма") << QStringLiteral("Текст письма.");
        QTest::addRow("8-bit UTF-8 headers")
            << "Utf8EightBit.eml" << utcDays(2026, 12, 14, 9, 7) << QStringLiteral("Ольга")
            << QStringLiteral("Привет из UTF-8") << QStringLiteral("Восьмибитный текст.");
        QTest::addRow("8-bit KOI8-R headers and body")
            << "Koi8rEightBit.eml" << utcDays(2026, 12, 14, 9, 8) << QStringLiteral("Дмитрий")
            << QStringLiteral("Письмо в KOI8-R") << QStringLiteral("Текст в KOI8-R.");
        QTest::addRow("nested alternative, attached letter left out")
            << "NestedAndForwarded.eml" << utcDays(2026, 12, 14, 9, 9) << "Nest"
            << "Nested"
            << "First";
    }
    void letterRecords() {
        QFETCH(QString, file);
        QFETCH(double, dt);
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QVERIFY(m_server->clear(kUser));
        QVERIFY(m_server->deliver(kUser, readLetter(file)));

        const CheckResult r = check(account(), true, quick());
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.KolEm, 1);
        QCOMPARE(r.Letters.size(), 1);
        const AListPism& p = r.Letters[0];
        QCOMPARE(p.DT, dt);
        QCOMPARE(r.ProvEm, dt);
        QCOMPARE(p.Name, name);
        QCOMPARE(p.Subject, subject);
        QCOMPARE(p.Body, body);
        QCOMPARE(p.Login, QStringLiteral("user"));
        QCOMPARE(p.Domain, QStringLiteral("example.test"));
        QCOMPARE(p.UrlVhod, QStringLiteral("https://mail.example.test/"));
        QCOMPARE(r.EmId, quint64(42));

        const CheckResult off = check(account(), false, quick());
        QCOMPARE(off.Letters.size(), 1);
        QCOMPARE(off.Letters[0].Subject, subject);
        QVERIFY(off.Letters[0].Body.isEmpty());
    }

    // The whole mixed mailbox: our exchange and the original whole-letter one agree on everything,
    // with texts and without, and our check leaves every flag as it was.
    void sameAsWholeLetterExchange_data() {
        QTest::addColumn<bool>("text");
        QTest::addColumn<double>("mark");
        QTest::addRow("texts, no mark") << true << 0.0;
        QTest::addRow("no texts, no mark") << false << 0.0;
        QTest::addRow("texts, mark between the letters") << true << utcDays(2026, 12, 14, 9, 4);
    }
    void sameAsWholeLetterExchange() {
        QFETCH(bool, text);
        QFETCH(double, mark);
        fillMixedMailbox();
        const auto before = m_server->flags(kUser);
        QCOMPARE(before.size(), 13);

        AListEm em = account();
        em.ProvEm = mark;
        CheckStats ours;
        ImapAbort abort;
        const CheckResult r = AccountCheck::run(em, text, quick(), abort, &ours);
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(m_server->flags(kUser), before);

        CheckStats legacyStats;
        const CheckResult legacy = LegacyCheck(em, text, quick(), &legacyStats);
        QVERIFY2(legacy.Completed, qPrintable(legacy.Error));
        QCOMPARE(r.KolEm, 11);
        QCOMPARE(r.KolEm, legacy.KolEm);
        QCOMPARE(r.ProvEm, legacy.ProvEm);
        QVERIFY(sameLetters(r.Letters, legacy.Letters));
        QVERIFY(!r.Letters.isEmpty());
        for (const AListPism& p : r.Letters)
            QVERIFY(p.DT > mark);
        if (text) // the attachment is never downloaded
            QVERIFY2(ours.bytesReceived < legacyStats.bytesReceived / 2,
                     qPrintable(QStringLiteral("%1 vs %2").arg(ours.bytesReceived).arg(legacyStats.bytesReceived)));
        // The original exchange puts \Seen back only; \Recent is gone after its SELECT.
        auto after = m_server->flags(kUser);
        for (auto it = after.begin(); it != after.end(); ++it) {
            QStringList expected = before.value(it.key());
            expected.removeAll(QStringLiteral("\\Recent"));
            QCOMPARE(it.value(), expected);
        }
    }

    // What happens to the mailbox between two checks of a run. Each check is made by our exchange,
    // with the account's memory handed over as in the program, and by the original exchange, which
    // remembers nothing; both must give the same count, mark and letters at every check, and ours
    // must ask only for the headers it has not seen.
    void sequencesAgainstTheOriginal_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("fetchedAfter"); // headers our second check asks for
        QTest::addRow("nothing new") << int(Nothing) << 0;
        QTest::addRow("letters delivered between checks") << int(Delivered) << 2;
        QTest::addRow("a letter read elsewhere") << int(ReadElsewhere) << 0;
        QTest::addRow("a letter marked unread again") << int(UnreadAgain) << 1;
        QTest::addRow("a letter expunged") << int(Expunged) << 0;
        QTest::addRow("UIDVALIDITY changed") << int(NewUidValidity) << 2;
        QTest::addRow("the account edited") << int(Edited) << 4;
        QTest::addRow("a check cut off half-way") << int(CutOff) << -1;
    }
    void sequencesAgainstTheOriginal() {
        QFETCH(int, change);
        QFETCH(int, fetchedAfter);
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        FakeClock clock(now);
        QVERIFY(m_server->clear(kUser));
        auto deliver = [&](const QString& subject, int minutesAgo, const QString& flags = {}) {
            QVERIFY(m_server->deliver(kUser, simpleLetter(subject, now.addSecs(-60 * minutesAgo)), flags));
        };
        deliver(QStringLiteral("one"), 50);
        deliver(QStringLiteral("read, newest"), 5, QStringLiteral("\\Seen"));
        deliver(QStringLiteral("three"), 40);
        deliver(QStringLiteral("four"), 30);
        const QList<quint32> uids = m_server->flags(kUser).keys(); // UIDs go on after an emptied mailbox
        QCOMPARE(uids.size(), 4);

        AppState state;
        state.ListEm.push_back(state.newAccount());
        *state.ListEm[0] = account();
        state.ListEm[0]->Id = 1;
        state.renewId(*state.ListEm[0]);
        AListEm reference = account();
        auto both = [&](const QString& step, int fetched) {
            CheckStats ours;
            ImapAbort abort;
            const AListEm em = *state.ListEm[0];
            const CheckResult r = AccountCheck::run(em, true, quick(&clock), abort, &ours);
            applyCheckResult(state, r);
            const CheckResult legacy = LegacyCheck(reference, true, quick(&clock));
            reference.ProvEm = legacy.ProvEm;
            QVERIFY2(r.Completed && legacy.Completed, qPrintable(step + r.Error + legacy.Error));
            QCOMPARE(r.KolEm, legacy.KolEm);
            QCOMPARE(r.ProvEm, legacy.ProvEm);
            QVERIFY2(sameLetters(r.Letters, legacy.Letters), qPrintable(step));
            if (fetched >= 0)
                QCOMPARE(ours.headersFetched, fetched);
        };
        both(QStringLiteral("first check"), 3);
        if (QTest::currentTestFailed())
            return;
        clock.set(now.addSecs(60));
        switch (Change(change)) {
        case Nothing:
            break;
        case Delivered: // in the order of their dates; the original takes none that come out of order
            deliver(QStringLiteral("five"), 0);
            deliver(QStringLiteral("six"), -1);
            break;
        case ReadElsewhere:
            QVERIFY(m_server->addFlags(kUser, uids[2], QStringLiteral("\\Seen")));
            break;
        case UnreadAgain:
            QVERIFY(m_server->removeFlags(kUser, uids[1], QStringLiteral("\\Seen")));
            break;
        case Expunged:
            QVERIFY(m_server->expunge(kUser, uids[0]));
            break;
        case NewUidValidity: {
            const quint32 before = m_server->uidValidity(kUser);
            QVERIFY(m_server->recreateInbox(kUser));
            deliver(QStringLiteral("new one"), -1); // UID 1 again, another letter
            deliver(QStringLiteral("new two"), -1);
            QVERIFY(m_server->uidValidity(kUser) != before);
            break;
        }
        case Edited:
            QVERIFY(m_server->removeFlags(kUser, uids[1], QStringLiteral("\\Seen")));
            state.renewId(*state.ListEm[0]); // what the account editor does, with the mark reset
            state.ListEm[0]->ProvEm = reference.ProvEm = 0;
            break;
        case CutOff: {
            deliver(QStringLiteral("five"), 0);
            deliver(QStringLiteral("six"), -1);
            // How much the check would receive, measured on a copy of the account that nothing
            // is handed over to; the real check is cut off half-way through that.
            AListEm em = *state.ListEm[0];
            qint64 total = 0;
            {
                LoopbackProxy proxy(m_server->port());
                em.PortIMAP = proxy.port();
                ImapAbort abort;
                QVERIFY(AccountCheck::run(em, true, quick(&clock), abort).Completed);
                total = proxy.bytesToClient();
            }
            LoopbackProxy cut(m_server->port(), 0, total / 2);
            em.PortIMAP = cut.port();
            ImapAbort abort;
            const CheckResult r = AccountCheck::run(em, true, quick(&clock), abort);
            QVERIFY(!r.Completed);
            QVERIFY(r.Letters.size() < 2);
            applyCheckResult(state, r); // what was handed over stays, as in the program
            reference.ProvEm = state.ListEm[0]->ProvEm;
            break;
        }
        }
        both(QStringLiteral("second check"), fetchedAfter);
        clock.set(now.addSecs(120));
        both(QStringLiteral("third check"), 0);
    }

    // Letters arrive out of the order of their dates. Within a run a letter whose UID is above every
    // UID examined before is new whatever its date: one dated an hour before the newest reported,
    // and two delivered in the same second, are each alerted once; the mark moves as for any
    // letter. The first check takes what the mark takes, and a letter marked unread again is no
    // late arrival.
    void lateArrivalsAreTakenOnce() {
        QVERIFY(m_server->clear(kUser));
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        FakeClock clock(now);
        AppState state;
        state.ListEm.push_back(state.newAccount());
        const quint64 id = state.ListEm[0]->Id;
        *state.ListEm[0] = account();
        state.ListEm[0]->Id = id;
        auto checkNow = [&](int minutesLater) {
            clock.set(now.addSecs(60 * minutesLater));
            ImapAbort abort;
            const CheckResult r = AccountCheck::run(*state.findAccount(id), false, quick(&clock), abort);
            if (!r.Completed)
                qWarning("%s", qPrintable(r.Error));
            applyCheckResult(state, r);
            QStringList subjects;
            for (const AListPism& p : r.Letters)
                subjects.append(p.Subject);
            return subjects;
        };
        auto deliver = [&](const QString& subject, const QDateTime& date) {
            QVERIFY(m_server->deliver(kUser, simpleLetter(subject, date)));
        };
        deliver(QStringLiteral("newer"), now);
        deliver(QStringLiteral("older, unseen at the first check"), now.addSecs(-600));
        QCOMPARE(checkNow(1), QStringList{"newer"});
        QCOMPARE(state.ListEm[0]->ProvEm, DateTimeToDays(now));

        deliver(QStringLiteral("an hour earlier"), now.addSecs(-3600));
        QCOMPARE(checkNow(2), QStringList{"an hour earlier"});
        QCOMPARE(state.ListEm[0]->ProvEm, DateTimeToDays(now)); // an older date leaves the mark
        QCOMPARE(checkNow(3), QStringList{});

        const QDateTime second = now.addSecs(240);
        deliver(QStringLiteral("same second 1"), second);
        deliver(QStringLiteral("same second 2"), second);
        QCOMPARE(checkNow(5), (QStringList{"same second 1", "same second 2"}));
        QCOMPARE(state.ListEm[0]->ProvEm, DateTimeToDays(second));
        QCOMPARE(state.ListEm[0]->KolEm, 5);

        const quint32 earlier = m_server->flags(kUser).keys().at(2);
        QVERIFY(m_server->addFlags(kUser, earlier, QStringLiteral("\\Seen")));
        QCOMPARE(checkNow(6), QStringList{});
        QVERIFY(m_server->removeFlags(kUser, earlier, QStringLiteral("\\Seen")));
        QCOMPARE(checkNow(7), QStringList{});
        QCOMPARE(state.ListPism.size(), size_t(4));
    }

    // An account's memory held to a bound of two letters: it keeps the highest UIDs, the others
    // have their headers fetched again, and every check gives what the original exchange gives.
    void boundedMemory() {
        QVERIFY(m_server->clear(kUser));
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        FakeClock clock(now);
        for (int i = 0; i < 5; ++i)
            QVERIFY(
                m_server->deliver(kUser, simpleLetter(QStringLiteral("letter %1").arg(i), now.addSecs(-60 * (i % 3)))));
        CheckOptions o = quick(&clock);
        o.examinedBytes = qsizetype(sizeof(ExaminedLetters) + 2 * sizeof(ExaminedLetter));
        AListEm em = account();
        for (int n = 0; n < 3; ++n) {
            if (n == 2)
                QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("late"), now.addSecs(-7200))));
            CheckStats stats;
            ImapAbort abort;
            const CheckResult r = AccountCheck::run(em, false, o, abort, &stats);
            const CheckResult legacy = LegacyCheck(em, false, o);
            QVERIFY2(r.Completed && legacy.Completed, qPrintable(r.Error + legacy.Error));
            QCOMPARE(r.KolEm, legacy.KolEm);
            QCOMPARE(r.ProvEm, legacy.ProvEm);
            QCOMPARE(stats.headersFetched, n == 0 ? 5 : n == 1 ? 3 : 4);
            QCOMPARE(r.Examined->letters.size(), size_t(2));
            QCOMPARE(r.Examined->letters[1].uid, r.Examined->highestUid);
            QCOMPARE(r.Examined->letters[0].uid, r.Examined->highestUid - 1);
            if (n < 2)
                QVERIFY(sameLetters(r.Letters, legacy.Letters));
            else // a late arrival is taken by its UID; the original check never takes it
                QCOMPARE(r.Letters.size(), 1);
            em.KolEm = r.KolEm;
            em.ProvEm = r.ProvEm;
            em.Examined = r.Examined;
        }
    }

    // The second check to the same host name and port takes up the TLS session of the first; a
    // session is never offered to another name of the same server, which gets a full handshake.
    void tlsSessionResumed() {
        QVERIFY(m_server->clear(kUser));
        TlsSessionCache::shared().clear();
        auto run = [&](const QString& host) {
            AListEm em = account();
            em.HostIMAP = host;
            CheckStats stats;
            ImapAbort abort;
            const CheckResult r = AccountCheck::run(em, false, quick(), abort, &stats);
            if (!r.Completed)
                qWarning("%s", qPrintable(r.Error));
            return r.Completed ? int(stats.tlsResumed) : -1;
        };
        QCOMPARE(run(QStringLiteral("localhost")), 0);
        QCOMPARE(run(QStringLiteral("localhost")), 1);
        QCOMPARE(run(QStringLiteral("127.0.0.1")), 0);
        QCOMPARE(run(QStringLiteral("127.0.0.1")), 1);
        QCOMPARE(run(QStringLiteral("localhost")), 1);
    }

    // Same date twice, a future date, no date: counted always, taken as the rising mark allows.
    void markRules() {
        QVERIFY(m_server->clear(kUser));
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        FakeClock clock(now);
        QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("A"), now.addSecs(-7200))));
        QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("B same date"), now.addSecs(-7200))));
        QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("F future"), now.addDays(200))));
        QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("N no date"), QDateTime())));

        const CheckResult r = check(account(), false, quick(&clock));
        QVERIFY2(r.Completed, qPrintable(r.Error));
        QCOMPARE(r.KolEm, 4);
        QCOMPARE(r.Letters.size(), 2);
        QCOMPARE(r.Letters[0].Subject, QStringLiteral("A"));
        QCOMPARE(r.Letters[1].Subject, QStringLiteral("F future"));
        QCOMPARE(r.ProvEm, DateTimeToDays(now)); // raised only to now

        // The next letter that arrives is still taken; the ones reported before are not.
        QVERIFY(m_server->clear(kUser));
        QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("A"), now.addSecs(-7200))));
        QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("E next"), now.addSecs(1800))));
        clock.set(now.addSecs(3600));
        AListEm em = account();
        em.ProvEm = r.ProvEm;
        const CheckResult next = check(em, false, quick(&clock));
        QCOMPARE(next.KolEm, 2);
        QCOMPARE(next.Letters.size(), 1);
        QCOMPARE(next.Letters[0].Subject, QStringLiteral("E next"));
        QCOMPARE(next.ProvEm, DateTimeToDays(now.addSecs(1800)));

        // No unseen letters: count 0, nothing taken, the mark stays.
        QVERIFY(m_server->clear(kUser));
        QVERIFY(m_server->deliver(kUser, simpleLetter(QStringLiteral("read"), now), QStringLiteral("\\Seen")));
        const CheckResult none = check(em, true, quick(&clock));
        QVERIFY(none.Completed);
        QCOMPARE(none.KolEm, 0);
        QVERIFY(none.Letters.isEmpty());
        QCOMPARE(none.ProvEm, em.ProvEm);
    }

    // The link breaks at several points of the exchange: the check fails, hands over no more than
    // a complete check would, and the mailbox is unchanged.
    void brokenLink_data() {
        QTest::addColumn<double>("fraction");
        QTest::addRow("during login") << 0.02;
        QTest::addRow("while the headers arrive") << 0.2;
        QTest::addRow("while the texts arrive") << 0.6;
        QTest::addRow("just before the end") << 0.97;
    }
    void brokenLink() {
        QFETCH(double, fraction);
        fillMixedMailbox();
        const auto before = m_server->flags(kUser);
        qint64 total = 0;
        CheckResult full;
        {
            LoopbackProxy proxy(m_server->port());
            full = check(account(proxy.port()), true, quick());
            QVERIFY(full.Completed);
            total = proxy.bytesToClient();
        }
        LoopbackProxy cut(m_server->port(), 0, qint64(total * fraction));
        const CheckResult r = check(account(cut.port()), true, quick());
        QVERIFY(!r.Completed);
        QVERIFY(!r.Error.isEmpty());
        QVERIFY(r.KolEm <= full.KolEm);
        QVERIFY(r.Letters.size() <= full.Letters.size());
        QVERIFY(sameLetters(r.Letters, full.Letters.mid(0, r.Letters.size())));
        QVERIFY(r.ProvEm <= full.ProvEm);
        if (!r.Letters.isEmpty())
            QCOMPARE(r.ProvEm, r.Letters.back().DT);
        else
            QCOMPARE(r.ProvEm, 0.0);
        QCOMPARE(m_server->flags(kUser), before);
    }

    // User names and passwords go as IMAP strings: quoted with escapes, or as literals.
    void loginStrings_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("quote, backslash and blank in the password") << "quote" << kQuotePassword << true;
        QTest::addRow("Cyrillic password as a literal") << "cyr" << kCyrPassword << true;
        QTest::addRow("wrong password") << "user"
                                        << "wrong" << false;
        QTest::addRow("a command hidden in the password")
            << "user"
            << "x\" )\r\nL9 LOGIN user@example.test secret\r\nL10 NOOP" << false;
        QTest::addRow("a closing quote to escape the string") << "user"
                                                              << "secret\" \"" << false;
    }
    void loginStrings() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const CheckResult r = check(account(0, login, password), false, quick());
        QCOMPARE(r.Completed, accepted);
        if (!accepted) {
            QCOMPARE(r.KolEm, 0);
            QVERIFY2(r.Error.startsWith(QStringLiteral("login refused")), qPrintable(r.Error));
        }
    }

    void runnerHandsOverOnTheMainThread() {
        QVERIFY(m_server->clear(kUser));
        QVERIFY(m_server->deliver(kUser, readLetter(QStringLiteral("Plain.eml"))));
        ImapCheckRunner runner; // the real start delay
        CheckResult got;
        bool done = false;
        QThread* doneOn = nullptr;
        QElapsedTimer t;
        t.start();
        runner.start(account(), true, [&](const CheckResult& r) {
            got = r;
            done = true;
            doneOn = QThread::currentThread();
        });
        QVERIFY(runner.running());
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(t.elapsed() >= 300);
        QCOMPARE(doneOn, QThread::currentThread());
        QVERIFY(!runner.running());
        QVERIFY2(got.Completed, qPrintable(got.Error));
        QCOMPARE(got.EmId, quint64(42));
        QCOMPARE(got.Letters.size(), 1);
        QCOMPARE(got.Letters[0].Body, QStringLiteral("Hello, this is a plain letter.  Bye"));
    }

    // The program's path: the runner's results handed over into the account, and the next check
    // started from the record. The memory travels with it: a letter dated in the future is reported
    // at the first check only, and the account's record holds what was examined.
    void runnerChecksWithinARun() {
        QVERIFY(m_server->clear(kUser));
        QVERIFY(m_server->deliver(
            kUser, simpleLetter(QStringLiteral("from the future"), QDateTime::currentDateTime().addDays(200))));
        AppState state;
        state.ListEm.push_back(state.newAccount());
        const quint64 id = state.ListEm[0]->Id;
        *state.ListEm[0] = account();
        state.ListEm[0]->Id = id;
        CheckOptions o = quick();
        ImapCheckRunner runner(o);
        QList<int> reported;
        for (int i = 0; i < 2; ++i) {
            bool done = false;
            runner.start(*state.findAccount(id), false, [&](const CheckResult& r) {
                QVERIFY2(r.Completed, qPrintable(r.Error));
                reported.append(int(r.Letters.size()));
                applyCheckResult(state, r);
                done = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        }
        QCOMPARE(reported, (QList<int>{1, 0}));
        QCOMPARE(state.ListEm[0]->KolEm, 1);
        QVERIFY(state.ListEm[0]->Examined);
        QCOMPARE(state.ListEm[0]->Examined->uidValidity, m_server->uidValidity(kUser));
        QCOMPARE(state.ListEm[0]->Examined->letters.size(), size_t(1));
    }

    // A server that accepts and never answers: stop() ends the check at once, and on its own the
    // check ends when the read time-out runs out.
    void silentServer() {
        SilentListener silent;
        ImapCheckRunner runner;
        int calls = 0;
        CheckResult got;
        runner.start(account(silent.port), false, [&](const CheckResult& r) {
            ++calls;
            got = r;
        });
        QTest::qWait(700);
        QElapsedTimer t;
        t.start();
        runner.stop();
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(calls, 1); // delivered before stop() returned
        QVERIFY(!got.Completed);
        QCOMPARE(got.KolEm, 0);
        QCOMPARE(got.Failure, CheckFailureKind::Stopped); // not the account's fault: the scheduler judges
        QTest::qWait(50);
        QCOMPARE(calls, 1); // and only once

        CheckOptions o = quick();
        o.timeouts.readMs = 500;
        t.restart();
        const CheckResult r = check(account(silent.port), false, o);
        QVERIFY(t.elapsed() < 3000);
        QVERIFY2(r.Error.contains(QStringLiteral("did not answer")), qPrintable(r.Error));
    }

    // Each failure says which of the kinds the user is told apart it is, against real peers.
    void failureKinds_data() {
        QTest::addColumn<int>("peer");
        QTest::addColumn<CheckFailureKind>("kind");
        QTest::addColumn<QString>("error");
        QTest::addRow("wrong password") << int(WrongPassword) << CheckFailureKind::Authentication << "login refused";
        QTest::addRow("nothing listens on the port")
            << int(ClosedPort) << CheckFailureKind::Unreachable << "cannot connect";
        QTest::addRow("a server that never answers")
            << int(Silent) << CheckFailureKind::Unreachable << "did not answer";
        QTest::addRow("another host's certificate")
            << int(OtherHostsCertificate) << CheckFailureKind::Certificate << "hostname mismatch";
        QTest::addRow("a self-signed certificate")
            << int(SelfSigned) << CheckFailureKind::Certificate << "certificate of localhost was refused";
        QTest::addRow("refused with BYE") << int(Bye) << CheckFailureKind::Other << "refused the connection";
        QTest::addRow("login NO [UNAVAILABLE]") << int(LoginUnavailable) << CheckFailureKind::Other << "login refused";
    }
    void failureKinds() {
        QFETCH(int, peer);
        QFETCH(CheckFailureKind, kind);
        QFETCH(QString, error);
        const QString certs = m_server->certsDir() + QLatin1Char('/');
        auto serve = [&](const char* cert, const QByteArray& text) {
            return std::make_unique<TrickleServer>(certs + QLatin1String(cert) + QStringLiteral(".pem"),
                                                   certs + QLatin1String(cert) + QStringLiteral(".key"), text, 100,
                                                   3000);
        };
        std::unique_ptr<TrickleServer> server;
        SilentListener silent;
        AListEm em = account();
        CheckOptions o = quick();
        switch (Peer(peer)) {
        case WrongPassword:
            em.Parol = QStringLiteral("wrong");
            break;
        case ClosedPort:
            em.PortIMAP = silent.port;
            silent.close();
            break;
        case Silent:
            em.PortIMAP = silent.port;
            o.timeouts.readMs = 500;
            break;
        case OtherHostsCertificate:
            server = serve("other", "* OK hi\r\n");
            break;
        case SelfSigned:
            server = serve("self", "* OK hi\r\n");
            break;
        case Bye:
            server = serve("server", "* BYE too many connections\r\n");
            break;
        case LoginUnavailable:
            server = serve("server", "* OK [CAPABILITY IMAP4rev1] hi\r\nL1 NO [UNAVAILABLE] try later\r\n");
            break;
        }
        if (server)
            em.PortIMAP = server->port();
        const CheckResult r = check(em, false, o);
        QVERIFY(!r.Completed);
        QVERIFY2(r.Error.contains(error), qPrintable(r.Error));
        QCOMPARE(r.Failure, kind);
    }

    // A server that sends a byte every 100 ms never lets a read time out; the check's deadline ends
    // it all the same, with a failed check that says why. (The server gives up after 8 s, so a check
    // without a deadline fails late and for another reason.)
    void tricklingServerMeetsTheDeadline_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("greeting never ends") << QByteArray("* OK ");
        QTest::addRow("search result never ends")
            << QByteArray("* OK [CAPABILITY IMAP4rev1] hi\r\nL1 OK in\r\nL2 OK [READ-ONLY] examined\r\n* SEARCH 1");
    }
    void tricklingServerMeetsTheDeadline() {
        QFETCH(QByteArray, text);
        const QString certs = m_server->certsDir() + QLatin1Char('/');
        TrickleServer slow(certs + QStringLiteral("server.pem"), certs + QStringLiteral("server.key"), text, 100, 8000);
        CheckOptions o = quick();
        o.timeouts.readMs = 1000;
        o.timeouts.checkMs = 2500;
        QElapsedTimer t;
        t.start();
        const CheckResult r = check(account(slow.port()), false, o);
        const qint64 ms = t.elapsed();
        QVERIFY(!r.Completed);
        QCOMPARE(r.KolEm, 0);
        QVERIFY2(r.Error.contains(QStringLiteral("took longer than 2.5 s")), qPrintable(r.Error));
        QVERIFY2(ms >= 2400 && ms < 6500, qPrintable(QString::number(ms)));
    }
};

QTEST_MAIN(TestImapCheck)
#include "tst_imapcheck.moc"
