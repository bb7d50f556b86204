// Throughput of the data file's codec on 1 MiB of mixed text (Latin and Cyrillic words, numbers,
// mail addresses, a little binary noise) at level 4, the level the data file uses. Prints MB/s
// for each direction as the best of several runs, and the ratio.
#include "Lzss.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

static QByteArray mixedText(int size) {
    const char* words[] = {"mail",    "imap.ukr.net", "993",        "Lorvu",    "напоминание",   "пісьмо",
                           "subject", "Re: ",         "2026-12-15", "budilnik", "olena@ukr.net", "\r\n",
                           "the",     "and",          "Внимание",   "of"};
    QRandomGenerator rng(2026);
    QByteArray out;
    out.reserve(size + 64);
    while (out.size() < size) {
        const quint32 r = rng.bounded(100);
        if (r < 3)
            out.append(char(rng.bounded(256)));
        else if (r < 10)
            out.append(QByteArray::number(rng.bounded(100000)));
        else
            out.append(words[rng.bounded(16)]);
        out.append(' ');
    }
    out.truncate(size);
    return out;
}

int main() {
    const QByteArray input = mixedText(1 << 20);
    const int runs = 5;
    QByteArray stream, back;
    qint64 bestC = INT64_MAX, bestD = INT64_MAX;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (LzssCompress(input, 4, stream) != LzssOk)
            return std::fprintf(stderr, "compression refused\n"), 1;
        bestC = std::min(bestC, t.nsecsElapsed());
        t.restart();
        if (LzssUncompress(stream, back) != LzssOk || back != input)
            return std::fprintf(stderr, "round trip failed\n"), 1;
        bestD = std::min(bestD, t.nsecsElapsed());
    }
    const double mb = input.size() / 1e6;
    std::printf("input %lld bytes, stream %lld bytes (%.1f%%)\n", (long long)input.size(), (long long)stream.size(),
                100.0 * stream.size() / input.size());
    std::printf("compress   level 4: %.1f MB/s\n", mb / (bestC / 1e9));
    std::printf("decompress        : %.1f MB/s\n", mb / (bestD / 1e9));
    return 0;
}
