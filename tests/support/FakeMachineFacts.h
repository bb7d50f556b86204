// Machine facts set by a test. A fact can be made to throw, which the identifier must absorb.
#pragma once

#include "MachineFacts.h"

#include <map>
#include <stdexcept>

class FakeMachineFacts : public MachineFacts {
public:
    QString disk = QStringLiteral("sda");
    QByteArray storage;
    QByteArray identify;
    std::map<quint32, CpuidRegs> leaves; // empty: no CPUID at all
    QByteArray adapter;
    QString bios;
    bool storageThrows = false;
    bool identifyThrows = false;
    bool adapterThrows = false;
    // Both counters go up before the throw is decided, so a query that fails is counted too and a
    // test can tell whether a failing one was asked again.
    int storageCalls = 0;
    int identifyCalls = 0;

    QString diskName() override { return disk; }
    QByteArray storageSerial() override {
        ++storageCalls;
        if (storageThrows)
            throw std::runtime_error("storage query failed");
        return storage;
    }
    QByteArray ataIdentify() override {
        ++identifyCalls;
        if (identifyThrows)
            throw std::runtime_error("identify failed");
        return identify;
    }
    std::optional<CpuidRegs> cpuid(quint32 leaf) override {
        if (leaves.empty())
            return std::nullopt;
        // Once `leaves` holds anything, a leaf missing from it gives a default CpuidRegs, not
        // nullopt. With only leaf 1 set, cpuid(1) returns its registers and cpuid(0) default ones.
        const auto it = leaves.find(leaf);
        return it != leaves.end() ? it->second : CpuidRegs{};
    }
    QByteArray adapterAddress() override {
        if (adapterThrows)
            throw std::runtime_error("adapter query failed");
        return adapter;
    }
    QString biosDate() override { return bios; }
};
