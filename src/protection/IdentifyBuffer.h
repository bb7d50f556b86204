// The 512-byte identify buffer every disk probe fills, laid out like ATA IDENTIFY DEVICE data
// (little-endian 16-bit words, text fields in reading order once SwapIdentStrings has run), with the
// helpers that write and read its fields. THDDInfo derives all of its results from this one layout.
#pragma once

#include "AtaIdentify.h"

#include <QByteArray>
#include <QString>

#include <array>

class IdentifyBuffer {
public:
    static constexpr int kSize = Ata::kIdentifySize;
    // Byte places of the text fields and their lengths.
    static constexpr int kSerialAt = Ata::kWordSerialFirst * 2;
    static constexpr int kSerialLen = (Ata::kWordSerialLast - Ata::kWordSerialFirst + 1) * 2;
    static constexpr int kRevisionAt = Ata::kWordRevisionFirst * 2;
    static constexpr int kRevisionLen = (Ata::kWordModelFirst - Ata::kWordRevisionFirst) * 2;
    static constexpr int kModelAt = Ata::kWordModelFirst * 2;
    static constexpr int kModelLen = (Ata::kWordModelLast - Ata::kWordModelFirst + 1) * 2;
    static constexpr int kLbaSectorsAt = Ata::kWordLbaSectors * 2;
    // The part that GetInfo and the port and ASPI probes clear before a probe: words 0 to 127.
    static constexpr int kFirstHalf = kSize / 2;

    void zero(int count = kSize) { std::fill(m_bytes.begin(), m_bytes.begin() + count, 0); }
    quint16 word(int index) const;
    void setWord(int index, quint16 value);
    quint32 dword(int byteAt) const;
    void setDword(int byteAt, quint32 value);
    quint8 byte(int at) const { return m_bytes[size_t(at)]; }
    // Copies at most `count` bytes of data to the buffer's start (or `at`).
    void copyFrom(const QByteArray& data, int count, int at = 0);
    // The bytes of a field, for writing texts into it.
    quint8* field(int at) { return m_bytes.data() + at; }
    QByteArray bytes(int at, int len) const;

    // The field as single-byte text of its whole length, trimmed of everything below a blank.
    QString text(int at, int len) const;

private:
    std::array<quint8, kSize> m_bytes{};
};

// Swaps the two bytes of words 10-19 (serial) and 23-46 (revision, model) in place: raw identify
// data holds its texts with the characters of each word exchanged.
void SwapIdentStrings(quint8* identify512);

// Writes a serial text into the 20-byte serial field: all-hexadecimal text (the empty one too) is read
// as bytes, two digits each, and every word's bytes exchanged; other text is copied as it stands.
// An odd last digit has no partner and is dropped.
void DecodeSerialText(const QByteArray& text, quint8* field20);

// Removes every character below 33 (zero bytes, blanks, controls) at both ends.
QString TrimBelowBlank(const QString& text);
