// THDDInfo, the disk identity probe: told which drive to look at (a drive number or a device name)
// and which method to use, it probes the drive each time Drive or DeviceName is set and derives model,
// revision, serial, geometry, size and type from one identify buffer shared by every instance. Eight
// methods exist because disks answer through different interfaces depending on the system, the
// controller and the user's rights; each method runs a chain of probes, a later one only when the one
// before it failed. Every failure is a DiskProbeError with a short English message. The device
// operations come from a DiskDevices layer. Not re-entrant: two instances must not probe at once.
//
// Where it lives: settings, probe chains and the derivation of the results in THDDInfo.cpp; the
// probes of the NT family in THDDInfoProbes.cpp; the management-service probe in THDDInfoWmi.cpp;
// the ATA port and ASPI probes with the SCSI enumeration in THDDInfoLegacy.cpp; the state they share
// in DiskProbeState.h and the identify buffer's layout in IdentifyBuffer.h.
#pragma once

#include "DiskDevices.h"
#include "DiskProbeError.h"

#include <QObject>
#include <QString>

#include <functional>

enum TDrive {
    dPrimaryMaster,
    dPrimarySlave,
    dSecondaryMaster,
    dSecondarySlave,
    dTertiaryMaster,
    dTertiarySlave,
    dQuaternaryMaster,
    dQuaternarySlave
};
enum TGetInfoMethod { gimAuto, gimNT, gimScsi, gim9x, gimByName, gimASPI, gimZeroRights, gimWMI };
enum TDriveType { dtFixed, dtRemovable, dtCDROM, dtUnknown, dtTape, dtOptical, dtArray };

struct TScsiInfo {
    quint8 PathId = 0;
    quint8 TargetId = 0;
    quint8 Lun = 0;
    bool DeviceClaimed = false;
    TDriveType HDDType = dtFixed;
    QString Model, Revision, Serial;
};

struct TScsiAddr {
    quint8 Ha = 0;
    quint8 Target = 0;
    quint8 Lun = 0;
};

class THDDInfo : public QObject {
public:
    explicit THDDInfo(DiskDevices& devices, QObject* owner = nullptr);

    TDrive Drive() const { return fDrive; }
    void setDrive(TDrive drive); // probes
    QString DeviceName() const { return fName; }
    void setDeviceName(const QString& name); // probes
    TGetInfoMethod Method() const { return fMethod; }
    void setMethod(TGetInfoMethod method) { fMethod = method; }
    bool CanonicalScsiAddressing() const { return fcanonical; }
    void setCanonicalScsiAddressing(bool on) { fcanonical = on; }

    void GetInfo();

    TDriveType HDDType() const { return fType; }
    quint16 CylsTotal() const { return fCylsTotal; }
    quint16 HeadTotal() const { return fHeadTotal; }
    quint16 BPT() const { return fBPT; }
    quint16 BPS() const { return fBPS; }
    quint16 SPT() const { return fSPT; }
    QString Serial() const { return fSerial; }
    quint32 BufSize() const { return fBufSize; }
    quint16 ECC() const { return fECC; }
    QString Revision() const { return fRevision; }
    QString Model() const { return fModel; }
    quint32 LBASectors() const { return fLBASectors; }
    qint64 Size() const { return fSize; }
    bool isNT() const { return fisNT; }
    bool isIDE() const { return fIde; }
    const quint16* Vendor() const { return fVendor; }

    // SCSI enumeration: host adapter, bus and device, each -1 until set; setting one recomputes what
    // depends on it. Negative values and the current value are ignored.
    int ScsiPort() const { return fScsiPort; }
    void setScsiPort(int port);
    int ScsiBus() const { return fScsiBus; }
    void setScsiBus(int bus);
    int ScsiDevice() const { return fScsiDevice; }
    void setScsiDevice(int device);
    quint16 ScsiBusCount() const { return fScsiBusCount; }
    quint16 ScsiDevCount() const { return fScsiDevCount; }
    const TScsiInfo& ScsiInfo() const { return fScsiInfo; }

    // The ASPI device addresses found by the last scan, shared by every instance.
    static QList<TScsiAddr> AspiAddresses();

private:
    void runChain(const std::initializer_list<std::function<void()>>& probes);
    void deriveResults();

    // Probes of the NT family (THDDInfoProbes.cpp).
    void GetDevInfoNT(int n);
    void GetDevInfoScsi(int n);
    void GetDevInfoNTScsibyName(const QString& name);
    void GetDevInfoZeroRights(int n, const QString& name);
    void readSmartIdentify(int handle, int driveNumber);
    void storeInquiryEntry(const ScsiInquiryEntry& entry);

    // The management-service probe (THDDInfoWmi.cpp).
    void GetDevInfoWMI(int n);
    void storeWmiProperty(const WmiProperty& property);

    // Port, ASPI and SCSI enumeration (THDDInfoLegacy.cpp).
    void GetDevInfo9x(int n);
    bool waitStatus(quint16 port, quint8& status, quint8 mask, bool failOnError);
    void ScanAspiDevices();
    void AspiInfoByDevNo(int d);
    void GetDevInfoASPI(quint8 ha, quint8 target, quint8 lun);
    void readInquiryData(); // through fScsiName into the shared inquiry-data record
    void fillScsiInfoNT(int device);
    void fillScsiInfo9x(int device);

    DiskDevices& m_devices;
    TDriveType fType = dtUnknown;
    quint16 fCylsTotal = 0, fHeadTotal = 0, fBPT = 0, fBPS = 0, fSPT = 0;
    quint16 fVendor[3] = {0, 0, 0};
    QString fSerial;
    quint32 fBufSize = 0;
    quint16 fECC = 0;
    QString fRevision, fModel;
    quint32 fLBASectors = 0;
    qint64 fSize = 0;
    TDrive fDrive = dPrimaryMaster;
    TGetInfoMethod fMethod = gimAuto;
    QString fName;
    bool fIde = false;
    TScsiInfo fScsiInfo;
    int fScsiPort = -1, fScsiBus = -1, fScsiDevice = -1;
    quint16 fScsiBusCount = 0, fScsiDevCount = 0;
    QString fScsiName;
    bool fisNT = false;
    bool fcanonical = false;
};
