// The state the disk probes share across every THDDInfo instance: the identify buffer, the flag
// that says whether its word 0 holds a SCSI peripheral type, the last SCSI inquiry-data reply and
// the ASPI entry points with the device addresses found by the last scan.
#pragma once

#include "IdentifyBuffer.h"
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

// Closes a device on every path out of a probe.
class OpenDevice {
public:
    OpenDevice(DiskDevices& devices, const QString& name, DiskDevices::Access access)
        : m_devices(devices), m_handle(devices.open(name, access)) {
        if (m_handle == DiskDevices::NoHandle)
            raiseProbeError("Can't create device handle!");
    }
    ~OpenDevice() { m_devices.close(m_handle); }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    int handle() const { return m_handle; }

private:
    DiskDevices& m_devices;
    int m_handle;
};

// HDDType of a SCSI peripheral type (other types give `otherwise`) and of ATA configuration flags.
TDriveType scsiDriveType(quint16 peripheralType, TDriveType otherwise);
TDriveType ataDriveType(quint16 flags);

// The INQUIRY text in [from, from + len), stopping at its first zero byte.
inline QByteArray inquiryText(const QByteArray& inquiry, int from, int len) {
    QByteArray t = inquiry.mid(from, len);
    const qsizetype zero = t.indexOf('\0');
    return zero < 0 ? t : t.left(zero);
}
