// How ChistHtml's time grows with the text, on shapes that made the literal rule quadratic or that
// stress the join handling: style blocks back to back, one open script before many style blocks,
// words cut in two and made whole by deletions, and plain HTML without blocks. Each shape at 1, 2
// and 4 MB; a time that doubles with the size is linear. Run by hand: bench_chisthtml
#include "ChistHtml.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

QString grown(const QString& head, const QString& unit, const QString& tail, qsizetype size) {
    QString s = head;
    s.reserve(size + tail.size());
    while (s.size() < size)
        s += unit;
    return s + tail;
}

} // namespace

int main() {
    struct Shape {
        const char* name;
        std::function<QString(qsizetype)> make;
    };
    const Shape shapes[] = {
        {"<style></style> repeated", [](qsizetype n) { return grown({}, "<style></style>", "<p>end</p>", n); }},
        {"open script, then style blocks",
         [](qsizetype n) { return grown("<script>", QString(50, u'x') + "<style></style>", "</script>end", n); }},
        {"words made by deletions",
         [](qsizetype n) {
             return grown({}, "<sty<style>a</style>le>b</style><scr<script>c</script>ipt>d</script>", "end", n);
         }},
        {"HTML without blocks",
         [](qsizetype n) { return grown({}, "<p class=\"x\">Текст &amp; text</p>\r\n", "end", n); }},
    };
    std::printf("%-34s %8s %10s %8s\n", "shape", "MB", "ms", "output");
    for (const Shape& shape : shapes) {
        for (qsizetype mb : {1, 2, 4}) {
            const QString text = shape.make(mb << 20);
            QElapsedTimer t;
            t.start();
            const QString plain = ChistHtml(text);
            std::printf("%-34s %8lld %10lld %8lld\n", shape.name, static_cast<long long>(mb),
                        static_cast<long long>(t.elapsed()), static_cast<long long>(plain.size()));
            std::fflush(stdout);
        }
    }
    return 0;
}
