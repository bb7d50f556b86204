// A scripted DiskDevices for tests: devices by name with the replies each request gives, management
// objects by query, ASPI replies by address and port status sequences. It records what the probe
// asked (opens and closes, ATA commands, queries, port writes, sleeps) so a test can check the order.
#pragma once

#include "DiskDevices.h"

#include <QMap>
#include <QStringList>

class DiskDevicesFake : public DiskDevices {
public:
    struct Device {
        bool readWrite = true; // opens with read and write access (every device opens without rights)
        bool smartVersion = false;
        std::optional<SmartReply> smart;
        std::optional<QByteArray> miniport;
        std::optional<ScsiAdapterBusInfo> inquiryData;
        std::optional<QByteArray> inquiry;
        std::optional<StorageDescriptor> descriptor;
        std::optional<DriveGeometry> geometry;
    };

    // The script.
    bool nt = true;
    QMap<QString, Device> devices;
    bool wmiAvailable = true;
    QMap<QString, QList<WmiObject>> wmiObjects; // by query text; any other query finds nothing
    bool aspi = false;
    quint32 supportInfo = 0;
    QMap<quint8, AspiReply> adapterReplies;
    QMap<quint32, AspiReply> deviceTypeReplies; // by address(); others end the target (SS_NO_DEVICE)
    QMap<quint32, AspiReply> inquiryReplies;    // by address(); others fail with status 4
    AspiReply completion;                       // what the wait of a pending command gives
    bool eventCreates = true;
    // Status reads of a port take the next value; the last one repeats. An unlisted port cannot be read.
    QMap<quint16, QList<quint8>> portStatus;
    QList<quint16> dataWords; // read in turn from any data register; zero when used up

    // The record.
    QStringList log; // "open NAME rw|none", "close NAME", "out 1f7=ec", "inw 1f0", "aspi exec 0:1:0", ...
    QList<AtaCommand> ataCommands;
    QStringList queries;
    QList<int> sleeps;
    int statusReads = 0;
    int eventsCreated = 0, eventsClosed = 0;
    int openHandles() const { return int(m_open.size()); }
    int opens() const { return int(log.filter(QLatin1String("open ")).size()); }

    static quint32 address(int ha, int target, int lun) { return quint32(ha << 16 | target << 8 | lun); }

    bool isNT() override { return nt; }
    int open(const QString& name, Access access) override;
    void close(int handle) override;
    bool smartGetVersion(int handle) override { return device(handle).smartVersion; }
    std::optional<SmartReply> smartIdentify(int handle, const AtaCommand& command) override;
    std::optional<QByteArray> miniportIdentify(int handle, const AtaCommand& command) override;
    std::optional<ScsiAdapterBusInfo> scsiInquiryData(int handle) override { return device(handle).inquiryData; }
    std::optional<QByteArray> scsiInquiry(int handle, quint8 allocationLength) override;
    std::optional<StorageDescriptor> storageDescriptor(int handle) override { return device(handle).descriptor; }
    std::optional<DriveGeometry> driveGeometry(int handle) override { return device(handle).geometry; }
    std::optional<QList<WmiObject>> wmiQuery(const QString& wql) override;
    bool aspiAvailable() override { return aspi; }
    quint32 aspiSupportInfo() override { return supportInfo; }
    AspiReply aspiHostAdapterInquiry(quint8 adapter) override;
    AspiReply aspiDeviceType(quint8 adapter, quint8 target, quint8 lun) override;
    bool createCompletionEvent() override;
    void closeCompletionEvent() override { ++eventsClosed; }
    AspiReply aspiExecInquiry(quint8 adapter, quint8 target, quint8 lun, quint8 allocationLength) override;
    AspiReply waitForCompletion() override;
    std::optional<quint8> readPortByte(quint16 port) override;
    std::optional<quint16> readPortWord(quint16 port) override;
    bool writePortByte(quint16 port, quint8 value) override;
    void sleepMs(int ms) override { sleeps.append(ms); }

private:
    const Device& device(int handle) const;

    QMap<int, QString> m_open;
    int m_next = 1;
    int m_dataRead = 0;
};
