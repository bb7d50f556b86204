// The management-service probe: the disk-drive object of the physical drive gives geometry, model,
// firmware and serial; a drive object without a serial is completed from its physical-media object.
#include "THDDInfo.h"

#include "DiskProbeState.h"

namespace {

QString physicalDriveKey(int n) {
    return QStringLiteral("'\\\\\\\\.\\\\PHYSICALDRIVE%1'").arg(n);
}

QString scalarText(const QVariant& value, int cimType) {
    switch (cimType) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        return QString::number(value.toLongLong());
    case 4:
    case 5:
        return QString::number(value.toDouble());
    case 8:
    case 21:
    case 101:
    case 102:
        return value.toString();
    case 11:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return {};
    }
}

// A property value as text by its CIM type; arrays have their elements joined by "|".
QString propertyText(const WmiProperty& property) {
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

qint32 number(const QString& text) {
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    return ok ? value : 0;
}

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
    b.setWord(0, 0x0040);
    if (name == QLatin1String("totalcylinders"))
        b.setWord(1, quint16(number(value)));
    else if (name == QLatin1String("totalheads"))
        b.setWord(3, quint16(number(value)));
    else if (name == QLatin1String("totalsectors"))
        b.setDword(IdentifyBuffer::LbaSectorsAt, quint32(number(value)));
    else if (name == QLatin1String("sectorspertrack"))
        b.setWord(6, quint16(number(value)));
    else if (name == QLatin1String("bytespersector"))
        b.setWord(5, quint16(number(value)));
    b.setWord(4, quint16(b.word(6) * b.word(5)));
    if (name == QLatin1String("serialnumber"))
        DecodeSerialText(value.toLatin1(), b.field(IdentifyBuffer::SerialAt));
    else if (name == QLatin1String("firmwarerevision"))
        writeLeft(b.field(IdentifyBuffer::RevisionAt), value, IdentifyBuffer::RevisionLen);
    else if (name == QLatin1String("model"))
        writeLeft(b.field(IdentifyBuffer::ModelAt), value, IdentifyBuffer::ModelLen);
}

void THDDInfo::GetDevInfoWMI(int n) {
    DiskProbeState& s = probeState();
    s.identify.zero();
    const auto drives =
        m_devices.wmiQuery(QStringLiteral("SELECT * FROM Win32_DIskDrive WHERE DeviceID = ") + physicalDriveKey(n));
    if (!drives || drives->isEmpty())
        raiseProbeError("GetDevInfoWMI filed!");
    for (const WmiProperty& property : drives->first())
        storeWmiProperty(property);
    if (s.identify.byte(IdentifyBuffer::SerialAt) != 0)
        return;
    const auto media = m_devices.wmiQuery(QStringLiteral("SELECT SerialNumber FROM Win32_PhysicalMedia  WHERE Tag = ") +
                                          physicalDriveKey(n));
    if (!media)
        raiseProbeError("GetDevInfoWMI filed!");
    if (media->isEmpty())
        return;
    QString serial;
    for (const WmiProperty& property : media->first())
        if (property.name.toLower() == QLatin1String("serialnumber") && property.cimType == 8)
            serial = propertyText(property);
    DecodeSerialText(serial.toLatin1(), s.identify.field(IdentifyBuffer::SerialAt));
}
