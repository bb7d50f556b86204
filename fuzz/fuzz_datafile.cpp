// Fuzzes the reader of the data file's content: any bytes after decompression must be read up to
// the first damaged field and never past their end.
#include "DataFileContent.h"

namespace {

// Opens nothing, like a data file from another computer.
class NoProtection : public DataProtection {
public:
    QByteArray Protect(const QByteArray& plain, const QByteArray&) override { return plain; }
    std::optional<QByteArray> Unprotect(const QByteArray&, const QByteArray&) override { return std::nullopt; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so any read past its end is caught.
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    AppState s;
    NoProtection protection;
    parseContent(content, s, protection);
    return 0;
}
