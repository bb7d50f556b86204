// ChistHtml against the literal rule it replaces: the function as it was first written (a search
// and a deletion per block, quadratic in the text) is kept here as the reference, and the linear one
// must give the same text on a table of tricky cases and on many random texts made of the words
// that matter. Also: the abort ends the cleaning, and the cleaning of a text's beginning is the
// beginning of the cleaning of the whole text (what lets a check read only a prefix of a part).
#include "ChistHtml.h"
#include "ImapAbort.h"
#include "ImapTransport.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The reference, word for word as it was written before it was made linear.
QString referenceChistHtml(const QString& text) {
    if (text.isEmpty())
        return QString();
    QString s = text;
    // Blocks go first: the first "<style" through the end of the next "</style>", then the first
    // "<script" through the "</script" of the next "</script>" (its ">" is dropped with the tags),
    // again and again. A block that is never closed runs to the end of the text. A deletion can only
    // make a new opening word where it joined the text, so each search resumes a few characters
    // before the last join instead of at the start: the result is that of searching from the start.
    static const QString kStyle = QStringLiteral("<style"), kStyleEnd = QStringLiteral("</style>");
    static const QString kScript = QStringLiteral("<script"), kScriptEnd = QStringLiteral("</script>");
    qsizetype styleFrom = 0, scriptFrom = 0;
    auto removeBlock = [&](qsizetype i, const QString& endTag) {
        const qsizetype j = s.indexOf(endTag, i);
        const qsizetype n = j < 0 ? s.size() - i : j + 8 - i;
        s.remove(i, n);
        styleFrom = qMin(styleFrom, qMax<qsizetype>(0, i - (kStyle.size() - 1)));
        scriptFrom = qMin(scriptFrom, qMax<qsizetype>(0, i - (kScript.size() - 1)));
    };
    for (;;) {
        const qsizetype st = s.indexOf(kStyle, styleFrom);
        qsizetype sc = s.indexOf(kScript, scriptFrom);
        if (st < 0 && sc < 0)
            break;
        if (st >= 0) {
            styleFrom = st;
            removeBlock(st, kStyleEnd);
            sc = s.indexOf(kScript, scriptFrom);
        } else {
            styleFrom = s.size();
        }
        if (sc >= 0) {
            scriptFrom = sc;
            removeBlock(sc, kScriptEnd);
        } else {
            scriptFrom = s.size();
        }
    }

    QString out;
    out.reserve(s.size());
    bool inTag = false;
    for (const QChar c : std::as_const(s)) {
        if (c == u'>') {
            inTag = false;
        } else if (c == u'<') {
            inTag = true;
        } else if (!inTag && c != QChar(0) && c != u'\r') {
            out.append(c);
        }
    }
    return out;
}

// Pieces of text that exercise every rule: the four words whole and cut in two (so that deletions
// join them), the same words in capitals, tags, comments, references, line ends, NUL, a surrogate pair.
const QStringList& pieces() {
    static const QStringList p{"<style",
                               "</style>",
                               "<script",
                               "</script>",
                               "<STYLE x>",
                               "</STYLE>",
                               "<SCRIPT>",
                               "<sty",
                               "le>",
                               "<scr",
                               "ipt>",
                               "</",
                               "style",
                               "script",
                               "</sty",
                               "</scr",
                               "ript>",
                               "e>",
                               ">",
                               "<",
                               "a",
                               "b",
                               " ",
                               "  ",
                               "\r",
                               "\n",
                               "\r\n",
                               "&amp;",
                               "&#1044;",
                               "<!--",
                               "-->",
                               "<b>",
                               "</b>",
                               "<p class=x>",
                               QString(QChar(0)),
                               "Ж",
                               QString::fromUtf8("\xF0\x9F\x98\x80"),
                               "<style>p{}</style>",
                               "<script>x()</script>"};
    return p;
}

QString randomText(QRandomGenerator& rng, int maxPieces) {
    QString s;
    const int n = int(rng.bounded(maxPieces + 1));
    for (int i = 0; i < n; ++i)
        s += pieces()[int(rng.bounded(int(pieces().size())))];
    return s;
}

