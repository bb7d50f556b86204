// The LZSS codec of the data file: a hash-chain compressor with one step of lazy matching and its
// decompressor, over whole buffers in memory. The stream format is fixed by the files that earlier
// versions wrote, so the compressor must produce the same bytes at every level; the decompressor
// treats every stream as untrusted and refuses a damaged one instead of reading or writing outside
// its buffers. Stream format and invariants are described at the top of Lzss.cpp.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// Results of the codec. 0 is success; the compressor gives 1 for an input it will not compress,
// the decompressor a non-zero code naming the damage.
enum LzssResult : int {
    LzssOk = 0,
    LzssRefused = 1,        // compressor: input under 32 bytes, or the stream would not save 16 bytes
    LzssBadSignature = 2,   // the first four bytes are not "LZSS"
    LzssTruncated = 3,      // the stream ends before the header or a token is complete
    LzssBadHeader = 4,      // window or length bits out of range, or a size the stream cannot hold
    LzssBadDistance = 5,    // a match reaches before the start of the output
    LzssBadLength = 6,      // a match runs past the size given in the header
    LzssOutputTooSmall = 7, // the caller's buffer is smaller than the header's size
    LzssNoMemory = 8,       // LzssUncompress could not allocate the header's size
};

// The largest size LzssUncompress allocates unless its caller allows more. A header may ask for
// up to 4 GiB, and long matches let a stream of a few kilobytes ask for a gigabyte honestly;
// every data file decompresses to far less than this.
inline constexpr quint32 kLzssDefaultMaxSize = 32u << 20;

class HS_LZSS_Compress {
public:
    // Compresses dataSize bytes at `data` into `out`, which holds outCapacity bytes (at least
    // dataSize for every input that can succeed). Gives LzssOk with the stream length in
    // compressedSize, or LzssRefused; after a refusal `out` holds an unusable partial stream.
    int Compress(const quint8* data, quint8* out, quint32 dataSize, quint32& compressedSize, int level,
                 quint32 outCapacity);

private:
    void StartStream(int level);
    int EncodeAll();
    void PutBits(quint32 value, int count);
    void Flush();
    static quint32 HashKey(const quint8* data, quint32 size, quint32 pos);
    void FindMatch(quint32& distance, quint32& length);
    void Insert(quint32 pos);

    quint32 m_nDataStreamPos = 0;
    quint32 m_nCompressedStreamPos = 0;
    const quint8* m_bData = nullptr;
    quint8* m_bCompressedData = nullptr;
    quint32 m_nDataSize = 0;
    quint32 m_nCompressedSize = 0;
    quint32 m_nCompressedCapacity = 0;
    bool m_bOverflow = false;
    quint32 m_nCompressedLong = 0;
    qint32 m_nCompressedBitsUsed = 0;
    quint32 m_nWindowBits = 0;
    quint32 m_nWindowLen = 0;
    quint32 m_nMatchLenBits = 0;
    quint32 m_nMatchLen = 0;
    quint32 m_nMinMatchLen = 0;
    quint32 m_nHashChainLimit = 0;
    // A chain of input positions. The nodes of one call come from these vectors instead of one
    // allocation each; the walk order (the live nodes in slot order) is the chain's order, so the
    // stream is the same.
    struct HashChain {
        std::vector<quint32> nodes; // positions in walk order; kDead marks one taken out
        std::vector<quint32> age;   // slot indices from age[ageHead] on, oldest position first
        size_t ageHead = 0;
        quint32 live = 0;
        void clear() {
            nodes.clear();
            age.clear();
            ageHead = 0;
            live = 0;
        }
    };
    void Compact(HashChain& chain);
    std::array<HashChain, 4096> m_HashTable;
};

class HS_LZSS_Uncompress {
public:
    // Reads the header of a stream of streamSize bytes. Gives LzssOk with the uncompressed size,
    // or the reason the header cannot be trusted (signature, truncation, field ranges, or a size
    // larger than the stream's bits could ever produce).
    int GetUncompressedSize(const quint8* stream, quint32 streamSize, quint32& size);
    // Decompresses into `out`, which must hold outCapacity >= the header's size bytes; fills
    // exactly that size. Never reads or writes outside the two buffers.
    int Uncompress(const quint8* stream, quint32 streamSize, quint8* out, quint32 outCapacity);

private:
    bool GetBits(int count, quint32& value);
    int ReadHeader(quint32& size);

    quint32 m_nDataStreamPos = 0;
    quint32 m_nCompressedStreamPos = 0;
    quint8* m_bData = nullptr;
    const quint8* m_bCompressedData = nullptr;
    quint32 m_nCompressedSize = 0;
    quint32 m_nDataSize = 0;
    quint32 m_nCompressedLong = 0;
    qint32 m_nCompressedBitsUsed = 0;
    quint32 m_nWindowBits = 0;
    quint32 m_nWindowLen = 0;
    quint32 m_nMatchLenBits = 0;
    quint32 m_nMatchLen = 0;
    quint32 m_nMinMatchLen = 0;
};

// Whole-buffer helpers over the two classes. LzssCompress gives LzssOk or LzssRefused;
// LzssUncompress refuses, besides damage, a header size above maxSize (an allocation limit) and
// gives LzssNoMemory instead of throwing when the allocation fails.
int LzssCompress(const QByteArray& data, int level, QByteArray& stream);
int LzssUncompress(const QByteArray& stream, QByteArray& data, quint32 maxSize = kLzssDefaultMaxSize);
