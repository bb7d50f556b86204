// The management-service probe: the disk-drive object of the physical drive gives geometry, model,
// firmware and serial; a drive object without a serial is completed from its physical-media object.
#include "THDDInfo.h"

#include "DiskProbeState.h"

namespace {

// The literal passes through two escapings, C++ and then the query language. For n = 0 the query
// holds '\\\\.\\PHYSICALDRIVE0', quotes included, which the service reads as \\.\PHYSICALDRIVE0.
QString physicalDriveKey(int n) {
    return QStringLiteral("'\\\\\\\\.\\\\PHYSICALDRIVE%1'").arg(n);
}

QString scalarText(const QVariant& value, int cimType) {
    switch (cimType) {
    case Cim::kSint16:
    case Cim::kSint32:
    case Cim::kSint8:
    case Cim::kUint8:
    case Cim::kUint16:
    case Cim::kUint32:
    case Cim::kSint64:
        return QString::number(value.toLongLong());
    case Cim::kReal32:
    case Cim::kReal64:
        return QString::number(value.toDouble());
    // The service hands 64-bit unsigned values over as strings, so they are passed on as text
    // without going through a signed number.
    case Cim::kString:
    case Cim::kUint64:
    case Cim::kDateTime:
    case Cim::kReference:
        return value.toString();
    case Cim::kBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return {};
    }
}

// A property value as text by its CIM type; arrays have their elements joined by "|".
QString propertyText(const WmiProperty& property) {
    // A missing value becomes empty text, which number() turns into 0 and writeLeft() into no
    // bytes at all.
    if (property.value.isNull() || !property.value.isValid())
        return {};
    if (property.value.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& element : property.value.toList())
            parts.append(scalarText(element, property.cimType));
        return parts.join(QLatin1Char('|'));
    }
    return scalarText(property.value, property.cimType);
}

// Text that is not a whole decimal number, or lies outside the qint32 range, gives 0, the same as
// a missing value.
qint32 number(const QString& text) {
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    return ok ? value : 0;
}

// Writes neither padding nor a terminator: bytes past the text keep what they held, so the field
// must be zeroed beforehand. One character gives at most one byte, so max bounds the bytes too.
void writeLeft(quint8* field, const QString& text, int max) {
    const QByteArray bytes = text.left(max).toLatin1();
    std::copy(bytes.begin(), bytes.end(), field);
}

} // namespace

void THDDInfo::storeWmiProperty(const WmiProperty& property) {
    DiskProbeState& s = probeState();
    IdentifyBuffer& b = s.identify;
    const QString name = property.name.toLower();
    const QString value = propertyText(property);
    s.scsiStyle = false;
    b.setWord(Ata::kWordConfig, Ata::kConfigFixed);
    if (name == QLatin1String("totalcylinders"))
        b.setWord(Ata::kWordCylinders, quint16(number(value)));
    else if (name == QLatin1String("totalheads"))
        b.setWord(Ata::kWordHeads, quint16(number(value)));
    else if (name == QLatin1String("totalsectors"))
        b.setDword(IdentifyBuffer::kLbaSectorsAt, quint32(number(value)));
    else if (name == QLatin1String("sectorspertrack"))
        b.setWord(Ata::kWordSectorsPerTrack, quint16(number(value)));
    else if (name == QLatin1String("bytespersector"))
        b.setWord(Ata::kWordBytesPerSector, quint16(number(value)));
    // Recomputed on every call because the two factors may arrive in either order. The product
    // stays 0 until both are in: 63 sectors of 512 bytes then give 32256. The cast keeps the low
    // 16 bits.
    b.setWord(Ata::kWordBytesPerTrack, quint16(b.word(Ata::kWordSectorsPerTrack) * b.word(Ata::kWordBytesPerSector)));
    if (name == QLatin1String("serialnumber"))
        DecodeSerialText(value.toLatin1(), b.field(IdentifyBuffer::kSerialAt));
    else if (name == QLatin1String("firmwarerevision"))
        writeLeft(b.field(IdentifyBuffer::kRevisionAt), value, IdentifyBuffer::kRevisionLen);
    else if (name == QLatin1String("model"))
        writeLeft(b.field(IdentifyBuffer::kModelAt), value, IdentifyBuffer::kModelLen);
}

void THDDInfo::GetDevInfoWMI(int n) {
    DiskProbeState& s = probeState();
    // Properties the drive object lacks must read as zero, and the serial test below depends on
    // it.
    s.identify.zero();
    const auto drives =
        m_devices.wmiQuery(QStringLiteral("SELECT * FROM Win32_DIskDrive WHERE DeviceID = ") + physicalDriveKey(n));
    // raiseProbeError must not return, since the result is dereferenced right after.
    if (!drives || drives->isEmpty())
        raiseProbeError("GetDevInfoWMI filed!");
    for (const WmiProperty& property : drives->first())
        storeWmiProperty(property);
    // A first byte still zero means that no serial was stored.
    if (s.identify.byte(IdentifyBuffer::kSerialAt) != 0)
        return;
    const auto media = m_devices.wmiQuery(QStringLiteral("SELECT SerialNumber FROM Win32_PhysicalMedia  WHERE Tag = ") +
                                          physicalDriveKey(n));
    if (!media)
        raiseProbeError("GetDevInfoWMI filed!");
    // Unlike a failed query, an empty answer is accepted: the geometry, model and firmware already
    // stored stay, with the serial left blank.
    if (media->isEmpty())
        return;
    QString serial;
    // Only a string-typed serial counts; without one, empty text goes to the decoder.
    for (const WmiProperty& property : media->first())
        if (property.name.toLower() == QLatin1String("serialnumber") && property.cimType == Cim::kString)
            serial = propertyText(property);
    DecodeSerialText(serial.toLatin1(), s.identify.field(IdentifyBuffer::kSerialAt));
}