QString show(const QString& s) {
    QString v = s;
    v.replace(QChar(0), QStringLiteral("\\0"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
    return v;
}

} // namespace

class TestChistHtml : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsTheLiteralRule_data() {
        QTest::addColumn<QString>("in");
        QTest::addRow("empty") << "";
        QTest::addRow("no blocks") << "a<b>c</b>d > e";
        QTest::addRow("style then script") << "1<style>s</style>2<script>x</script>3";
        QTest::addRow("script before style") << "1<script>x</script>2<style>s</style>3";
        QTest::addRow("style inside an open script") << "<script>a<style>b</script>c</style>d";
        QTest::addRow("script inside an open style") << "<style>a<script>b</style>c</script>d";
        QTest::addRow("style made by a deletion") << "<sty<style>x</style>le>inside</style>after";
        QTest::addRow("script made by a deletion") << "<scr<script>x</script>ipt>inside</script>after";
        QTest::addRow("script made by a style deletion") << "<scr<style>x</style>ipt>in</script>after";
        QTest::addRow("style made by a script deletion") << "<sty<script>x</script>le>in</style>after";
        QTest::addRow("words made one inside another") << "<sc<sty<style></style>le>ript>a</style>b</script>c";
        QTest::addRow("end tag made by a deletion") << "<style>a</sty<script>b</script>le>c";
        QTest::addRow("unclosed style") << "keep<style>lost<script>x</script>";
        QTest::addRow("unclosed script") << "keep<script>lost<style>x</style>";
        QTest::addRow("many scripts, then many styles") << QStringLiteral("<script></script>").repeated(50) +
                                                               QStringLiteral("<style></style>").repeated(50) + "end";
        QTest::addRow("capitals stay as text") << "a<STYLE>p{}</STYLE>b<SCRIPT>x</SCRIPT>c";
        QTest::addRow("comments and references") << "<!-- <style> -->a&amp;b<!-- </style> -->c";
        QTest::addRow("NUL and CR") << QStringLiteral("a\r\nb") + QChar(0) + "c<style>\r</style>";
    }
    void sameAsTheLiteralRule() {
        QFETCH(QString, in);
        QCOMPARE(ChistHtml(in), referenceChistHtml(in));
    }

    // Random texts of up to 12 and up to 60 pieces; the seed is fixed so that a failure repeats.
    void sameAsTheLiteralRuleOnRandomTexts() {
        QRandomGenerator rng(20261215);
        for (int round = 0; round < 30000; ++round) {
            const QString in = randomText(rng, round % 2 ? 12 : 60);
            const QString got = ChistHtml(in), want = referenceChistHtml(in);
            if (got != want)
                QFAIL(qPrintable(
                    QStringLiteral("for \"%1\": \"%2\", the rule gives \"%3\"").arg(show(in), show(got), show(want))));
        }
    }

    // Cleaning the beginning of a text gives the beginning of the cleaning of the whole text, all
    // but its last character (a line end cut off may still be a blank there).
    void prefixGivesAPrefix() {
        QRandomGenerator rng(1215);
        for (int round = 0; round < 20000; ++round) {
            const QString whole = randomText(rng, 40);
            const qsizetype cut = qsizetype(rng.bounded(int(whole.size()) + 1));
            QString part = ChistHtml(whole.left(cut));
            part.chop(1);
            const QString all = ChistHtml(whole);
            if (!part.isEmpty() && !all.startsWith(part))
                QFAIL(qPrintable(QStringLiteral("\"%1\" cut at %2 gives \"%3\", the whole \"%4\"")
                                     .arg(show(whole))
                                     .arg(cut)
                                     .arg(show(part), show(all))));
        }
    }

    void abortEndsTheCleaning() {
        ImapAbort abort;
        abort.abort();
        const QString heavy = QStringLiteral("<style></style>").repeated(10000) + QStringLiteral("<b>x</b>");
        QVERIFY_THROWS_EXCEPTION(ImapError, ChistHtml(heavy, &abort));
        QVERIFY_THROWS_EXCEPTION(ImapError, ChistHtml(QStringLiteral("<b>x</b>"), &abort));
        ImapAbort idle;
        QCOMPARE(ChistHtml(heavy, &idle), QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(TestChistHtml)
#include "tst_chisthtml.moc"
