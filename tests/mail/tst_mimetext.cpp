// The excerpt of a letter: ChistHtml, the line and blank passes, the cut at 249 code units and
// the trims, and the header and part decoding that GMime does for us.
#include "MimeText.h"

#include "Clock.h"

#include <QtTest>

namespace {

// Russian text in KOI8-R or windows-1251, for the letters of other charsets than UTF-8.
QByteArray singleByte(const QString& s, bool koi8) {
    // The letters in the order of their KOI8-R codes, so a letter's index is its offset from 0xC0
    // for small and 0xE0 for capital ones: "а" has index 1 and becomes 0xC1, "А" becomes 0xE1.
    static const QString koiOrder = QStringLiteral("юабцдефгхийклмнопярстужвьызшэщчъ");
    QByteArray out;
    // Windows-1251 keeps U+0410 to U+044F in Unicode order from 0xC0, so "С" (U+0421) becomes
    // 0xD1; "ё" and the angle quotes lie outside that run. A character without a mapping becomes
    // "?", and a surrogate pair becomes two, as the loop goes by code unit.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (c == u'ё')
            out += char(koi8 ? 0xA3 : 0xB8);
        else if (!koi8 && u >= 0x410 && u <= 0x44F)
            out += char(0xC0 + (u - 0x410));
        else if (!koi8 && (c == u'«' || c == u'»'))
            out += char(c == u'«' ? 0xAB : 0xBB);
        else if (koi8 && koiOrder.contains(c.toLower()))
            out += char((c.isUpper() ? 0xE0 : 0xC0) + koiOrder.indexOf(c.toLower()));
        else
            out += '?';
    }
    return out;
}

// Quoted-printable of any bytes: every 8-bit byte and "=" escaped.
QByteArray quotedPrintable(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Values from 0x80 up and "=" (3D) have two hex digits anyway, so no zero has to be added
        // in front.
        out += (u >= 0x80 || c == '=') ? "=" + QByteArray::number(u, 16).toUpper() : QByteArray(1, c);
    }
    return out;
}

// The caller gives the whole Content-Type value with its boundary, and a body that already has its
// line ends.
QByteArray letterOf(const QByteArray& contentType, const QByteArray& body) {
    return "From: a@b\r\nSubject: s\r\nMIME-Version: 1.0\r\nContent-Type: " + contentType + "\r\n\r\n" + body;
}

// A multipart body with boundary `b` from whole parts (header, empty line, body).
QByteArray multipartBody(const QByteArray& b, const QByteArrayList& parts) {
    QByteArray out;
    for (const QByteArray& p : parts)
        out += "--" + b + "\r\n" + p + "\r\n";
    // The CR LF before a delimiter belongs to the delimiter, so a part's text does not end in a
    // line break. The two dashes at the end close the multipart.
    return out + "--" + b + "--\r\n";
}

} // namespace

