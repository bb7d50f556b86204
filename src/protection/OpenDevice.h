// A device of the disk probe's layer held open for one probe: opening it raises the probe's
// "Can't create device handle!" when the layer refuses, and it is closed on every path out.
#pragma once

#include "DiskDevices.h"
#include "DiskProbeError.h"

class OpenDevice {
public:
    OpenDevice(DiskDevices& devices, const QString& name, DiskDevices::Access access)
        : m_devices(devices), m_handle(devices.open(name, access)) {
        if (m_handle == DiskDevices::kNoHandle)
            throw DiskProbeError("Can't create device handle!");
    }
    ~OpenDevice() { m_devices.close(m_handle); }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    int handle() const { return m_handle; }

private:
    DiskDevices& m_devices;
    int m_handle;
};
