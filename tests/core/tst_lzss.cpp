// The LZSS codec: the known 36-byte stream, the compressor's refusals, round trips at every level,
// and a decoder that refuses damaged streams instead of reading or writing out of bounds.
#include "Lzss.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds streams by hand, MSB first, so the tests can say exactly which token is damaged.
class BitWriter {
public:
    void put(quint32 value, int count) {
        for (int b = count - 1; b >= 0; --b) {
            if (m_used % 8 == 0)
                m_bytes.append('\0');
            if ((value >> b) & 1)
                m_bytes[m_bytes.size() - 1] = char(quint8(m_bytes.back()) | (0x80 >> (m_used % 8)));
            ++m_used;
        }
    }
    void header(quint32 size, int w, int l) {
        for (char c : QByteArray("LZSS"))
            put(quint8(c), 8);
        put(size >> 16, 16);
        put(size & 0xFFFF, 16);
        put(w, 8);
        put(l, 8);
    }
    void literal(char c) {
        put(0, 1);
        put(quint8(c), 8);
    }
    void match(int dist, int len, int w = 14, int l = 4, int m = 3) {
        put(1, 1);
        put(dist - m, w);
        put(len - m, l);
    }
    // End marker and fill to an even length, as the compressor does.
    QByteArray finish() {
        put(0, 16);
        while (m_bytes.size() % 2 != 0 || m_used % 8 != 0)
            put(0, 1);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    int m_used = 0;
};

QByteArray mixedText(int size) {
    // Words, numbers and a little noise: what a data file with a few accounts looks like, bigger.
    // A fixed LCG rather than a library generator, so the pinned streams below never move.
    QByteArray out;
    quint32 x = 42;
    auto next = [&x](quint32 n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    const char* words[] = {"imap.", "mail", "Lorvu ", "\x01\x01", "budilnik.wav ", "2.19b", "993", "\xd0\x9f"};
    while (out.size() < size) {
        if (next(5) == 0)
            out.append(char(next(256)));
        else
            out.append(words[next(8)]);
    }
    out.truncate(size);
    return out;
}

int uncompressInto(const QByteArray& stream, QByteArray& out) {
    return LzssUncompress(stream, out);
}

} // namespace

class TestLzss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownStream() {
        const QByteArray in = QByteArray("abc").repeated(12);
        QByteArray stream;
        QCOMPARE(LzssCompress(in, 4, stream), int(LzssOk));
        QCOMPARE(stream.toHex(' ').toUpper(),
                 QByteArray("4C 5A 53 53 00 00 00 24 0E 04 30 98 8C 70 00 02 00 19 C0 09 98 02 B2 00 00 00"));
        QByteArray back;
        QCOMPARE(uncompressInto(stream, back), int(LzssOk));
        QCOMPARE(back, in);
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addRow("31 bytes") << QByteArray(31, 'a');
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("33-byte abc saves under 16 bytes") << QByteArray("abc").repeated(11);
        QByteArray noise(4096, '\0');
        QRandomGenerator rng(7);
        for (auto& c : noise)
            c = char(rng.bounded(256));
        QTest::addRow("random bytes") << noise;
    }
    void refusals() {
        QFETCH(QByteArray, in);
        for (int level = 0; level <= 4; ++level) {
            QByteArray stream;
            QCOMPARE(LzssCompress(in, level, stream), int(LzssRefused));
        }
    }

    // The compressor never writes past the buffer it is given, even when that is smaller than
    // the input: it refuses instead.
    void smallOutputBuffer() {
        const QByteArray in = mixedText(5000);
        QByteArray out(200, '\x5a');
        quint32 size = 0;
        HS_LZSS_Compress c;
        QCOMPARE(c.Compress(reinterpret_cast<const quint8*>(in.constData()), reinterpret_cast<quint8*>(out.data()),
                            quint32(in.size()), size, 4, 100),
                 int(LzssRefused));
        QCOMPARE(out.mid(100), QByteArray(100, '\x5a'));
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<int>("level");
        const QByteArray inputs[] = {QByteArray("abc").repeated(12), QByteArray(70000, 'z'), mixedText(200000),
                                     QByteArray("0123456789abcdef").repeated(5000)};
        const char* names[] = {"abc x12", "one byte run", "mixed text", "period 16"};
        for (int level : {0, 1, 2, 3, 4, 9})
            for (int i = 0; i < 4; ++i)
                QTest::addRow("%s level %d", names[i], level) << inputs[i] << level;
    }
    void roundTrip() {
        QFETCH(QByteArray, in);
        QFETCH(int, level);
        QByteArray stream;
        QCOMPARE(LzssCompress(in, level, stream), int(LzssOk));
        QVERIFY(stream.size() <= in.size() - 10);
        QCOMPARE(stream.size() % 2, 0);
        // The window bits in the header follow the level; the decoder takes them from there.
        QCOMPARE(int(quint8(stream[8])), (level == 1 || level == 2) ? 13 : (level == 3 || level == 4) ? 14 : 10);
        QByteArray back;
        QCOMPARE(uncompressInto(stream, back), int(LzssOk));
        QCOMPARE(back, in);
    }

