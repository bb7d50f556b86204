// The commands of a check as text: UID sets both ways, the searches, the three FETCH item lists and
// the LOGIN arguments.
#include "ImapCommands.h"

#include <QtTest>

using Uids = std::vector<quint32>;
// addColumn and QFETCH find a column's type through Qt's metatype system, so the vector alias is
// declared at file scope ahead of the table functions.
Q_DECLARE_METATYPE(Uids)

class TestImapCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slot with the _data suffix first, then runs uidSets once for each row it
    // added.
    void uidSets_data() {
        QTest::addColumn<Uids>("uids");
        QTest::addColumn<QByteArray>("set");
        QTest::addRow("one") << Uids{7} << QByteArray("7");
        // 3, 4, 5 close up to 3:5, 9 has no neighbour and stays single, 11 and 12 become 11:12.
        QTest::addRow("runs and single ones") << Uids{3, 4, 5, 9, 11, 12} << QByteArray("3:5,9,11:12");
        // The input order and the second 3 must not show: sorted and without repeats it is 3, 4,
        // 11, 12.
        QTest::addRow("unsorted, repeated") << Uids{12, 3, 11, 3, 4} << QByteArray("3:4,11:12");
        // 4294967295 is the top of quint32, so a run test that adds one to it would wrap to 0.
        QTest::addRow("the largest UID") << Uids{4294967295u, 4294967294u} << QByteArray("4294967294:4294967295");
        QTest::addRow("none") << Uids{} << QByteArray();
    }
    void uidSets() {
        QFETCH(Uids, uids);
        QFETCH(QByteArray, set);
        QCOMPARE(uidSet(uids), set);
    }

    // What a server may send back as a set of UIDs, and what must be refused.
    void parsedUidSets_data() {
        QTest::addColumn<QByteArray>("set");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Uids>("uids");
        QTest::addRow("ranges and single ones") << QByteArray("1:5,9") << true << Uids{1, 2, 3, 4, 5, 9};
        // Order is kept as written, unlike in uidSet: 7:5 counts down to 7, 6, 5 and the 2
        // follows.
        QTest::addRow("a range written downwards") << QByteArray("7:5,2") << true << Uids{7, 6, 5, 2};
        QTest::addRow("one") << QByteArray("42") << true << Uids{42};
        QTest::addRow("the largest UID") << QByteArray("4294967294:4294967295") << true
                                         << Uids{4294967294u, 4294967295u};
        // Eight UIDs from 1:8 and two from 20:21 make ten, the cap that parsedUidSets passes.
        QTest::addRow("exactly the cap") << QByteArray("1:8,20:21") << true << Uids{1, 2, 3, 4, 5, 6, 7, 8, 20, 21};
        QTest::addRow("one over the cap") << QByteArray("1:8,20:22") << false << Uids{};
        // Refused from the size of the range; expanding it first would take about 16 GB of 32-bit
        // values.
        QTest::addRow("four billion in a few bytes") << QByteArray("1:4294967295") << false << Uids{};
        QTest::addRow("star") << QByteArray("1:*") << false << Uids{};
        QTest::addRow("zero") << QByteArray("0:3") << false << Uids{};
        // This is 2^32, which would turn into 0 if it were cut down to 32 bits.
        QTest::addRow("beyond 32 bits") << QByteArray("4294967296") << false << Uids{};
        QTest::addRow("empty") << QByteArray() << false << Uids{};
        QTest::addRow("empty part") << QByteArray("1,,2") << false << Uids{};
        QTest::addRow("sign") << QByteArray("+1") << false << Uids{};
        QTest::addRow("letters") << QByteArray("1:x") << false << Uids{};
    }
    void parsedUidSets() {
        QFETCH(QByteArray, set);
        QFETCH(bool, ok);
        QFETCH(Uids, uids);
        Uids out;
        // The UIDs are compared only after a success, so what a refused set leaves in out is not
        // fixed here.
        QCOMPARE(parseUidSet(set, out, 10), ok);
        if (ok)
            QCOMPARE(out, uids);
    }

    // The flag picks the extended search, whose RETURN (ALL) asks for the matches as one set.
    // Neither text carries a tag or a line end.
    void searches() {
        QCOMPARE(unseenSearch(false), QByteArray("UID SEARCH UNSEEN"));
        QCOMPARE(unseenSearch(true), QByteArray("UID SEARCH RETURN (ALL) UNSEEN"));
    }

    void fetches_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("expected");
        // The UIDs go through the same sorting and closing up as in uidSets: 2, 1, 3 is sent as
        // 1:3.
        QTest::addRow("headers") << headerFetch({2, 1, 3})
                                 << QByteArray("UID FETCH 1:3 (UID BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT "
                                               "CONTENT-TYPE)])");
        QTest::addRow("structures") << structureFetch({5, 9}) << QByteArray("UID FETCH 5,9 (UID BODYSTRUCTURE)");
        // The size limit becomes the partial range <0.4096>, at most 4096 bytes from the start;
        // the MIME header is asked for uncut.
        QTest::addRow("one text section")
            << textFetch({8}, {"1"}, 4096) << QByteArray("UID FETCH 8 (UID BODY.PEEK[1.MIME] BODY.PEEK[1]<0.4096>)");
        QTest::addRow("nested sections")
            << textFetch({8, 10}, {"1.1", "1.2"}, 100)
            << QByteArray("UID FETCH 8,10 (UID BODY.PEEK[1.1.MIME] BODY.PEEK[1.1]<0.100> BODY.PEEK[1.2.MIME] "
                          "BODY.PEEK[1.2]<0.100>)");
        QTest::addRow("whole sections, no MIME headers")
            << wholeTextFetch({8, 10}, {"1.1", "1.2"})
            << QByteArray("UID FETCH 8,10 (UID BODY.PEEK[1.1] BODY.PEEK[1.2])");
    }
    void fetches() {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, expected);
        QCOMPARE(command, expected);
        // Neither BODY.PEEK[ nor BODYSTRUCTURE contains these five characters, so the allowed
        // items pass the check.
        QVERIFY(!command.contains("BODY[")); // a fetch without PEEK would set \Seen
    }

    void loginArguments_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("user");
        QTest::addRow("plain") << "ivan"
                               << "secret" << QByteArray("ivan@mail.test");
        QTest::addRow("Cyrillic, as UTF-8")
            << QStringLiteral("иван") << QStringLiteral("пароль") << QStringLiteral("иван@mail.test").toUtf8();
        // As raw text the CR LF would end the LOGIN line and the rest would be read as a command
        // of its own; the whole value has to stay one argument.
        QTest::addRow("a command hidden in the password") << "ivan"
                                                          << "x\" )\r\nL9 NOOP" << QByteArray("ivan@mail.test");
    }
    void loginArguments() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QByteArray, user);
        const std::vector<ImapArg> args = loginCommand(login, QStringLiteral("mail.test"), password);
        // The values go as strings, which the session quotes or sends as literals, never as raw text.
        QCOMPARE(args.size(), size_t(3));
        // A failed size check above leaves the function, so these three indexes are in range.
        QVERIFY(args[0] == ImapArg::raw("LOGIN"));
        QVERIFY(args[1] == ImapArg::string(user));
        QVERIFY(args[2] == ImapArg::string(password.toUtf8()));
    }
};

// The tests need no GUI, so a QCoreApplication is enough. The moc output is included below because
// the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestImapCommands)
#include "tst_imapcommands.moc"
