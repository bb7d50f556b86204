// The first physical adapter's stable address (see the header).
#include "NetworkAdapters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kAddressSize = 6;
constexpr int kMaxAddressLength = 32;   // MAX_ADDR_LEN of the kernel's netdevice.h
constexpr const char* kEtherType = "1"; // ARPHRD_ETHER: six-byte addresses
// addr_assign_type values (include/uapi/linux/netdevice.h) whose address says nothing about the
// hardware: made up at random by the kernel, or set from user space.
constexpr const char* kAddressRandom = "1";
constexpr const char* kAddressSetByUser = "3";

QByteArray readSmall(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096).trimmed();
}

bool usable(const QByteArray& address) {
    return address.size() == kAddressSize && address.count('\0') != kAddressSize;
}

} // namespace

NetworkAdapters::NetworkAdapters(QString root, PermanentAddress permanent)
    : m_root(std::move(root)), m_permanent(std::move(permanent)) {
    if (!m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
    if (!m_permanent && m_root == QLatin1String("/"))
        m_permanent = &NetworkAdapters::kernelPermanentAddress;
}

QByteArray NetworkAdapters::kernelPermanentAddress(const QString& interface) {
    const QByteArray name = interface.toLocal8Bit();
    if (name.size() >= IFNAMSIZ)
        return {};
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    // The request ends in a flexible array: room for the longest address the kernel may write.
    alignas(ethtool_perm_addr) unsigned char buffer[sizeof(ethtool_perm_addr) + kMaxAddressLength] = {};
    auto* request = reinterpret_cast<ethtool_perm_addr*>(buffer);
    request->cmd = ETHTOOL_GPERMADDR;
    request->size = kMaxAddressLength;
    ifreq ifr{};
    std::memcpy(ifr.ifr_name, name.constData(), size_t(name.size()));
    ifr.ifr_data = reinterpret_cast<char*>(buffer);
    const bool ok = ::ioctl(fd, SIOCETHTOOL, &ifr) == 0;
    ::close(fd);
    if (!ok || request->size != kAddressSize)
        return {};
    return QByteArray(reinterpret_cast<const char*>(buffer + sizeof(ethtool_perm_addr)), kAddressSize);
}

QByteArray NetworkAdapters::stableAddress(const QString& interface) const {
    if (m_permanent)
        if (const QByteArray permanent = m_permanent(interface); usable(permanent))
            return permanent;
    // Without a permanent address the current one stands in, unless the kernel says it is not the
    // hardware's.
    const QString dir = m_root + QStringLiteral("sys/class/net/") + interface;
    const QByteArray assigned = readSmall(dir + QStringLiteral("/addr_assign_type"));
    if (assigned == kAddressRandom || assigned == kAddressSetByUser)
        return {};
    const QByteArray current = QByteArray::fromHex(readSmall(dir + QStringLiteral("/address")).replace(':', ""));
    return usable(current) ? current : QByteArray();
}

QString NetworkAdapters::firstAdapter() const {
    const QDir net(m_root + QStringLiteral("sys/class/net"));
    QString best;
    long bestIndex = 0;
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString dir = net.filePath(name);
        // Bridges, veth pairs, tunnels, ifb and loopback live under /sys/devices/virtual; their
        // addresses are made up at each boot or container start.
        if (QFileInfo(dir).canonicalFilePath().contains(QStringLiteral("/devices/virtual/")))
            continue;
        if (readSmall(dir + QStringLiteral("/type")) != kEtherType)
            continue;
        bool ok = false;
        const long index = readSmall(dir + QStringLiteral("/ifindex")).toLong(&ok);
        if (!ok || (!best.isEmpty() && index >= bestIndex) || stableAddress(name).isEmpty())
            continue;
        best = name;
        bestIndex = index;
    }
    return best;
}

QByteArray NetworkAdapters::address() const {
    const QString name = firstAdapter();
    return name.isEmpty() ? QByteArray() : stableAddress(name);
}
