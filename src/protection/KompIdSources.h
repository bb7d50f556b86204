// The texts of the computer identifier's sources, each from its machine fact: the storage
// serial, the serial in the ATA identify data, the processor value, the adapter value and the
// BIOS-date value. Each gives the text that NormIdPart then reduces to at most eight letters.
// A fact that is missing gives an empty text; the one malformed case (a hexadecimal storage
// serial whose length is even but not a multiple of four) throws, as the identifier expects.
#pragma once

#include "KompIdError.h"
#include "MachineFacts.h"

#include <QString>

// The four letters put before a processor text of five to seven characters.
inline const QString kCpuPrefix = QStringLiteral("LRVM");
// The date number used when the BIOS date cannot be read as one.
inline constexpr qint32 kBiosFallback = 241019;

// The storage serial as the identifier reads it (ReadStorageSerial, from its step 3 on): an
// all-hexadecimal text is decoded in groups of four digits with the bytes of each group swapped,
// any other text has its neighbouring characters swapped. Throws KompIdError on a last group of
// two digits.
QString StorageSerialValue(const QByteArray& raw);
// The serial-number field (words 10 to 19) of ATA identify data in reading order, 20 characters;
// empty when the data are not a whole identify block.
QString SmartSerialValue(const QByteArray& identify);
// The processor value (GetCpuText) from CPUID leaves 1 and 3; empty without CPUID.
QString GetCpuText(MachineFacts& facts);
// The adapter value (GetMacText): the address in hexadecimal, reversed; empty without an adapter.
QString GetMacText(MachineFacts& facts);
// The BIOS-date and processor value (GetBiosText).
QString GetBiosText(MachineFacts& facts);
// A number in base 26 with the digits A to Z, most significant first; zero is "A".
QString ToBase26(quint32 n);
