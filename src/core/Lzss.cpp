// LZSS compressor and decompressor of the data file.
//
// Stream format: a bit string written most significant bit first, byte 0 first. Header: the
// bytes "LZSS", the uncompressed size as two 16-bit halves (high first), W (distance bits) and L
// (length bits), 8 bits each. Then tokens until the size is reached: a literal is a 0 bit and the
// byte in 8 bits; a match is a 1 bit, (distance - M) in W bits and (length - M) in L bits, where
// M = max(3, (W + L) / 9 + 1). Then sixteen 0 bits and 1 to 16 bits of zero fill: the writer
// emits 16 bits at a time and four bytes at the end, so a stream always has an even length.
//
// Invariants the decoder relies on and checks: 1 <= distance <= bytes produced so far, and
// length <= bytes still owed to the header's size. A stream written by the compressor always
// satisfies them; anything else is damage and is refused with a non-zero result.
#include "Lzss.h"

#include <algorithm>
#include <new>

namespace {

struct LevelParams {
    quint32 windowBits;
    quint32 chainLimit;
};

// Levels 1 to 4; every other level takes the last row.
constexpr LevelParams kLevels[] = {{13, 8}, {13, 16}, {14, 32}, {14, 128}, {10, 2}};
constexpr quint32 kMatchLenBits = 4;
constexpr quint32 kHeaderBytes = 10;
// A chain slot whose node was taken out (no input position reaches this value).
constexpr quint32 kDead = 0xFFFFFFFFu;

LevelParams paramsFor(int level) {
    return (level >= 1 && level <= 4) ? kLevels[level - 1] : kLevels[4];
}

quint32 minMatchFor(quint32 windowBits, quint32 lenBits) {
    return std::max<quint32>(3, (windowBits + lenBits) / 9 + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Compressor

void HS_LZSS_Compress::PutBits(quint32 value, int count) {
    for (int b = count - 1; b >= 0; --b) {
        m_nCompressedLong = (m_nCompressedLong << 1) | ((value >> b) & 1u);
        if (++m_nCompressedBitsUsed == 32) {
            for (int shift : {24, 16}) {
                if (m_nCompressedSize < m_nCompressedCapacity)
                    m_bCompressedData[m_nCompressedSize] = quint8(m_nCompressedLong >> shift);
                else
                    m_bOverflow = true;
                ++m_nCompressedSize;
            }
            m_nCompressedBitsUsed -= 16;
        }
    }
    m_nCompressedStreamPos = m_nCompressedSize;
}

void HS_LZSS_Compress::Flush() {
    if (m_nCompressedBitsUsed != 0)
        m_nCompressedLong <<= (32 - m_nCompressedBitsUsed);
    for (int shift : {24, 16, 8, 0}) {
        if (m_nCompressedSize < m_nCompressedCapacity)
            m_bCompressedData[m_nCompressedSize] = quint8(m_nCompressedLong >> shift);
        else
            m_bOverflow = true;
        ++m_nCompressedSize;
    }
    m_nCompressedBitsUsed = 0;
    m_nCompressedStreamPos = m_nCompressedSize;
}

quint32 HS_LZSS_Compress::HashKey(const quint8* data, quint32 size, quint32 pos) {
    auto at = [&](quint32 i) -> quint32 { return i < size ? data[i] : 0u; };
    quint32 t = (at(pos) * 16u) ^ at(pos + 1);
    t = (t * 16u) ^ at(pos + 2);
    return ((t * 40543u) >> 4) & 0xFFFu;
}

// Longest earlier match for the current position within the window. The copy source must lie
// wholly before the current position (s + k < p), so a match never overlaps its own output here
// even though the decoder would allow it.
void HS_LZSS_Compress::FindMatch(quint32& distance, quint32& length) {
    const quint32 p = m_nDataStreamPos;
    const quint32 windowStart = p < m_nWindowLen ? 0 : p - m_nWindowLen;
    HashChain& hc = m_HashTable[HashKey(m_bData, m_nDataSize, p)];
    // Positions enter in ascending order, so the ones below the window are the oldest.
    while (hc.live > 0 && hc.nodes[hc.age[hc.ageHead]] < windowStart) {
        hc.nodes[hc.age[hc.ageHead++]] = kDead;
        --hc.live;
    }
    if (hc.nodes.size() > 2 * size_t(hc.live) + 16)
        Compact(hc);

    quint32 bestLen = m_nMinMatchLen - 1;
    quint32 bestDist = 0;
    for (quint32 s : hc.nodes) {
        if (s == kDead)
            continue;
        // A node can only beat the best if it also matches at the best length's byte; checking
        // that byte first skips most nodes without changing which one wins.
        if (s + bestLen >= p || p + bestLen >= m_nDataSize || m_bData[s + bestLen] != m_bData[p + bestLen])
            continue;
        quint32 k = 0;
        while (k < m_nMatchLen && s + k < p && p + k < m_nDataSize && m_bData[p + k] == m_bData[s + k])
            ++k;
        if (k > bestLen) {
            bestLen = k;
            bestDist = p - s;
            if (k >= m_nMatchLen)
                break;
        }
    }
    distance = bestDist;
    length = bestLen;
    if (bestDist != 0)
        m_nDataStreamPos += bestLen;
}

// Drops the slots of the nodes taken out, keeping the order of the others.
void HS_LZSS_Compress::Compact(HashChain& hc) {
    std::vector<quint32> newIndex(hc.nodes.size(), kDead);
    std::vector<quint32> nodes;
    nodes.reserve(hc.live);
    for (size_t i = 0; i < hc.nodes.size(); ++i)
        if (hc.nodes[i] != kDead) {
            newIndex[i] = quint32(nodes.size());
            nodes.push_back(hc.nodes[i]);
        }
    std::vector<quint32> age;
    age.reserve(hc.live);
    for (size_t i = hc.ageHead; i < hc.age.size(); ++i)
        age.push_back(newIndex[hc.age[i]]);
    hc.nodes = std::move(nodes);
    hc.age = std::move(age);
    hc.ageHead = 0;
}

// Appends pos to its chain; a full chain (limit + 1 nodes) instead hands the slot of its oldest
// position to pos, in place, so the walk order of the other nodes stays as it was.
void HS_LZSS_Compress::Insert(quint32 pos) {
    HashChain& hc = m_HashTable[HashKey(m_bData, m_nDataSize, pos)];
    quint32 slot;
    if (hc.live < m_nHashChainLimit + 1) {
        slot = quint32(hc.nodes.size());
        hc.nodes.push_back(pos);
        ++hc.live;
    } else {
        slot = hc.age[hc.ageHead++];
        hc.nodes[slot] = pos;
    }
    hc.age.push_back(slot);
    if (hc.ageHead > 64 && 2 * hc.ageHead > hc.age.size()) {
        hc.age.erase(hc.age.begin(), hc.age.begin() + std::ptrdiff_t(hc.ageHead));
        hc.ageHead = 0;
    }
}

int HS_LZSS_Compress::Compress(const quint8* data, quint8* out, quint32 dataSize, quint32& compressedSize, int level,
                               quint32 outCapacity) {
    m_bData = data;
    m_bCompressedData = out;
    m_nDataSize = dataSize;
    m_nDataStreamPos = 0;
    m_nCompressedStreamPos = 0;
    m_nCompressedSize = 0;
    m_nCompressedCapacity = outCapacity;
    m_bOverflow = false;
    m_nCompressedLong = 0;
    m_nCompressedBitsUsed = 0;
    compressedSize = 0;
    if (dataSize < 32)
        return LzssRefused;

    StartStream(level);
    int result = EncodeAll();
    if (result == LzssOk) {
        PutBits(0, 16);
        Flush();
        if (m_bOverflow)
            result = LzssRefused;
        else
            compressedSize = m_nCompressedSize;
    }
    for (auto& chain : m_HashTable) {
        chain.clear();
        chain.nodes.shrink_to_fit();
        chain.age.shrink_to_fit();
    }
    return result;
}

// Takes the level's numbers and writes the header: the signature, the size, the two bit widths.
void HS_LZSS_Compress::StartStream(int level) {
    const LevelParams lp = paramsFor(level);
    m_nWindowBits = lp.windowBits;
    m_nMatchLenBits = kMatchLenBits;
    m_nMinMatchLen = minMatchFor(m_nWindowBits, m_nMatchLenBits);
    m_nWindowLen = (1u << m_nWindowBits) - 1 + m_nMinMatchLen;
    m_nMatchLen = (1u << m_nMatchLenBits) - 1 + m_nMinMatchLen;
    m_nHashChainLimit = lp.chainLimit;

    for (char c : {'L', 'Z', 'S', 'S'})
        PutBits(quint8(c), 8);
    PutBits(m_nDataSize >> 16, 16);
    PutBits(m_nDataSize & 0xFFFFu, 16);
    PutBits(m_nWindowBits, 8);
    PutBits(m_nMatchLenBits, 8);
    for (auto& chain : m_HashTable)
        chain.clear();
}

// The tokens of the whole input; LzssRefused as soon as the output stops being worth it.
int HS_LZSS_Compress::EncodeAll() {
    const quint8* data = m_bData;
    const quint32 dataSize = m_nDataSize;
    auto putMatch = [&](quint32 dist, quint32 len) {
        PutBits(1, 1);
        PutBits(dist - m_nMinMatchLen, int(m_nWindowBits));
        PutBits(len - m_nMinMatchLen, int(m_nMatchLenBits));
    };
    auto putLiteral = [&](quint8 byte) {
        PutBits(0, 1);
        PutBits(byte, 8);
    };

    quint32 i = 0;
    while (i < dataSize) {
        if (m_nCompressedSize >= dataSize - 16 || m_bOverflow)
            return LzssRefused;
        m_nDataStreamPos = i;
        quint32 d0, l0;
        FindMatch(d0, l0);
        quint32 d1 = 0, l1 = 0;
        m_nDataStreamPos = i + 1;
        if (m_nDataStreamPos < dataSize)
            FindMatch(d1, l1);

        quint32 next;
        if (d0 == 0 && d1 == 0) {
            putLiteral(data[i]);
            next = i + 1;
        } else if (l0 < l1) {
            // Lazy matching: the match one byte on is longer, so give up the one here.
            putLiteral(data[i]);
            putMatch(d1, l1);
            next = i + 1 + l1;
        } else {
            putMatch(d0, l0);
            next = i + l0;
        }
        for (quint32 p = i; p < next; ++p)
            Insert(p);
        i = next;
    }
    return LzssOk;
}

// ---------------------------------------------------------------------------------------------
// Decompressor

// Takes the stream two bytes at a time, as the writer emits it; a word missing at the end of the
// stream is truncation.
bool HS_LZSS_Uncompress::GetBits(int count, quint32& value) {
    m_nCompressedLong &= 0xFFFFu;
    for (int n = 0; n < count; ++n) {
        if (m_nCompressedBitsUsed == 0) {
            if (m_nCompressedSize - m_nCompressedStreamPos < 2)
                return false;
            m_nCompressedLong |= (quint32(m_bCompressedData[m_nCompressedStreamPos]) << 8) |
                                 m_bCompressedData[m_nCompressedStreamPos + 1];
            m_nCompressedStreamPos += 2;
            m_nCompressedBitsUsed = 16;
        }
        m_nCompressedLong <<= 1;
        --m_nCompressedBitsUsed;
    }
    value = m_nCompressedLong >> 16;
    return true;
}

int HS_LZSS_Uncompress::ReadHeader(quint32& size) {
    m_nCompressedStreamPos = 0;
    m_nCompressedLong = 0;
    m_nCompressedBitsUsed = 0;
    size = 0;
    if (m_nCompressedSize < 4)
        return LzssBadSignature;
    quint32 v = 0;
    for (char c : {'L', 'Z', 'S', 'S'}) {
        if (!GetBits(8, v) || v != quint8(c))
            return LzssBadSignature;
    }
    quint32 hi, lo, w, l;
    if (!GetBits(16, hi) || !GetBits(16, lo) || !GetBits(8, w) || !GetBits(8, l))
        return LzssTruncated;
    // The bit reader takes at most 16 bits at a time, and no writer uses more.
    if (w > 16 || l > 16)
        return LzssBadHeader;
    m_nWindowBits = w;
    m_nMatchLenBits = l;
    m_nMinMatchLen = minMatchFor(w, l);
    m_nWindowLen = (1u << w) - 1 + m_nMinMatchLen;
    m_nMatchLen = (1u << l) - 1 + m_nMinMatchLen;
    size = (hi << 16) | lo;

    // No stream can produce more than (its token bits / the cheapest token) times the most that
    // one token yields; a larger size is a damaged header and must not drive an allocation.
    const quint64 tokenBits = quint64(m_nCompressedSize - kHeaderBytes) * 8;
    const quint64 cheapest = std::min<quint64>(9, 1 + w + l);
    const quint64 most = std::max<quint64>(1, m_nMatchLen);
    if (quint64(size) > tokenBits / cheapest * most)
        return LzssBadHeader;
    return LzssOk;
}

int HS_LZSS_Uncompress::GetUncompressedSize(const quint8* stream, quint32 streamSize, quint32& size) {
    m_bCompressedData = stream;
    m_nCompressedSize = streamSize;
    return ReadHeader(size);
}

int HS_LZSS_Uncompress::Uncompress(const quint8* stream, quint32 streamSize, quint8* out, quint32 outCapacity) {
    m_bCompressedData = stream;
    m_nCompressedSize = streamSize;
    m_bData = out;
    quint32 size = 0;
    if (int r = ReadHeader(size); r != LzssOk)
        return r;
    if (outCapacity < size)
        return LzssOutputTooSmall;
    m_nDataSize = size;
    m_nDataStreamPos = 0;

    quint32 flag, v;
    while (m_nDataStreamPos < m_nDataSize) {
        if (!GetBits(1, flag))
            return LzssTruncated;
        if (flag == 0) {
            if (!GetBits(8, v))
                return LzssTruncated;
            m_bData[m_nDataStreamPos++] = quint8(v);
            continue;
        }
        quint32 dist, len;
        if (!GetBits(int(m_nWindowBits), dist) || !GetBits(int(m_nMatchLenBits), len))
            return LzssTruncated;
        dist += m_nMinMatchLen;
        len += m_nMinMatchLen;
        if (dist > m_nDataStreamPos)
            return LzssBadDistance;
        if (len > m_nDataSize - m_nDataStreamPos)
            return LzssBadLength;
        // Byte by byte on purpose: a length above the distance repeats what was just copied.
        for (quint32 k = 0; k < len; ++k, ++m_nDataStreamPos)
            m_bData[m_nDataStreamPos] = m_bData[m_nDataStreamPos - dist];
    }
    return LzssOk;
}

// ---------------------------------------------------------------------------------------------

int LzssCompress(const QByteArray& data, int level, QByteArray& stream) {
    stream.clear();
    if (quint64(data.size()) > 0xFFFFFFFFull)
        return LzssRefused;
    QByteArray out(data.size(), Qt::Uninitialized);
    quint32 outSize = 0;
    HS_LZSS_Compress c;
    const int r = c.Compress(reinterpret_cast<const quint8*>(data.constData()), reinterpret_cast<quint8*>(out.data()),
                             quint32(data.size()), outSize, level, quint32(out.size()));
    if (r == LzssOk) {
        out.truncate(outSize);
        stream = std::move(out);
    }
    return r;
}

int LzssUncompress(const QByteArray& stream, QByteArray& data, quint32 maxSize) {
    data.clear();
    if (quint64(stream.size()) > 0xFFFFFFFFull)
        return LzssBadHeader;
    HS_LZSS_Uncompress u;
    const auto* s = reinterpret_cast<const quint8*>(stream.constData());
    quint32 size = 0;
    if (int r = u.GetUncompressedSize(s, quint32(stream.size()), size); r != LzssOk)
        return r;
    if (size > maxSize)
        return LzssBadHeader;
    QByteArray out;
    try {
        out = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return LzssNoMemory;
    }
    if (int r = u.Uncompress(s, quint32(stream.size()), reinterpret_cast<quint8*>(out.data()), size); r != LzssOk)
        return r;
    data = std::move(out);
    return LzssOk;
}
