// A check against a hostile server that never stops sending: one response of endless literals,
// endless responses, endless SEARCH lines, responses of empty lists. Each is ended by its limit with
// a failed check that says why, long before the server would give up on its own.
#include "AccountCheck.h"

#include <QtTest>

#include <functional>
#include <utility>

using Pour = std::function<QByteArray(qint64 piece)>;
Q_DECLARE_METATYPE(Pour)

namespace {

// Gives up (the read throws) after this much, so that a check with nothing to stop it still ends.
constexpr qint64 kGiveUp = qint64(48) << 20;

// An IMAP server in the process: LOGIN, EXAMINE and LOGOUT get OK, a search finds UID 1; the command
// that starts with `pourOn` gets `pour(0)`, `pour(1)`, ... for as long as the client reads.
class HostileServer : public ImapTransport {
public:
    HostileServer(QByteArray pourOn, Pour pour) : m_pourOn(std::move(pourOn)), m_pour(std::move(pour)) {}

    qint64 poured() const { return m_poured; }

    void write(const QByteArray& data) override {
        m_in += data;
        for (qsizetype nl; (nl = m_in.indexOf("\r\n")) >= 0;) {
            const QByteArray line = m_in.left(nl);
            m_in.remove(0, nl + 2);
            const QByteArray tag = line.left(line.indexOf(' '));
            const QByteArray command = line.mid(tag.size() + 1);
            if (command.startsWith(m_pourOn))
                m_pouring = true;
            else
                m_out += (command.startsWith("UID SEARCH") ? "* SEARCH 1\r\n" : "") + tag + " OK done\r\n";
        }
    }
    QByteArray read() override {
        if (!m_out.isEmpty())
            return std::exchange(m_out, QByteArray());
        if (!m_pouring)
            throw ImapError{QStringLiteral("the hostile server waits for a command")};
        if (m_poured > kGiveUp)
            throw ImapError{QStringLiteral("the hostile server gave up")};
        const QByteArray piece = m_pour(m_pieces++);
        m_poured += piece.size();
        return piece;
    }

private:
    QByteArray m_pourOn;
    Pour m_pour;
    QByteArray m_in;
    QByteArray m_out = "* OK [CAPABILITY IMAP4rev1] hostile\r\n";
    bool m_pouring = false;
    qint64 m_pieces = 0;
    qint64 m_poured = 0;
};

const QByteArray kQuarterMiB(256 * 1024, 'h');

QByteArray literal(const QByteArray& bytes) {
    return '{' + QByteArray::number(bytes.size()) + "}\r\n" + bytes;
}

} // namespace

class TestCheckBudget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostileServerIsCut_data() {
        QTest::addColumn<QByteArray>("pourOn");
        QTest::addColumn<Pour>("pour");
        QTest::addColumn<qint64>("readAtMost");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<QString>("error");

        QTest::addRow("one FETCH response of endless literals") << QByteArray("UID FETCH") << Pour([](qint64 i) {
            return (i == 0 ? QByteArray("* 1 FETCH (UID 1 BODY[HEADER.FIELDS (DATE FROM SUBJECT)] ")
                           : " X" + QByteArray::number(i) + ' ') +
                   literal(kQuarterMiB);
        }) << (qint64(2) << 20) + kQuarterMiB.size() << 0 << "more than 2097152 bytes in one response";
        QTest::addRow("endless FETCH responses, each small") << QByteArray("UID FETCH") << Pour([](qint64 i) {
            const QByteArray uid = QByteArray::number(i + 1);
            return "* " + uid + " FETCH (UID " + uid + " BODY[HEADER.FIELDS (DATE FROM SUBJECT)] " +
                   literal(kQuarterMiB) + ")\r\n";
        }) << (qint64(8) << 20) + kQuarterMiB.size() + 100 << 1
                                                             << "more than 8 MiB in one check";
        QTest::addRow("endless SEARCH lines of UIDs") << QByteArray("UID SEARCH") << Pour([](qint64 i) {
            QByteArray line = "* SEARCH";
            for (qint64 u = i * 500 + 1; u <= (i + 1) * 500; ++u)
                line += ' ' + QByteArray::number(u);
            return line + "\r\n";
        }) << qint64(100000) << 0 << "more than 10000 unseen letters";
        // 300 KB of "()" would cost some 17 MB as tokens; what one response may cost is bounded too.
        QTest::addRow("responses of empty lists")
            << QByteArray("EXAMINE") << Pour([](qint64) { return "* " + QByteArray("()").repeated(150000) + "\r\n"; })
            << qint64(300010) << 0 << "more than 100000 parenthesised lists in one response";
        QTest::addRow("endless empty SEARCH lines")
            << QByteArray("UID SEARCH") << Pour([](qint64) { return QByteArray("* SEARCH\r\n").repeated(50); })
            << qint64(2000) << 0 << "more than 100 search responses";
    }
    void hostileServerIsCut() {
        QFETCH(QByteArray, pourOn);
        QFETCH(Pour, pour);
        QFETCH(qint64, readAtMost);
        QFETCH(int, delivered);
        QFETCH(QString, error);
        HostileServer server(pourOn, pour);
        CheckOptions o;
        o.startDelayMs = 0;
        o.limits.maxLiteral = 1 << 20;
        o.limits.maxLiterals = 64;
        o.limits.maxResponse = 2 << 20;
        o.limits.maxCheckBytes = 8 << 20;
        o.limits.maxSearchResponses = 100;
        o.limits.maxSearchUids = 10000;
        AListEm em;
        em.Id = 3;
        em.Login = QStringLiteral("user");
        em.Domain = QStringLiteral("example.test");
        const CheckResult r = AccountCheck::run(
            server, [] {}, em, true, o);
        QVERIFY(!r.Completed);
        // A failed check counts the letters delivered before the failure, and takes none.
        QCOMPARE(r.KolEm, delivered);
        QVERIFY(r.Letters.isEmpty());
        QVERIFY2(r.Error.contains(error), qPrintable(r.Error));
        QVERIFY2(server.poured() <= readAtMost, qPrintable(QString::number(server.poured())));
    }
};

QTEST_GUILESS_MAIN(TestCheckBudget)
#include "tst_checkbudget.moc"
