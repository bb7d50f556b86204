// Fuzzes the LZSS decoder with arbitrary streams (it must refuse damage without touching memory
// outside its buffers) and the encoder with arbitrary inputs (every stream it writes must decode
// back to its input).
#include "Lzss.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    QByteArray out;
    LzssUncompress(bytes, out, 1u << 20);

    if (size > 0) {
        const int level = data[0] % 6;
        const QByteArray input = bytes.mid(1);
        QByteArray stream;
        if (LzssCompress(input, level, stream) == LzssOk) {
            QByteArray back;
            if (LzssUncompress(stream, back) != LzssOk || back != input)
                std::abort();
        }
    }
    return 0;
}
