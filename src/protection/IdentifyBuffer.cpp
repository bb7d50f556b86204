// The identify buffer's fields and the text helpers of the disk probes.
#include "IdentifyBuffer.h"

#include <algorithm>
#include <cstring>

quint16 IdentifyBuffer::word(int index) const {
    return quint16(m_bytes[size_t(index * 2)] | (m_bytes[size_t(index * 2 + 1)] << 8));
}

void IdentifyBuffer::setWord(int index, quint16 value) {
    m_bytes[size_t(index * 2)] = quint8(value);
    m_bytes[size_t(index * 2 + 1)] = quint8(value >> 8);
}

// byteAt is a byte place and must be even, since halving drops an odd one's last bit: 120 reads
// word 60 as the low half and word 61 as the high.
quint32 IdentifyBuffer::dword(int byteAt) const {
    return quint32(word(byteAt / 2)) | (quint32(word(byteAt / 2 + 1)) << 16);
}

void IdentifyBuffer::setDword(int byteAt, quint32 value) {
    setWord(byteAt / 2, quint16(value));
    setWord(byteAt / 2 + 1, quint16(value >> 16));
}

void IdentifyBuffer::copyFrom(const QByteArray& data, int count, int at) {
    // Bounded by the request, the data and the room left: 20 bytes at 500 copy only 12, and a
    // place past the end makes n negative, so nothing is copied.
    const int n = std::min({count, int(data.size()), kSize - at});
    if (n > 0)
        std::memcpy(m_bytes.data() + at, data.constData(), size_t(n));
}

QByteArray IdentifyBuffer::bytes(int at, int len) const {
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data() + at), len);
}

QString IdentifyBuffer::text(int at, int len) const {
    return TrimBelowBlank(QString::fromLatin1(bytes(at, len)));
}

void SwapIdentStrings(quint8* identify) {
    Ata::swapTextWords(reinterpret_cast<char*>(identify));
}

static bool isHexText(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

void DecodeSerialText(const QByteArray& text, quint8* field) {
    constexpr int kLen = IdentifyBuffer::kSerialLen;
    if (!isHexText(text)) {
        // A shorter text leaves the rest of the field as it was.
        std::memcpy(field, text.constData(), size_t(std::min<qsizetype>(text.size(), kLen)));
        return;
    }
    const int pairs = int(std::min<qsizetype>(text.size() / 2, kLen));
    for (int i = 0; i < pairs; ++i)
        field[i] = quint8(text.mid(i * 2, 2).toUInt(nullptr, 16));
    // The whole field is exchanged, even past the decoded bytes: "414243" in a zeroed field gives
    // 41 42 43 00, then 42 41 00 43.
    for (int i = 0; i < kLen; i += 2)
        std::swap(field[i], field[i + 1]);
}

QString TrimBelowBlank(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() < 33)
        ++begin;
    // If nothing is to be kept, begin has already reached end, so this loop stops at once and the
    // result is empty.
    while (end > begin && text.at(end - 1).unicode() < 33)
        --end;
    return text.mid(begin, end - begin);
}
