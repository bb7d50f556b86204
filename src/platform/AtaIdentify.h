// ATA IDENTIFY DEVICE: the layout of its 512 bytes that this program reads, the task-file values
// that ask for it, and the one way this program asks a Linux disk for it. The computer identifier's
// "K" source and the disk probe's SMART and miniport requests all come here, so a disk answers the
// same whichever of them asks.
#pragma once

#include <QByteArray>

#include <optional>

namespace Ata {

inline constexpr int kIdentifySize = 512;
inline constexpr quint8 kIdentifyDevice = 0xEC;
inline constexpr quint8 kIdentifyPacketDevice = 0xA1;

// The drive/head register that selects unit 0 (master) or 1 (slave) of a channel; bits 7 and 5 are
// the obsolete ones that old drives still expect set.
inline constexpr quint8 kDriveHeadMaster = 0xA0;
inline constexpr quint8 kDriveHeadSlave = 0xB0;
constexpr quint8 driveHead(int unit) {
    return unit % 2 ? kDriveHeadSlave : kDriveHeadMaster;
}

// Word numbers of the identify data (ATA8-ACS, table "IDENTIFY DEVICE data").
inline constexpr int kWordConfig = 0; // general configuration, or a SCSI peripheral type in the probe
inline constexpr int kWordCylinders = 1;
inline constexpr int kWordHeads = 3;
inline constexpr int kWordBytesPerTrack = 4;
inline constexpr int kWordBytesPerSector = 5;
inline constexpr int kWordSectorsPerTrack = 6;
inline constexpr int kWordSerialFirst = 10, kWordSerialLast = 19; // 20 characters
inline constexpr int kWordBufferSize = 21;                        // in 512-byte units
inline constexpr int kWordEcc = 22;
inline constexpr int kWordRevisionFirst = 23;                   // 8 characters, then the model
inline constexpr int kWordModelFirst = 27, kWordModelLast = 46; // 40 characters
inline constexpr int kWordLbaSectors = 60;                      // 32 bits over words 60 and 61

// Configuration word flags: a packet (optical) device, removable media, fixed media.
inline constexpr quint16 kConfigPacket = 0x8000;
inline constexpr quint16 kConfigRemovable = 0x0080;
inline constexpr quint16 kConfigFixed = 0x0040;

// Raw identify data holds its texts with the two characters of each word exchanged; this swaps the
// serial, revision and model words, which turns raw data into reading order and back.
void swapTextWords(char* identify512);

// The identify data of the disk open on `fd`, as the drive sends it (text words swapped); nothing
// when neither the ATA driver nor an ATA pass-through answers (no rights, no ATA disk).
std::optional<QByteArray> identify(int fd);

// One SCSI command with data in through SG_IO; the data, or nothing when the kernel or the device
// refused it.
std::optional<QByteArray> scsiDataIn(int fd, const unsigned char* cdb, int cdbLength, int length);

} // namespace Ata