    // Streams long enough to fill chains and slide the window, pinned at every level. The digests
    // were taken from a compressor that walks and rescans its chains plainly, node by node; the
    // chain bookkeeping may get faster, the bytes may not change.
    void streamsArePinned_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("sha256");
        QTest::addRow("level 0") << 0 << 62432
                                 << QByteArray("916938cdb323b3273ab7b2c888222781fa70ff2c5f1fe97dea7901ba73678d3c");
        QTest::addRow("level 1") << 1 << 60428
                                 << QByteArray("d9c7eb9f5f954248cc7c6016cd010747c7ec358561d1db0cbbc82fb445134063");
        QTest::addRow("level 2") << 2 << 54722
                                 << QByteArray("063bea4adf2cdf63600644a1ae437cca9573695da1cbf6dc0db43732d3010d1c");
        QTest::addRow("level 3") << 3 << 52786
                                 << QByteArray("7ab4cf766a875cc8b0e71dff9520d0bd2cb28ab96750269eef82a745a36dc81d");
        QTest::addRow("level 4") << 4 << 47854
                                 << QByteArray("4273d3ed2e1175f6302da45f220a0783e7d656b2864b9b65b6ad2e4121f6210b");
    }
    void streamsArePinned() {
        QFETCH(int, level);
        QFETCH(int, size);
        QFETCH(QByteArray, sha256);
        QByteArray stream;
        QCOMPARE(LzssCompress(mixedText(200000), level, stream), int(LzssOk));
        QCOMPARE(stream.size(), size);
        QCOMPARE(QCryptographicHash::hash(stream, QCryptographicHash::Sha256).toHex(), sha256);
    }

    // Valid hand-made streams the compressor itself never writes: overlapping copies, other
    // window and length widths.
    void decodesForeignStreams() {
        BitWriter run;
        run.header(21, 14, 4);
        run.literal('x');
        run.literal('x');
        run.literal('y');
        run.match(3, 18); // the shortest distance there is, copying what it is writing
        QByteArray out;
        QCOMPARE(uncompressInto(run.finish(), out), int(LzssOk));
        QCOMPARE(out, QByteArray("xxy").repeated(7));

        // W = 16, L = 16: M = 4, so one match of 65539 bytes.
        BitWriter wide;
        wide.header(4 + 65539, 16, 16);
        for (char c : QByteArray("abcd"))
            wide.literal(c);
        wide.match(4, 65539, 16, 16, 4);
        QCOMPARE(uncompressInto(wide.finish(), out), int(LzssOk));
        QCOMPARE(out, QByteArray("abcd").repeated(16386).left(65543));
    }

    void damagedStreams_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("result");
        auto build = [](auto fill) {
            BitWriter w;
            fill(w);
            return w.finish();
        };
        QTest::addRow("no signature") << QByteArray("LZSX\0\0\0\x24\x0e\x04", 10) << int(LzssBadSignature);
        QTest::addRow("shorter than the signature") << QByteArray("LZ") << int(LzssBadSignature);
        QTest::addRow("header cut") << QByteArray("LZSS\0\0\0", 7) << int(LzssTruncated);
        QTest::addRow("window bits 17") << build([](BitWriter& w) {
            w.header(4, 17, 4);
            w.literal('a');
        }) << int(LzssBadHeader);
        QTest::addRow("length bits 40") << build([](BitWriter& w) {
            w.header(4, 14, 40);
            w.literal('a');
        }) << int(LzssBadHeader);
        QTest::addRow("size beyond what the stream can hold") << build([](BitWriter& w) {
            w.header(0xFFFFFFFF, 14, 4);
            w.literal('a');
        }) << int(LzssBadHeader);
        QTest::addRow("distance before the start") << build([](BitWriter& w) {
            w.header(20, 14, 4);
            w.literal('a');
            w.literal('b');
            w.match(3, 5);
        }) << int(LzssBadDistance);
        QTest::addRow("match at the very start") << build([](BitWriter& w) {
            w.header(20, 14, 4);
            w.match(3, 3);
        }) << int(LzssBadDistance);
        QTest::addRow("length past the size") << build([](BitWriter& w) {
            w.header(10, 14, 4);
            w.literal('a');
            w.literal('b');
            w.literal('c');
            w.match(3, 18);
        }) << int(LzssBadLength);
        QTest::addRow("tokens end before the size") << [] {
            BitWriter w;
            w.header(10, 14, 4);
            w.literal('a');
            w.literal('b');
            w.put(0, 7);
            return QByteArray(w.finish()).left(12); // header and the two literals, nothing after
        }() << int(LzssTruncated);
    }
    void damagedStreams() {
        QFETCH(QByteArray, stream);
        QFETCH(int, result);
        QByteArray out;
        QCOMPARE(uncompressInto(stream, out), result);
        QVERIFY(out.isEmpty());
    }

    void outputBufferTooSmall() {
        QByteArray stream;
        QCOMPARE(LzssCompress(QByteArray("abc").repeated(12), 4, stream), int(LzssOk));
        QByteArray out(35, '\0');
        HS_LZSS_Uncompress u;
        QCOMPARE(u.Uncompress(reinterpret_cast<const quint8*>(stream.constData()), quint32(stream.size()),
                              reinterpret_cast<quint8*>(out.data()), quint32(out.size())),
                 int(LzssOutputTooSmall));
    }

    void sizeLimitOfTheHelper() {
        QByteArray stream;
        QCOMPARE(LzssCompress(QByteArray(100000, 'q'), 4, stream), int(LzssOk));
        QByteArray out;
        QCOMPARE(LzssUncompress(stream, out, 99999), int(LzssBadHeader));
        QCOMPARE(LzssUncompress(stream, out, 100000), int(LzssOk));
    }

    // A valid stream of under 2 KB can honestly ask for tens of megabytes through its longest
    // matches; unless the caller allows more, a size past the default limit is not allocated.
    void defaultSizeLimit() {
        auto stream = [](quint32 size) {
            BitWriter w;
            // W = 2 and L = 16: the minimum match is 3 and one match yields up to 65538 bytes.
            w.header(size, 2, 16);
            for (char c : {'a', 'b', 'c'})
                w.literal(c);
            for (quint32 left = size - 3; left > 0;) {
                const quint32 len = std::min<quint32>(left, 65538);
                w.match(3, int(len), 2, 16, 3);
                left -= len;
            }
            return w.finish();
        };
        const QByteArray over = stream(kLzssDefaultMaxSize + 1);
        QVERIFY(over.size() < 2048);
        QByteArray out;
        QCOMPARE(LzssUncompress(over, out), int(LzssBadHeader));
        QVERIFY(out.isEmpty());
        QCOMPARE(LzssUncompress(over, out, kLzssDefaultMaxSize + 1), int(LzssOk));
        QCOMPARE(out.size(), qsizetype(kLzssDefaultMaxSize) + 1);
        QVERIFY(out.startsWith("abcabc"));
        QCOMPARE(LzssUncompress(stream(kLzssDefaultMaxSize), out), int(LzssOk));
    }

    // A size the caller allows but the memory cannot give is a result, not an exception: a child
    // under an address-space limit asks for nearly 4 GiB.
    void allocationFailureIsAResult() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than the limit here allows");
