// The state the disk probes share across every THDDInfo instance: the identify buffer, the flag
// that says whether its word 0 holds a SCSI peripheral type, the last SCSI inquiry-data reply and
// the ASPI entry points with the device addresses found by the last scan.
#pragma once

#include "DiskProbeError.h"
#include "IdentifyBuffer.h"
#include "OpenDevice.h"
#include "THDDInfo.h"

struct DiskProbeState {
    IdentifyBuffer identify;
    bool scsiStyle = false;
    ScsiAdapterBusInfo inquiryData;
    bool aspiEntryPoints = false;
    QList<TScsiAddr> aspiAddresses;
};

DiskProbeState& probeState();

// Raises a DiskProbeError with one of the probes' messages.
[[noreturn]] inline void raiseProbeError(const char* message) {
    throw DiskProbeError(message);
}

// HDDType of a SCSI peripheral type (other types give `otherwise`) and of ATA configuration flags.
TDriveType scsiDriveType(quint16 peripheralType, TDriveType otherwise);
TDriveType ataDriveType(quint16 flags);

// Word 0 of the identify buffer for a SCSI peripheral device type, in the ATA flags of a fixed disk,
// removable media (tape, optical) or a packet device (CD-ROM); other types leave word 0 as it is.
void setConfigFromScsiType(IdentifyBuffer& buffer, quint8 peripheralType);

// The INQUIRY text in [from, from + len), stopping at its first zero byte.
inline QByteArray inquiryText(const QByteArray& inquiry, int from, int len) {
    QByteArray t = inquiry.mid(from, len);
    const qsizetype zero = t.indexOf('\0');
    return zero < 0 ? t : t.left(zero);
}
