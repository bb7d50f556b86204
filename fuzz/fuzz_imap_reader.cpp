// Fuzzes the IMAP response reader with whatever a server might send, fed in pieces of varying
// size, with small limits so that the caps are reached often; every list it yields is also read
// as a BODYSTRUCTURE, and every response goes through the FETCH matching.
#include "FetchMerger.h"
#include "ImapReader.h"
#include "ImapStructure.h"

#include <cstddef>
#include <cstdint>

static void walk(const ImapToken& t) {
    if (t.kind != ImapToken::List)
        return;
    QByteArrayList sections;
    textSections(t, sections);
    for (const ImapToken& i : t.items)
        walk(i);
}

// ASan keeps 256 MiB of freed memory in quarantine by default; with the allocator's size classes that
// alone takes a long run past -rss_limit_mb=512 while the live heap stays near 30 MB. A smaller
// quarantine still catches a use after free within the last tens of thousands of inputs' frees.
// ASAN_OPTIONS set by hand take precedence.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    ImapLimits limits;
    limits.maxLine = 4096;
    limits.maxLiteral = 4096;
    limits.maxLiterals = 16;
    limits.maxResponse = 12288;
    limits.maxDepth = 16;
    limits.maxTokens = 2048;
    limits.maxLists = 256;
    ImapReader reader(limits);
    FetchMerger merger([](quint32, const FetchItems& f) {
        for (const auto& [name, value] : f.items)
            walk(*value);
    });
    ImapResponse r;
    for (size_t off = 0; off < size; off += piece) {
        const size_t n = size - off < piece ? size - off : piece;
        reader.feed(reinterpret_cast<const char*>(data + off), qsizetype(n));
        ImapReader::Status st;
        while ((st = reader.next(r)) == ImapReader::Status::Ready) {
            for (const ImapToken& t : r.tokens)
                walk(t);
            merger.add(r);
        }
        if (st == ImapReader::Status::Error)
            return 0;
    }
    return 0;
}