#endif
        BitWriter w;
        const quint32 size = 0xFFFFFFF0u;
        w.header(size, 2, 16);
        for (char c : {'a', 'b', 'c'})
            w.literal(c);
        for (quint32 left = size - 3; left > 0;) {
            const quint32 len = std::min<quint32>(left, 65538);
            w.match(3, int(len), 2, 16, 3);
            left -= len;
        }
        const QByteArray stream = w.finish();
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            std::signal(SIGABRT, SIG_DFL); // an escaped exception ends the child at once
            struct rlimit lim {};
            ::getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = rlim_t(1) << 31;
            ::setrlimit(RLIMIT_AS, &lim);
            QByteArray out;
            ::_exit(LzssUncompress(stream, out, 0xFFFFFFFFu) == LzssNoMemory && out.isEmpty() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFEXITED(status), "the decoder let the allocation failure out");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Every prefix of a stream is refused or still yields exactly the input (a cut in the end
    // marker loses nothing); every single-bit flip is refused or yields some output of the
    // declared size. Neither may touch memory outside the buffers (run under ASan to see).
    void truncatedAndFlipped() {
        const QByteArray in = mixedText(3000);
        QByteArray stream;
        QCOMPARE(LzssCompress(in, 4, stream), int(LzssOk));
        QByteArray out;
        for (int n = 0; n < stream.size(); ++n) {
            const int r = uncompressInto(stream.left(n), out);
            if (r == LzssOk)
                QCOMPARE(out, in);
            else
                QVERIFY2(out.isEmpty(), qPrintable(QString::number(n)));
        }
        int refused = 0;
        for (int bit = 0; bit < stream.size() * 8; ++bit) {
            QByteArray bad = stream;
            bad[bit / 8] = char(bad[bit / 8] ^ (0x80 >> (bit % 8)));
            const int r = uncompressInto(bad, out);
            if (r != LzssOk)
                ++refused;
            else
                QVERIFY(quint32(out.size()) <= 0xFFFFFFu);
        }
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestLzss)
#include "tst_lzss.moc"
