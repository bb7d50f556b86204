// The identifier's sources; see the header. The arithmetic of the BIOS-date value is the signed
// 32-bit kind with wrap-around, done on unsigned numbers so that it is defined in C++.
#include "KompIdSources.h"

#include "AtaIdentify.h"
#include "TrimBlanks.h"

#include <algorithm>

namespace {

// True for an empty text as well, so a blank serial takes the hexadecimal branch and comes out
// empty.
bool allHex(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
    });
}

QString hex8(quint32 v) {
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

quint32 signature(MachineFacts& facts) {
    const auto leaf1 = facts.cpuid(1);
    return leaf1 ? leaf1->eax : 0;
}

quint32 absolute(quint32 v) {
    return qint32(v) < 0 ? 0u - v : v; // the lowest number stays itself, as in 32-bit hardware
}

} // namespace

QString StorageSerialValue(const QByteArray& raw) {
    const qsizetype zero = raw.indexOf('\0');
    const QString text = trimBlanks(QString::fromLatin1(zero >= 0 ? raw.left(zero) : raw));
    QString out;
    if (allHex(text)) {
        // An odd number of hex digits gives an empty value, not an error.
        if (text.size() % 2 != 0)
            return {};
        for (qsizetype i = 0; i < text.size(); i += 4) {
            if (i + 4 > text.size())
                throw KompIdError("hexadecimal serial ends in half a group");
            // The bytes of each group change places: "4142" becomes "BA".
            const QByteArray pair = QByteArray::fromHex(text.mid(i, 4).toLatin1());
            out += QChar(uchar(pair[1]));
            out += QChar(uchar(pair[0]));
        }
    } else {
        // A last character without a partner is dropped: "WD12X" gives "DW21".
        for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
            out += text[i + 1];
            out += text[i];
        }
    }
    return trimBlanks(out);
}

QString SmartSerialValue(const QByteArray& identify) {
    if (identify.size() < Ata::kIdentifySize)
        return {};
    QString out;
    // Each word holds its first character in the high byte, which comes second in memory. Padding
    // blanks stay in the result; NormIdPart drops them.
    for (int i = Ata::kWordSerialFirst * 2; i <= Ata::kWordSerialLast * 2; i += 2) {
        out += QChar(uchar(identify[i + 1]));
        out += QChar(uchar(identify[i]));
    }
    return out;
}

QString GetCpuText(MachineFacts& facts) {
    const auto leaf1 = facts.cpuid(1);
    if (!leaf1)
        return {};
    const CpuidRegs leaf3 = facts.cpuid(3).value_or(CpuidRegs{});
    const quint32 sig = leaf1->eax;
    // Only the second nibble is written in hexadecimal; the other fields are decimal, so a nibble
    // of 10 gives "10".
    QString text = QString::number(sig & 0xF) + QString::number((sig >> 4) & 0xF, 16).toUpper() +
                   QString::number((sig >> 8) & 0xF) + QString::number((sig >> 12) & 0xF) +
                   QString::number((sig >> 16) & 0xF) + QString::number((sig >> 20) & 0xFF) + hex8(sig) +
                   hex8(leaf3.edx) + hex8(leaf3.ecx);
    // Zeros go too, so an absent leaf 3 adds nothing. Signature 000906EA with leaf 3 all zero
    // leaves "1E6996EA": eight characters, hence no prefix.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return !((u >= u'1' && u <= u'9') || (u >= u'A' && u <= u'Z'));
    });
    if (text.size() >= 5 && text.size() <= 7)
        text.prepend(kCpuPrefix);
    return text;
}

QString GetMacText(MachineFacts& facts) {
    const QByteArray address = facts.adapterAddress();
    if (address.size() != 6)
        return {};
    QString text = QString::fromLatin1(address.toHex().toUpper());
    // Characters are reversed, not bytes: 001A2B3C4D5E becomes E5D4C3B2A100. NormIdPart keeps the
    // last eight, so the identifier depends on the address's first four bytes.
    std::reverse(text.begin(), text.end());
    return text;
}

QString GetBiosText(MachineFacts& facts) {
    QString date = facts.biosDate();
    date.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return !((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'));
    });
    bool ok = false;
    // Remaining capital letters, an empty date or a number beyond 32 bits make this fail and
    // select the fallback.
    qint32 n = date.toInt(&ok, 10);
    if (!ok)
        n = kBiosFallback;
    const quint32 g = absolute(signature(facts));
    const quint32 un = quint32(n);
    // Without CPUID g is 0 and m equals un, so both halves match: date number 10220 gives
    // "PDCPDC".
    const quint32 m = absolute(g * un + un);
    return ToBase26(un) + ToBase26(m);
}

QString ToBase26(quint32 n) {
    QString out;
    // The body runs once even for zero, which yields "A"; 241019 gives "NSNZ".
    do {
        out.prepend(QChar(u'A' + n % 26));
        n /= 26;
    } while (n != 0);
    return out;
}
