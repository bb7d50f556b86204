// The scripted device layer of the disk probe tests.
#include "DiskDevicesFake.h"

#include <stdexcept>

// Only successful opens are logged. Handles count up from 1 and are not reused, so a stale handle
// is caught after its close. One device can be open under several handles.
int DiskDevicesFake::open(const QString& name, Access access) {
    const auto it = devices.constFind(name);
    if (it == devices.constEnd() || (access == Access::ReadWrite && !it->readWrite))
        return kNoHandle;
    log.append(QStringLiteral("open %1 %2").arg(name, access == Access::ReadWrite ? "rw" : "none"));
    m_open.insert(m_next, name);
    return m_next++;
}

void DiskDevicesFake::close(int handle) {
    // Closing twice throws as well, because take() below removes the handle.
    if (!m_open.contains(handle))
        throw std::logic_error("closing a handle that is not open");
    log.append(QStringLiteral("close %1").arg(m_open.take(handle)));
}

const DiskDevicesFake::Device& DiskDevicesFake::device(int handle) const {
    if (!m_open.contains(handle))
        throw std::logic_error("request on a handle that is not open");
    // The device is looked up by name on each request, so changes to the script after the open
    // take effect. Its entry must stay in `devices` while a handle is open.
    return *devices.constFind(m_open.value(handle));
}

std::optional<SmartReply> DiskDevicesFake::smartIdentify(int handle, const AtaCommand& command) {
    // Recorded before the handle is checked, so a request on a closed handle still shows in the
    // list.
    ataCommands.append(command);
    return device(handle).smart;
}

std::optional<QByteArray> DiskDevicesFake::miniportIdentify(int handle, const AtaCommand& command) {
    ataCommands.append(command);
    return device(handle).miniport;
}

std::optional<QByteArray> DiskDevicesFake::scsiInquiry(int handle, quint8 allocationLength) {
    log.append(QStringLiteral("inquiry %1").arg(allocationLength));
    return device(handle).inquiry;
}

std::optional<QList<WmiObject>> DiskDevicesFake::wmiQuery(const QString& wql) {
    // Recorded even if WMI is switched off. No value means the service cannot be reached; an empty
    // list means the query found nothing.
    queries.append(wql);
    if (!wmiAvailable)
        return std::nullopt;
    return wmiObjects.value(wql);
}

AspiReply DiskDevicesFake::aspiHostAdapterInquiry(quint8 adapter) {
    log.append(QStringLiteral("aspi adapter %1").arg(adapter));
    return adapterReplies.value(adapter, AspiReply{1, 0x81, {}});
}

AspiReply DiskDevicesFake::aspiDeviceType(quint8 adapter, quint8 target, quint8 lun) {
    log.append(QStringLiteral("aspi type %1:%2:%3").arg(adapter).arg(target).arg(lun));
    // Keyed by the packed address: 0:1:0 is 1 << 8 = 256.
    return deviceTypeReplies.value(address(adapter, target, lun), AspiReply{1, 0x82, {}});
}

bool DiskDevicesFake::createCompletionEvent() {
    if (!eventCreates)
        return false;
    // Counts successful creations only, so a test can match it against `eventsClosed`.
    ++eventsCreated;
    return true;
}

AspiReply DiskDevicesFake::aspiExecInquiry(quint8 adapter, quint8 target, quint8 lun, quint8 allocationLength) {
    log.append(QStringLiteral("aspi exec %1:%2:%3 len %4").arg(adapter).arg(target).arg(lun).arg(allocationLength));
    return inquiryReplies.value(address(adapter, target, lun), AspiReply{1, 4, {}});
}

AspiReply DiskDevicesFake::waitForCompletion() {
    log.append(QStringLiteral("aspi wait"));
    return completion;
}

std::optional<quint8> DiskDevicesFake::readPortByte(quint16 port) {
    ++statusReads;
    auto it = portStatus.find(port);
    if (it == portStatus.end() || it->isEmpty())
        return std::nullopt;
    // Reading uses up the script except for its last value: {0x80, 0x50} gives 0x80 once and then
    // 0x50 for good.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

std::optional<quint16> DiskDevicesFake::readPortWord(quint16 port) {
    log.append(QStringLiteral("inw %1").arg(port, 0, 16));
    // One position serves all ports, so words go out in the order read, whichever port asks.
    return m_dataRead < dataWords.size() ? dataWords.at(m_dataRead++) : quint16(0);
}

bool DiskDevicesFake::writePortByte(quint16 port, quint8 value) {
    log.append(QStringLiteral("out %1=%2").arg(port, 0, 16).arg(value, 0, 16));
    return true;
}