class TestMimeText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chistHtml_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("empty") << ""
                               << "";
        // Nothing is put in a tag's place, so words on both sides of it run together.
        QTest::addRow("tags go, the words stay joined") << "a<b>word</b>c"
                                                        << "awordc";
        QTest::addRow("'>' outside a tag is dropped") << "x > y"
                                                      << "x  y";
        QTest::addRow("style block with its content") << "a<style>p{color:red}</style>b"
                                                      << "ab";
        // The block has to go before single tags are looked at, or the "<" of a<b would be taken
        // for the start of a tag.
        QTest::addRow("script block, its '>' dropped with it") << "a<script>if(a<b)x();</script>b"
                                                               << "ab";
        // The search for blocks minds the case: in capitals the tags are removed like any others
        // and the content between them stays.
        QTest::addRow("style in capitals: only the tags go") << "a<STYLE>p{}</STYLE>b"
                                                             << "ap{}b";
        QTest::addRow("unclosed style runs to the end") << "keep<style>lost"
                                                        << "keep";
        QTest::addRow("unclosed script runs to the end") << "keep<script>lost"
                                                         << "keep";
        QTest::addRow("several blocks of both kinds")
            << "1<style>s</style>2<script>x</script>3<style>t</style>4<script>y</script>5"
            << "12345";
        // Removing the inner block joins "<sty" and "le>" to a new <style>, so the search has to
        // look again over the joined text. The second pass takes "<style>inside</style>" and
        // leaves "after".
        QTest::addRow("a deletion that makes a new block") << "<sty<style>x</style>le>inside</style>after"
                                                           << "after";
        QTest::addRow("script inside style goes with it") << "a<style><script>x</script></style>b"
                                                          << "ab";
        QTest::addRow("references stay") << "a&amp;b&nbsp;&#1044;"
                                         << "a&amp;b&nbsp;&#1044;";
        // CR goes without a blank in its place, while LF stays for the later step that turns line
        // ends into blanks.
        QTest::addRow("NUL and CR dropped, LF kept") << QStringLiteral("a\r\nb") + QChar(0) + "c"
                                                     << "a\nbc";
        // A "<" without a ">" counts as an open tag up to the end of the text, so plain text with
        // a less-than sign loses what follows it.
        QTest::addRow("'<' alone hides the rest") << "a < b"
                                                  << "a ";
    }
    void chistHtml() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(ChistHtml(in), out);
    }

    void excerpts_data() {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("out");
        QTest::addRow("no parts") << QStringList{} << "";
        QTest::addRow("empty part") << QStringList{""} << "";
        // LF, CR LF and CR each count as one line end, so the pair does not leave two blanks.
        QTest::addRow("lines become blanks") << QStringList{"a\nb\r\nc\rd"} << "a b c d";
        QTest::addRow("parts joined, each line ended") << QStringList{"one", "two"} << "one two";
        // One pass replaces each pair of blanks by one and is not repeated: four become two, five
        // become two and a leftover, which is three, and three become two. The three rows together
        // pin this down.
        QTest::addRow("four blanks become two") << QStringList{"a    b"} << "a  b";
        QTest::addRow("three blanks become two") << QStringList{"a   b"} << "a  b";
        QTest::addRow("five blanks become three") << QStringList{"a     b"} << "a   b";
        // Line ends turn into blanks before the blank pass: three of them become three blanks, and
        // then two.
        QTest::addRow("blank lines squeezed") << QStringList{"a\n\n\nb"} << "a  b";
        QTest::addRow("leading and trailing blanks and controls trimmed")
            << QStringList{QStringLiteral("\t  x  \x01")} << "x";
        QTest::addRow("HTML part after a plain one") << QStringList{"plain", "<p>html</p>"} << "plain html";
        QTest::addRow("300 letters keep the first 249") << QStringList{QString(300, u'я')} << QString(249, u'я');
        // The two leading blanks shrink to one, the cut at 249 keeps it and 248 letters, and the
        // trim then takes the blank away. Trimming before the cut would leave 249 letters.
        QTest::addRow("cut counts after the blank pass")
            << QStringList{QStringLiteral("  ") + QString(260, u'x')} << QString(248, u'x');
        // A plain cut at 249 would keep the first half of the emoji, which is no character by
        // itself, so the half is dropped and 248 units remain.
        QTest::addRow("cut never splits a surrogate pair")
            << QStringList{QString(248, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("zzz")}
            << QString(248, u'a');
    }
    void excerpts() {
        QFETCH(QStringList, parts);
        QFETCH(QString, out);
        QCOMPARE(letterExcerpt(parts), out);
    }

    void header_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        // The time is fixed in UTC and turned to local time, so the rows hold in whatever time
        // zone the test runs.
        const QDateTime noon = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC).toLocalTime();
        // 15:00 at +0300 is 12:00 UTC. The blanks around the name inside the quotes and around the
        // subject are trimmed.
        QTest::addRow("plain fields, offset date")
            << QByteArray("From: \"  Ann  \" <a@b>\r\nSubject:  Hi  \r\nDate: Mon, 14 Dec 2026 15:00:00 +0300\r\n")
            << noon << "Ann"
            << "Hi";
        // An address without a display name gives an empty name; the address does not take its
        // place.
        QTest::addRow("no Date header") << QByteArray("From: a@b\r\nSubject: x\r\n") << QDateTime() << ""
                                        << "x";
        QTest::addRow("unreadable Date header")
            << QByteArray("Date: sometime soon\r\nSubject: x\r\n") << QDateTime() << ""
            << "x";
        // The fold between two encoded words disappears when they are decoded, so the blank in the
        // subject comes from the "_" at the start of the second word. The two words use different
        // charsets.
        QTest::addRow("encoded words, folded subject")
            << QByteArray("From: =?utf-8?b?0JDQvdC90LA=?= <a@b>\r\nSubject: =?koi8-r?b?8NLJ18XU?=\r\n =?utf-8?q?_"
                          "=D0=BC=D0=B8=D1=80?=\r\nDate: Mon, 14 Dec 2026 12:00:00 +0000\r\n")
            << noon << QStringLiteral("Анна") << QStringLiteral("Привет мир");
        // The bytes D1 F7 are not valid UTF-8, so the decoder has to fall back to windows-1251,
        // where the four bytes read "Счёт".
        QTest::addRow("raw windows-1251 without a charset")
            << QByteArray("Subject: ") + QByteArray::fromHex("d1f7b8f2") + "\r\n"
            << QDateTime() << "" << QStringLiteral("Счёт");
        // The name comes from the member of the group, not from the group itself.
        QTest::addRow("group sender") << QByteArray("From: Team: Bob <b@c>;\r\n") << QDateTime() << "Bob"
                                      << "";
    }
    void header() {
        QFETCH(QByteArray, header);
        QFETCH(QDateTime, date);
        QFETCH(QString, name);
        QFETCH(QString, subject);
        const LetterHeader z = parseLetterHeader(header);
        // A missing or unreadable date is stored as 0.0, so the invalid QDateTime of a row stands
        // for that value.
        QCOMPARE(z.DT, date.isValid() ? DateTimeToDays(date) : 0.0);
        QCOMPARE(z.Name, name);
        QCOMPARE(z.Subject, subject);
    }

    // One part fetched on its own decodes exactly as inside the whole letter.
    void partAloneMatchesWholeLetter() {
        const QByteArray partHeader =
            "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        // "Проверка\nвторая" in KOI8-R
        const QByteArray body = QByteArray::fromHex("f0d2cfd7c5d2cbc10ad7d4cfd2c1d1").toBase64() + "\r\n";
        // The same header and body are put into a whole letter, so both ways of decoding start
        // from identical bytes. The HTML attachment beside them must not appear in the result.
        const QByteArray letter = "From: a@b\r\nSubject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
                                  "boundary=X\r\n\r\n--X\r\n" +
                                  partHeader + body +
                                  "--X\r\nContent-Type: text/html\r\n"
                                  "Content-Disposition: attachment\r\n\r\n<p>no</p>\r\n--X--\r\n";
        const QStringList whole = textPartsOfLetter(letter);
        QCOMPARE(whole, QStringList{QStringLiteral("Проверка\nвторая")});
        QCOMPARE(textOfPart(partHeader, body), whole[0]);
        // A null string, not merely an empty one, tells the caller that the part is no text to
        // show, whether for its type or because it is an attachment.
        QVERIFY(textOfPart("Content-Type: image/png\r\n\r\n", "x").isNull());
        QVERIFY(textOfPart("Content-Type: text/plain\r\nContent-Disposition: attachment\r\n\r\n", "x").isNull());
        // MIME takes a part without a Content-Type for text/plain, so an empty header is valid
        // input.
        QCOMPARE(textOfPart("", "no header at all is text/plain"), QStringLiteral("no header at all is text/plain"));
    }

    // Of the parts of a multipart/alternative only one is read: the plain text when there is one,
    // else the HTML; the parts of other multiparts are all read.
    void alternativesOfAWholeLetter_data() {
        QTest::addColumn<QByteArray>("letter");
        QTest::addColumn<QStringList>("texts");
        const QByteArray plain = "Content-Type: text/plain; charset=utf-8\r\n\r\nPlain version of the news.";
        const QByteArray html = "Content-Type: text/html; charset=utf-8\r\n\r\n<p>HTML version of the news.</p>";
        const QByteArray png = "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0K";
        QTest::addRow("plain and HTML: the plain text once")
            << letterOf("multipart/alternative; boundary=A", multipartBody("A", {plain, html}))
            << QStringList{"Plain version of the news."};
        QTest::addRow("HTML first, then plain: the plain text")
            << letterOf("multipart/alternative; boundary=A", multipartBody("A", {html, plain}))
            << QStringList{"Plain version of the news."};
        // The alternative's one child is itself a multipart, so the choice has to look inside it
        // to find the HTML; the picture next to it is left out.
        QTest::addRow("no plain text: the HTML of the related part")
            << letterOf("multipart/alternative; boundary=A",
                        multipartBody("A", {"Content-Type: multipart/related; boundary=R\r\n\r\n" +
                                            multipartBody("R", {html, png})}))
            << QStringList{"<p>HTML version of the news.</p>"};
        // The choice of one part holds inside the alternative alone; the text after it in the
        // mixed part is still read.
        QTest::addRow("alternative in mixed, then an inline text")
            << letterOf("multipart/mixed; boundary=M",
                        multipartBody("M", {"Content-Type: multipart/alternative; boundary=A\r\n\r\n" +
                                                multipartBody("A", {plain, html}),
                                            png, "Content-Type: text/plain\r\n\r\nSigned."}))
            << QStringList{"Plain version of the news.", "Signed."};
        // The HTML comes back with its tags, as this step only picks and decodes the parts.
        QTest::addRow("mixed: every text part")
            << letterOf("multipart/mixed; boundary=M", multipartBody("M", {plain, html}))
            << QStringList{"Plain version of the news.", "<p>HTML version of the news.</p>"};
    }
    void alternativesOfAWholeLetter() {
        QFETCH(QByteArray, letter);
        QFETCH(QStringList, texts);
        QCOMPARE(textPartsOfLetter(letter), texts);
    }

    // A part's MIME header that lacks the charset or the transfer encoding takes them from the
    // structure; what the header says itself stands.
    void headerCompletedFromTheStructure_data() {
        // header is what came with the part, described is what the structure says of it, and text
        // is what the body must decode to once the two are merged.
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("described");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString russian = QStringLiteral("Текст в KOI8-R.");
        const QByteArray koi8qp = quotedPrintable(singleByte(russian, true));
        const QByteArray koi8 =
            "Content-Type: text/plain; charset=KOI8-R\r\nContent-Transfer-Encoding: QUOTED-PRINTABLE\r\n";
        // The header is there but says nothing of type or encoding, so being non-empty is not
        // enough to skip the completion.
        QTest::addRow("MIME-Version alone") << QByteArray("MIME-Version: 1.0\r\n\r\n") << koi8 << koi8qp << russian;
        QTest::addRow("Content-Type without a charset")
            << QByteArray("Content-Type: text/plain\r\n\r\n") << koi8 << koi8qp << russian;
        // The added fields must fit a header whose lines end in bare LF and whose Content-Type
        // goes on in a folded line with a parameter of its own.
        QTest::addRow("folded Content-Type with another parameter, bare LF")
            << QByteArray("Content-Type: text/plain;\n\tformat=flowed\nContent-ID: <x>\n\n") << koi8 << koi8qp
            << russian;
        QTest::addRow("empty header: the structure's") << QByteArray() << koi8 << koi8qp << russian;
        // The body is raw windows-1251. The KOI8-R or quoted-printable of the structure would give
        // other letters, so the row fails if either overrides the header.
        QTest::addRow("the header's own charset and encoding stand")
            << QByteArray("Content-Type: text/plain; charset=windows-1251\r\nContent-Transfer-Encoding: 8bit\r\n\r\n")
            << koi8 << singleByte(QStringLiteral("Счёт"), false) << QStringLiteral("Счёт");
        // us-ascii is also MIME's default charset, so its presence in a structure need not mean
        // that the letter declared it. The 8-bit bytes in the bodies below cannot be us-ascii, and
        // they must still be read as UTF-8.
        const QByteArray ascii = "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 8bit\r\n";
        QTest::addRow("us-ascii of the structure is not taken for raw UTF-8")
            << QByteArray("Content-Type: text/plain\r\n\r\n") << ascii << QStringLiteral("Привет").toUtf8()
            << QStringLiteral("Привет");
        QTest::addRow("nor with MIME-Version alone") << QByteArray("MIME-Version: 1.0\r\n\r\n") << ascii
                                                     << QStringLiteral("Привет").toUtf8() << QStringLiteral("Привет");
        QTest::addRow("nor with an empty header")
            << QByteArray() << ascii << QStringLiteral("Привет").toUtf8() << QStringLiteral("Привет");
        // Neither side names a charset or an encoding, so nothing but the type can be taken over.
        QTest::addRow("an HTML structure without a charset")
            << QByteArray("MIME-Version: 1.0\r\n\r\n") << QByteArray("Content-Type: text/html\r\n")
            << QByteArray("<p>x</p>") << QStringLiteral("<p>x</p>");
    }
    void headerCompletedFromTheStructure() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, described);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(textOfPart(completedMimeHeader(header, described), body), text);
    }

    // The excerpt made from a part's first bytes, cut at every byte: either the beginning is too
    // short to be sure, or it gives exactly the whole part's text. Cuts fall inside base64 groups
    // and lines, quoted-printable escapes and soft breaks, and multi-byte characters.
    void beginningGivesTheWholeText_data() {
        // Each row must give an excerpt of more than 200 characters, which
        // beginningGivesTheWholeText checks.
        QTest::addColumn<QByteArray>("firstPart"); // a whole part before the cut one, "" for none
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("body");
        const QString cyr = QStringLiteral("Съешь ещё этих мягких французских булок, да выпей чаю. ");
        QString lines;
        // Each line mixes one-byte, two-byte and four-byte characters, so the cuts also fall
        // inside the longer ones.
        for (int i = 0; i < 12; ++i)
            lines += QString::number(i) + QStringLiteral(": ") + cyr + QStringLiteral("Hello \U0001F600!\r\n");
        const QByteArray utf8 = lines.toUtf8();
        QByteArray b64;
        for (const QByteArray enc = utf8.toBase64(); b64.size() / 78 * 76 < enc.size();)
            b64 += enc.mid(b64.size() / 78 * 76, 76) + "\r\n";
        QTest::addRow("base64 UTF-8") << QByteArray()
                                      << QByteArray("Content-Type: text/plain; charset=utf-8\r\n"
                                                    "Content-Transfer-Encoding: base64\r\n\r\n")
                                      << b64;
        QTest::addRow("8bit UTF-8") << QByteArray() << QByteArray("Content-Type: text/plain; charset=utf-8\r\n\r\n")
                                    << utf8;
        // With the line ends gone the beginning cannot be trusted up to its last whole line; the
        // decision has to come from the characters alone.
        QTest::addRow("8bit UTF-8, one long line")
            << QByteArray() << QByteArray("Content-Type: text/plain; charset=utf-8\r\n\r\n")
            << QByteArray(utf8).replace("\r\n", " ");
        // KOI8-R has no emoji, so they are removed before singleByte would write "?" for them. The
        // short part in front uses up some of the 249 units before the cut part begins.
        QTest::addRow("8bit KOI8-R after a short plain part")
            << QByteArray("Short.") << QByteArray("Content-Type: text/plain; charset=koi8-r\r\n\r\n")
            << singleByte(QString(lines).remove(QStringLiteral("\U0001F600")), true);
        // A beginning that ends in the head has no visible text yet, and the "<" in the script
        // must not be taken for a tag.
        QString html = QStringLiteral("<html><head><style>p { color: red; }\r\n.a { x: y; }</style>"
                                      "<script>var a = 1 < 2;</script></head><body>\r\n");
        for (int i = 0; i < 10; ++i)
            html += QStringLiteral("<p>Абзац %1: «кавычки» &amp; ещё <b>немного</b> текста.</p>\r\n").arg(i);
        QByteArray qp;
        // Length of the quoted-printable line being built, which decides where a soft break goes.
        int col = 0;
        for (const char c : html.toUtf8()) {
            const auto u = static_cast<unsigned char>(c);
            // CR is dropped and LF written as CR LF, so a line end of the source stays one hard
            // break, while 8-bit bytes and "=" become escapes of three characters.
            const QByteArray piece = (u >= 0x80 || c == '=') ? "=" + QByteArray::number(u, 16).toUpper()
                                     : c == '\r'             ? QByteArray()
                                     : c == '\n'             ? QByteArray("\r\n")
                                                             : QByteArray(1, c);
            if (piece == "\r\n") {
                qp += piece;
                col = 0;
                continue;
            }
            // With the "=" of the soft break a line has at most 76 characters, the limit of the
            // encoding. The check is made for the whole piece, so an escape is not split: at
            // column 74 "=D0" would reach 77, and the break comes first.
            if (col + piece.size() > 75) {
                qp += "=\r\n";
                col = 0;
            }
            qp += piece;
            col += int(piece.size());
        }
        QTest::addRow("quoted-printable HTML with a head")
            << QByteArray()
            << QByteArray("Content-Type: text/html; charset=utf-8\r\n"
                          "Content-Transfer-Encoding: quoted-printable\r\n\r\n")
            << qp;
        // The base64 is one line without breaks, and the charset has one byte per character, so
        // the cuts fall inside base64 groups but not inside characters.
        QTest::addRow("base64 windows-1251 HTML")
            << QByteArray()
            << QByteArray("Content-Type: text/html; charset=windows-1251\r\nContent-Transfer-Encoding: base64\r\n\r\n")
            << singleByte(html, false).toBase64();
    }
    void beginningGivesTheWholeText() {
        QFETCH(QByteArray, firstPart);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, body);
        QStringList before;
        // Earlier parts are decoded whole; only the last part of the list is cut.
        if (!firstPart.isEmpty())
            before.append(textOfPart("Content-Type: text/plain\r\n\r\n", firstPart));
        const QString whole = letterExcerpt(before + QStringList{textOfPart(header, body)});
        // Guards the row itself: a short excerpt would be complete after a few bytes and would
        // prove little.
        QVERIFY(whole.size() > 200);
        int sure = 0;
        // Both ends are included: 0 is a part of which nothing has come yet, and body.size() is
        // the complete body.
        for (qsizetype cut = 0; cut <= body.size(); ++cut) {
            const QString part = textOfPartBeginning(header, body.left(cut));
            // A text part gives a non-null string even when nothing of it can be decoded yet; null
            // is kept for parts that are no text, as the last check shows.
            QVERIFY(!part.isNull());
            // No value means that more bytes could still change the excerpt. That is allowed at
            // any cut, but a wrong excerpt is not.
            const std::optional<QString> text = letterExcerptOfBeginning(before + QStringList{part});
            if (!text)
                continue;
            ++sure;
            if (*text != whole)
                QFAIL(qPrintable(QStringLiteral("cut at %1: \"%2\"").arg(cut).arg(*text)));
        }
        // A function that is never sure would pass the loop, so more than a third of the cuts must
        // give an excerpt.
        QVERIFY2(sure > body.size() / 3, qPrintable(QString::number(sure)));
        QVERIFY(textOfPartBeginning("Content-Type: image/png\r\n\r\n", body).isNull());
    }
};

// Decoding and excerpts need no GUI, so the application object is the core one.
QTEST_GUILESS_MAIN(TestMimeText)
#include "tst_mimetext.moc"
