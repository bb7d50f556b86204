// The machine facts the computer identifier is built from: the serial of the first whole disk as
// its storage descriptor reports it, the ATA identify data of that disk, the processor's CPUID
// leaves, the hardware address of the first physical network adapter and the BIOS date. Each
// answers with its data or with nothing; the identifier's logic treats an exception like nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct CpuidRegs {
    quint32 eax = 0;
    quint32 ebx = 0;
    quint32 ecx = 0;
    quint32 edx = 0;
};

class MachineFacts {
public:
    virtual ~MachineFacts() = default;
    // The name of the whole disk that storageSerial() and ataIdentify() describe; empty without one.
    virtual QString diskName() = 0;
    // The storage serial of the first whole disk as single-byte text, empty when it has none.
    virtual QByteArray storageSerial() = 0;
    // The 512 bytes of ATA IDENTIFY data of the first whole disk as the drive sends them (texts
    // two characters a word, the first in the high byte); empty without privileges or ATA disk.
    virtual QByteArray ataIdentify() = 0;
    // The registers after CPUID with this leaf in EAX; nothing on processors without CPUID.
    virtual std::optional<CpuidRegs> cpuid(quint32 leaf) = 0;
    // The six-byte hardware address of the first physical network adapter; empty when none.
    virtual QByteArray adapterAddress() = 0;
    // The firmware's release date as text (MM/DD/YYYY); empty when unknown.
    virtual QString biosDate() = 0;
};
