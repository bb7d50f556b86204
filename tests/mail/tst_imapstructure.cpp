// The text sections of a letter read from its BODYSTRUCTURE: text parts that are not attachments,
// attached letters left out, one part of each multipart/alternative, and the MIME header each
// section gets from the structure.
#include "ImapStructure.h"

#include <QtTest>

namespace {

// Wrapping the text in a FETCH lets the real reader build the token tree, so the tests see the
// same shape as a server's answer gives.
ImapToken structure(const QByteArray& text) {
    ImapReader reader;
    reader.feed("* 1 FETCH (BODYSTRUCTURE " + text + ")\r\n");
    ImapResponse r;
    if (reader.next(r) != ImapReader::Status::Ready)
        qFatal("not a response: %s", text.constData());
    // The tokens are 1, FETCH and the list; in the list item 0 is the word BODYSTRUCTURE and item
    // 1 its value. It is returned by value, as the response is local.
    return r.tokens[2].items[1];
}

// The fields stand in the order the protocol fixes: type, subtype, parameters, id, description,
// encoding, size. Text parts have a line count after the size, which moves the later fields by
// one; extra holds those, with the disposition second.
QByteArray leaf(const char* type, const char* subtype, const char* extra = " NIL NIL NIL NIL") {
    return QByteArray("(\"") + type + "\" \"" + subtype + "\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" 10" +
           (QByteArray(type) == "text" ? " 1" : "") + extra + ")";
}

QByteArray multipart(const char* subtype, const QByteArrayList& parts) {
    return "(" + parts.join() + " \"" + subtype + "\" (\"boundary\" \"b\") NIL NIL NIL)";
}

} // namespace

class TestImapStructure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sections_data() {
        QTest::addColumn<QByteArray>("bodystructure");
        QTest::addColumn<QByteArrayList>("sections");
        const QByteArray plain = leaf("text", "plain");
        const QByteArray html = leaf("text", "html");
        const QByteArray image = leaf("image", "png");
        QTest::addRow("single part") << plain << QByteArrayList{"1"};
        // Skipped parts still use up a number: the image is 2, so the HTML is 3. The fourth part
        // is text but marked as an attachment.
        QTest::addRow("mixed: every text part, attachments left out")
            << multipart("mixed", {plain, image, html, leaf("text", "plain", " NIL (\"attachment\" NIL) NIL NIL")})
            << QByteArrayList{"1", "3"};
        // The subtype is in capitals here, so it has to be compared without regard to case.
        QTest::addRow("alternative: the plain text, not the HTML too")
            << multipart("ALTERNATIVE", {plain, html}) << QByteArrayList{"1"};
        QTest::addRow("alternative: the plain text even when it comes last")
            << multipart("alternative", {html, plain}) << QByteArrayList{"2"};
        // HTML wins over the enriched text before it and is found inside the related part: child 1
        // of child 2.
        QTest::addRow("alternative without plain text: the HTML with its pictures")
            << multipart("alternative", {leaf("text", "enriched"), multipart("related", {html, image})})
            << QByteArrayList{"2.1"};
        QTest::addRow("alternative of other texts: the first")
            << multipart("alternative", {image, leaf("text", "enriched"), leaf("text", "calendar")})
            << QByteArrayList{"2"};
        // A letter with no text is a valid result, an empty list and not a failure.
        QTest::addRow("alternative without text") << multipart("alternative", {image, image}) << QByteArrayList{};
        QTest::addRow("alternative inside mixed, with an inline text after it")
            << multipart("mixed", {multipart("alternative", {plain, html}), image, plain})
            << QByteArrayList{"1.1", "3"};
        QTest::addRow("alternative of a mixed plain and an HTML: the plain parts")
            << multipart("alternative", {multipart("mixed", {plain, image, plain}), html})
            << QByteArrayList{"1.1", "1.3"};
    }
    void sections() {
        QFETCH(QByteArray, bodystructure);
        QFETCH(QByteArrayList, sections);
        // Both lists start with an entry that must be gone afterwards: textSections replaces the
        // contents and does not append.
        QByteArrayList got{"stale"};
        QByteArrayList headers{"stale"};
        QVERIFY(textSections(structure(bodystructure), got, &headers));
        QCOMPARE(got, sections);
        // The headers run parallel to the sections, one for each at the same index.
        QCOMPARE(headers.size(), sections.size());
        for (const QByteArray& h : headers)
            QVERIFY2(h.startsWith("Content-Type: text/") && h.contains("; charset=utf-8\r\n"), h.constData());
    }

    void malformed() {
        QByteArrayList got;
        QVERIFY(!textSections(structure("(\"text\")"), got));
        // One bad part deep inside makes the whole structure fail, even within an alternative.
        QVERIFY(!textSections(structure(multipart("alternative", {"(\"text\" \"plain\")"})), got));
        QVERIFY(got.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestImapStructure)
#include "tst_imapstructure.moc"
