// Builds identify data and INQUIRY data for the disk probe tests, the way drives send them.
#pragma once

#include <QByteArray>
#include <QtEndian>

struct IdentifyFields {
    quint16 config = 0x0040;
    quint16 cylinders = 0, heads = 0, bytesPerTrack = 0, bytesPerSector = 0, sectorsPerTrack = 0;
    QByteArray serial, revision, model;
    quint16 bufferUnits = 0, ecc = 0;
    quint32 lbaSectors = 0;
};

inline void putWord(QByteArray& d, int word, quint16 v) {
    qToLittleEndian(v, d.data() + word * 2);
}

// Raw ATA IDENTIFY DEVICE data: texts blank-padded with the two characters of each word exchanged.
inline QByteArray rawIdentify(const IdentifyFields& f) {
    QByteArray d(512, '\0');
    putWord(d, 0, f.config);
    putWord(d, 1, f.cylinders);
    putWord(d, 3, f.heads);
    putWord(d, 4, f.bytesPerTrack);
    putWord(d, 5, f.bytesPerSector);
    putWord(d, 6, f.sectorsPerTrack);
    putWord(d, 21, f.bufferUnits);
    putWord(d, 22, f.ecc);
    qToLittleEndian(f.lbaSectors, d.data() + 120);
    auto text = [&](int at, int len, const QByteArray& s) {
        QByteArray t = s.leftJustified(len, ' ', true);
        for (int i = 0; i < len; i += 2)
            std::swap(t[i], t[i + 1]);
        d.replace(at, len, t);
    };
    if (!f.serial.isNull())
        text(20, 20, f.serial);
    text(46, 8, f.revision);
    text(54, 40, f.model);
    return d;
}

// Standard INQUIRY data of `size` bytes with the peripheral type and the blank-padded texts; the
// bytes from 36 on hold the vendor-specific serial when one is given.
inline QByteArray inquiryData(quint8 type, const QByteArray& vendor, const QByteArray& product,
                              const QByteArray& revision, const QByteArray& serial = {}, int size = 96) {
    QByteArray d(size, '\0');
    d[0] = char(type);
    d.replace(8, 8, vendor.leftJustified(8, ' ', true));
    d.replace(16, 16, product.leftJustified(16, ' ', true));
    d.replace(32, 4, revision.leftJustified(4, ' ', true));
    if (!serial.isEmpty())
        d.replace(36, 20, serial.leftJustified(20, ' ', true));
    return d.left(size);
}
