// The hardware address of this computer's first physical network adapter, read in one place. The
// address must not change while the computer stays the same, so it is the adapter's permanent
// (burned-in) address where the driver reports one; an address that the kernel made up or that user
// space set (Wi-Fi address randomisation, a cloned address) is never used. Paths hang off one root
// folder so tests can lay out a /sys of their own; the permanent address is asked through a
// function so that they can stand in for the kernel there too.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class NetworkAdapters {
public:
    // The permanent address of an interface by name; empty when the driver reports none.
    using PermanentAddress = std::function<QByteArray(const QString& interface)>;

    // With the real root the permanent address comes from the kernel (ETHTOOL_GPERMADDR); under any
    // other root from `permanent`, or from nowhere when it is empty.
    explicit NetworkAdapters(QString root = QStringLiteral("/"), PermanentAddress permanent = {});

    // The physical Ethernet-type interface with the lowest index whose stable address can be read,
    // or empty.
    QString firstAdapter() const;
    // Its six-byte address, or empty.
    QByteArray address() const;

    // ETHTOOL_GPERMADDR on a datagram socket; needs no privileges.
    static QByteArray kernelPermanentAddress(const QString& interface);

private:
    QByteArray stableAddress(const QString& interface) const;

    QString m_root;
    PermanentAddress m_permanent;
};
