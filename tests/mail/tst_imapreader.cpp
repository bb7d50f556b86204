// The response reader: responses and their tokens from transcripts, the same result however the
// bytes are split, literals taken by count, and the limits that stop a broken or hostile server.
#include "ImapReader.h"

#include <QtTest>

namespace {

// A compact picture of a token tree to compare against: atoms bare, strings in quotes, NIL, lists.
QString show(const ImapToken& t) {
    // There is no default case, so a compiler can warn when a new kind is added; the return after
    // the switch covers a value outside the enum.
    switch (t.kind) {
    case ImapToken::Atom:
        return QString::fromLatin1(t.text);
    case ImapToken::String:
        // Quotes and backslashes inside the value are printed as they are, and a quoted string
        // looks the same as a literal with equal bytes.
        return QLatin1Char('"') + QString::fromLatin1(t.text) + QLatin1Char('"');
    case ImapToken::Nil:
        return QStringLiteral("NIL");
    case ImapToken::List: {
        QStringList parts;
        // Recursion follows the nesting of the lists; an empty list comes out as "()".
        for (const ImapToken& i : t.items)
            parts << show(i);
        return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    }
    return {};
}

// A status response prints its code in brackets even when it is empty, so "L1 ok done" becomes "L1
// OK [] done". Other responses print the tag and then their tokens, and a continuation prints its
// text.
QString show(const ImapResponse& r) {
    QString s = QString::fromLatin1(r.tag);
    if (!r.status.isEmpty())
        s += QLatin1Char(' ') + QString::fromLatin1(r.status) + QStringLiteral(" [") + QString::fromLatin1(r.code) +
             QStringLiteral("] ") + QString::fromLatin1(r.text);
    else if (r.tag == "+")
        s += QLatin1Char(' ') + QString::fromLatin1(r.text);
    for (const ImapToken& t : r.tokens)
        s += QLatin1Char(' ') + show(t);
    return s;
}

// All responses of a transcript fed in the given pieces, then "ERROR: ..." if the reader failed.
QStringList readAll(const QList<QByteArray>& pieces, ImapLimits limits = {}) {
    // A new reader for each call keeps one transcript's leftover bytes or failure out of the next.
    ImapReader reader(limits);
    QStringList out;
    // One object serves all responses, so next has to clear what the previous one left; otherwise
    // the tokens of a FETCH would show up behind a following status line.
    ImapResponse r;
    for (const QByteArray& p : pieces) {
        reader.feed(p);
        // A piece may complete several responses or none, so next is asked until it stops
        // answering Ready.
        for (;;) {
            const auto st = reader.next(r);
            if (st == ImapReader::Status::Ready) {
                out << show(r);
                continue;
            }
            // The pieces that remain are not fed after a failure, which makes the error the last
            // entry of the list.
            if (st == ImapReader::Status::Error)
                return out << QStringLiteral("ERROR: ") + reader.error();
            // Any other status means the bytes so far do not complete a response; the next piece
            // has to come first.
            break;
        }
    }
    return out;
}

// LORVU_TEST_DATA must be defined by the build as a quoted string, since it is joined to the "/"
// literal. A file that cannot be opened ends the run, so it is not mistaken for an empty
// transcript.
QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(LORVU_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

} // namespace

class TestImapReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void responses_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("greeting with a response code")
            << QByteArray("* OK [CAPABILITY IMAP4rev1 LOGIN] Dovecot ready.\r\n")
            << QStringList{"* OK [CAPABILITY IMAP4rev1 LOGIN] Dovecot ready."};
        // The status word is brought to upper case, a line may end in LF without CR, and a missing
        // response code reads as empty.
        QTest::addRow("tagged status in lower case, bare LF")
            << QByteArray("L1 ok done\n") << QStringList{"L1 OK [] done"};
        QTest::addRow("continuation") << QByteArray("+ go ahead\r\n") << QStringList{"+ go ahead"};
        QTest::addRow("search result") << QByteArray("* SEARCH 3 5 9\r\n") << QStringList{"* SEARCH 3 5 9"};
        // The section with its blank and parentheses stays part of one atom. The literal is 7
        // bytes of "From: a" and two CR LF, 11 in all, and the list goes on after it.
        QTest::addRow("fetch with a section, a literal and NIL")
            << QByteArray("* 2 FETCH (UID 7 BODY[HEADER.FIELDS (DATE FROM)] {11}\r\nFrom: a\r\n\r\n X NIL)\r\n")
            << QStringList{"* 2 FETCH (UID 7 BODY[HEADER.FIELDS (DATE FROM)] \"From: a\r\n\r\n\" X NIL)"};
        // The reader removes the escaping backslashes, so the token holds a "b" \c and show prints
        // just that.
        QTest::addRow("quoted string with escapes")
            << QByteArray("* 1 FETCH (X \"a \\\"b\\\" \\\\c\")\r\n") << QStringList{"* 1 FETCH (X \"a \"b\" \\c\")"};
        // {0} gives an empty string and not NIL, and {3+} is counted like {3}.
        QTest::addRow("empty literal and non-synchronising count")
            << QByteArray("* 1 FETCH (A {0}\r\n B {3+}\r\nabc)\r\n") << QStringList{"* 1 FETCH (A \"\" B \"abc\")"};
        // The 19 bytes are "L1 OK {5}" and CR LF (11), ")" and CR LF (14), then ("x and CR LF
        // (19). The parenthesis after them closes the list, and the status line that follows is a
        // response of its own.
        QTest::addRow("literal that holds CR LF, braces and a tag")
            << QByteArray("* 1 FETCH (BODY[] {19}\r\nL1 OK {5}\r\n)\r\n(\"x\r\n)\r\nL1 OK fine\r\n")
            << QStringList{"* 1 FETCH (BODY[] \"L1 OK {5}\r\n)\r\n(\"x\r\n\")", "L1 OK [] fine"};
        // No blank stands between the inner list and "mixed" in the input; the closing parenthesis
        // already ends the value.
        QTest::addRow("bodystructure nesting")
            << QByteArray("* 1 FETCH (BODYSTRUCTURE ((\"text\" \"plain\" NIL NIL NIL \"7bit\" 3 1)\"mixed\"))\r\n")
            << QStringList{"* 1 FETCH (BODYSTRUCTURE ((\"text\" \"plain\" NIL NIL NIL \"7bit\" 3 1) \"mixed\"))"};
        // Behind a status word the rest of the line is kept as text and not split into tokens, so
        // the open parenthesis and quote do no harm.
        QTest::addRow("status text may hold anything")
            << QByteArray("* NO [ALERT] (unbalanced \"quote\r\n") << QStringList{"* NO [ALERT] (unbalanced \"quote"};
        QTest::addRow("fails: list not closed")
            << QByteArray("* 1 FETCH (UID 1\r\n") << QStringList{"ERROR: a parenthesised list is not closed"};
        QTest::addRow("fails: closing parenthesis alone")
            << QByteArray("* 1 FETCH UID 1)\r\n") << QStringList{"ERROR: a closing parenthesis without an opening one"};
        // The closing parenthesis belongs to the unfinished string here, so the complaint is about
        // the quote and not about the list.
        QTest::addRow("fails: quoted string not closed")
            << QByteArray("* 1 FETCH (X \"abc)\r\n") << QStringList{"ERROR: a quoted string is not closed"};
        QTest::addRow("fails: tagged data")
            << QByteArray("L1 FETCH (X)\r\n") << QStringList{"ERROR: a tagged response that is not a status: L1"};
        QTest::addRow("fails: empty line") << QByteArray("\r\n") << QStringList{"ERROR: a response without a tag"};
        // The open bracket takes in the blank and the parenthesis, as a valid section would, and
        // the line ends before it is closed.
        QTest::addRow("fails: section not closed")
            << QByteArray("* 1 FETCH (BODY[1 X)\r\n") << QStringList{"ERROR: a bracketed section is not closed"};
    }
    void responses() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QCOMPARE(readAll({input}), expected);
    }

    // Every way of cutting a transcript in two, and byte by byte, reads the same as all at once.
    void splitAtEveryByte_data() {
        QTest::addColumn<QString>("file");
        QTest::addRow("a whole check") << "CheckTranscript.imap";
        QTest::addRow("literal cut short") << "TruncatedLiteral.imap";
    }
    void splitAtEveryByte() {
        QFETCH(QString, file);
        const QByteArray t = fixture(file);
        const QStringList whole = readAll({t});
        // Without this a reader that returns nothing at all would pass, since empty results are
        // equal too.
        QVERIFY(whole.size() >= 2);
        // The cut runs from 1 to size - 1, so neither piece is empty. The transcript is read again
        // for each cut, so the time grows with the square of its length.
        for (qsizetype i = 1; i < t.size(); ++i)
            QCOMPARE(readAll({t.left(i), t.mid(i)}), whole);
        QList<QByteArray> bytes;
        for (char c : t)
            bytes << QByteArray(1, c);
        QCOMPARE(readAll(bytes), whole);
    }

    void truncatedLiteralIsNotAResponse() {
        // The transcript ends inside a literal: the responses before it come out, the last never does.
        const QStringList got = readAll({fixture(QStringLiteral("TruncatedLiteral.imap"))});
        QCOMPARE(got.size(), 2);
        // Running out of bytes is no failure: the reader goes on waiting, and readAll simply ends
        // with the two whole responses.
        QVERIFY(!got.last().startsWith(QStringLiteral("ERROR")));
    }

    void limits_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("error");
        // No line end ever comes, so the reader must fail on the bytes it holds instead of storing
        // more while it waits.
        QTest::addRow("line too long, no end yet") << QByteArray(300, 'a') << "longer than 256 bytes";
        QTest::addRow("line too long, ended") << QByteArray(300, 'a') + "\r\n"
                                              << "longer than 256 bytes";
        // One byte over the limit of 1024. Nothing follows the announcement, so the count alone
        // must be enough to refuse it.
        QTest::addRow("literal announced too big")
            << QByteArray("* 1 FETCH (BODY[] {1025}\r\n") << "literal of 1025 bytes";
        // The count does not fit in 32 bits, yet the message must show it unchanged.
        QTest::addRow("huge literal count")
            << QByteArray("* 1 FETCH (BODY[] {99999999999999999}\r\n") << "literal of 99999999999999999 bytes";
        // Five literals of one byte against a limit of four; the size limits are far away.
        QTest::addRow("too many literals")
            << QByteArray("* 1 FETCH (A {1}\r\nx B {1}\r\nx C {1}\r\nx D {1}\r\nx E {1}\r\nx)\r\n")
            << "more than 4 literals";
        // Each literal within its own limit, all of them together over the response's.
        const QByteArray kb(1000, 'x');
        QTest::addRow("literals together too big")
            << QByteArray("* 1 FETCH (A {1000}\r\n" + kb + " B {1000}\r\n" + kb + " C {1000}\r\n" + kb + ")\r\n")
            << "more than 2500 bytes in one response";
        // The two long literals and the short one are 2001 bytes, which would pass. The three runs
        // of 200 letters bring it to 2601, so the text of the lines must count as well.
        QTest::addRow("lines and literal together too big")
            << QByteArray("* 1 FETCH (A " + QByteArray(200, 'a') + " {1}\r\nx" + QByteArray(200, 'b') + " {1000}\r\n" +
                          kb + QByteArray(200, 'c') + " {1000}\r\n" + kb + ")\r\n")
            << "more than 2500 bytes in one response";
        // Nine levels are one over the depth limit, while nine lists are still under the list
        // limit of 16.
        QTest::addRow("nesting too deep")
            << QByteArray("* 1 FETCH " + QByteArray(9, '(') + QByteArray(9, ')') + "\r\n") << "deeper than 8";
        // What the tokens would cost, not the bytes, is over the limit: 2 bytes of "()" are a list.
        QTest::addRow("too many lists, side by side")
            << QByteArray("* 1 FETCH " + QByteArray("()").repeated(17) + "\r\n") << "more than 16 parenthesised lists";
        // No stretch between the literals holds more than 16 lists; the count must carry on across
        // them to reach the limit.
        QTest::addRow("too many lists, spread over literals")
            << QByteArray("* 1 FETCH ((((() {0}\r\n ()()(((( {0}\r\n))))()(()()()()())))))\r\n")
            << "more than 16 parenthesised lists";
        // Neither depth reaches 64 by itself: the outer list holds A, 30 atoms and the inner list,
        // which holds 32 values. With 1, FETCH and the outer list the total is 67.
        QTest::addRow("too many values at every depth")
            << QByteArray("* 1 FETCH (A " + QByteArray("a ").repeated(30) + "(" +
                          QByteArray("NIL \"s\" ").repeated(16) + "))\r\n")
            << "more than 64 values";
    }
    void limits() {
        QFETCH(QByteArray, input);
        QFETCH(QString, error);
        // The rows of limits_data are sized to these numbers, so a change here needs a change
        // there.
        ImapLimits small;
        small.maxLine = 256;
        small.maxLiteral = 1024;
        small.maxLiterals = 4;
        small.maxResponse = 2500;
        small.maxDepth = 8;
        small.maxTokens = 64;
        small.maxLists = 16;
        const QStringList got = readAll({input}, small);
        // Must come before the next check, which calls last() on the list.
        QVERIFY(!got.isEmpty());
        QVERIFY2(got.last().startsWith(QStringLiteral("ERROR")) && got.last().contains(error), qPrintable(got.last()));
        // A broken stream stays broken.
        ImapReader r(small);
        // readAll hides its reader, so a second one is brought to the same failure by hand.
        r.feed(input);
        ImapResponse resp;
        while (r.next(resp) == ImapReader::Status::Ready) {
        }
        // The line is valid by itself, but after a failure the reader cannot know where a response
        // begins, so it must go on reporting the error.
        r.feed("* OK fine\r\n");
        QCOMPARE(r.next(resp), ImapReader::Status::Error);
    }

    // The response limit holds for each response on its own: many responses just under it all pass.
    void responseLimitIsPerResponse() {
        ImapLimits small;
        small.maxResponse = 2500;
        // One such response is a little over 2000 bytes, so a count that is not started anew would
        // pass 2500 within the second.
        const QByteArray one = "* 1 FETCH (A {2000}\r\n" + QByteArray(2000, 'x') + ")\r\n";
        const QStringList got = readAll({one + one + one + "* OK done\r\n"}, small);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got.last(), QStringLiteral("* OK [] done"));
    }

    // The token limits hold exactly: a response at them is read whole, one more value is refused.
    void tokenLimitsAreExact_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("read");
        const QByteArray lists = "* 1 FETCH (" + QByteArray("()").repeated(7) + ")\r\n"; // 8 lists, 10 values
        QTest::addRow("8 lists") << lists << true;
        // The outer list, six empty ones and a nested pair make 9 lists. With 1 and FETCH that is
        // 11 values, under the limit of 12, so the list limit alone refuses it.
        QTest::addRow("9 lists") << QByteArray("* 1 FETCH (" + QByteArray("()").repeated(6) + "(()))\r\n") << false;
        // SEARCH counts as a value too: with its 11 numbers that makes 12, just at the limit. The
        // star is the tag and does not count.
        QTest::addRow("12 values") << QByteArray("* SEARCH 1 2 3 4 5 6 7 8 9 10 11\r\n") << true;
        // SEARCH, ten numbers, the literal "11" and the 12 after it: a literal counts as one value
        // like an atom.
        QTest::addRow("13 values with a literal")
            << QByteArray("* SEARCH 1 2 3 4 5 6 7 8 9 10 {2}\r\n11 12\r\n") << false;
    }
    void tokenLimitsAreExact() {
        QFETCH(QByteArray, input);
        QFETCH(bool, read);
        ImapLimits limits;
        limits.maxTokens = 12;
        limits.maxLists = 8;
        const QStringList got = readAll({input}, limits);
        // Both outcomes give one entry, either the response or the error.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].startsWith(QStringLiteral("ERROR")), !read);
        if (read) // the response read under the limits is the one read without them
            QCOMPARE(got, readAll({input}));
    }

    // Values go out as strings the server cannot misread.
    void quoting_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("literal");
        QTest::addColumn<QByteArray>("quoted");
        QTest::addRow("plain") << QByteArray("secret") << false << QByteArray("\"secret\"");
        QTest::addRow("empty") << QByteArray() << false << QByteArray("\"\"");
        QTest::addRow("quote and backslash") << QByteArray("a\"b\\c") << false << QByteArray("\"a\\\"b\\\\c\"");
        QTest::addRow("blank and parentheses") << QByteArray("a (b) c") << false << QByteArray("\"a (b) c\"");
        // A quoted string cannot hold a line end; the literal announces its length, so the CR LF
        // inside stays data.
        QTest::addRow("CR LF needs a literal") << QByteArray("a\r\nL2 LOGOUT") << true << QByteArray();
        QTest::addRow("8-bit needs a literal") << QString::fromUtf8("пароль").toUtf8() << true << QByteArray();
        QTest::addRow("control character needs a literal") << QByteArray("a\tb") << true << QByteArray();
    }
    void quoting() {
        QFETCH(QByteArray, value);
        QFETCH(bool, literal);
        QFETCH(QByteArray, quoted);
        QCOMPARE(ImapNeedsLiteral(value), literal);
        // The rows that need a literal leave the quoted column empty, and ImapQuoted is not called
        // for them.
        if (!literal) {
            QCOMPARE(ImapQuoted(value), quoted);
            // Read back through the reader, the quoted form gives the value again.
            const QStringList got = readAll({"* 1 FETCH (X " + ImapQuoted(value) + ")\r\n"});
            // The expected text has no escapes because the reader removes them and show adds none:
            // a"b\c appears between plain quotes.
            QCOMPARE(got, QStringList{"* 1 FETCH (X \"" + QString::fromLatin1(value) + "\")"});
        }
    }
};

// Needs no GUI; the moc include has to stay after the class it describes.
QTEST_GUILESS_MAIN(TestImapReader)
#include "tst_imapreader.moc"
