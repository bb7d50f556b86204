// Writer and reader of the data file's flat layout.
//
// Header: byte n + 1, byte n, the n-byte version tag; the fields start at 1 + the first byte.
// A text is a 16-bit length F = 4 x (code units), then the units, one zero unit and zero filler
// up to F bytes; F = 0 is the empty text. Counts are "entries minus one", so -1 is an empty list.
// The reader checks every length against what is left and stops at the first field that does
// not fit: the fields before it stay, and a record is appended only when it is whole. A count is
// checked before its list is read: every record takes at least its fixed fields and empty texts,
// so a count whose records cannot fit in what is left (or above the list's limit) is damage, and
// no record of that list is made.
#include "DataFileContent.h"

#include "StartPassword.h"
#include "Weekdays.h"

#include <QtEndian>

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The longest text a 16-bit F can describe.
constexpr qsizetype kMaxTextUnits = 0xFFFF / 4;

// The fewest bytes one record takes: its fixed fields, and 2 for each text (all of them empty).
constexpr qsizetype kMinImapRecord = 2 + 2 + 4;
constexpr qsizetype kMinAccountRecord = 5 * 2 + 4;
constexpr qsizetype kMinReminderRecord = 2 + 8 + 4 + 1;

class Writer {
public:
    void byte(quint8 v) { m_b.append(char(v)); }
    void flag(bool v) { byte(v ? 1 : 0); }
    void int32(qint32 v) {
        char buf[4];
        qToLittleEndian<qint32>(v, buf);
        m_b.append(buf, 4);
    }
    void float64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char buf[8];
        qToLittleEndian<quint64>(bits, buf);
        m_b.append(buf, 8);
    }
    void text(const QString& s) {
        const qsizetype k = std::min(s.size(), kMaxTextUnits);
        const quint16 f = quint16(4 * k);
        char buf[2];
        qToLittleEndian<quint16>(f, buf);
        m_b.append(buf, 2);
        if (k == 0)
            return;
        const qsizetype start = m_b.size();
        m_b.append(f, '\0');
        for (qsizetype i = 0; i < k; ++i)
            qToLittleEndian<quint16>(s.at(i).unicode(), m_b.data() + start + 2 * i);
    }
    QByteArray take() { return std::move(m_b); }

private:
    QByteArray m_b;
};

class Reader {
public:
    Reader(const QByteArray& b, qsizetype pos) : m_b(b), m_pos(pos) {}
    bool byte(quint8& v) {
        if (!need(1))
            return false;
        v = quint8(m_b[m_pos++]);
        return true;
    }
    bool flag(bool& v) {
        quint8 b;
        if (!byte(b))
            return false;
        v = b != 0;
        return true;
    }
    bool int32(qint32& v) {
        if (!need(4))
            return false;
        v = qFromLittleEndian<qint32>(m_b.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool float64(double& v) {
        if (!need(8))
            return false;
        const quint64 bits = qFromLittleEndian<quint64>(m_b.constData() + m_pos);
        std::memcpy(&v, &bits, sizeof v);
        m_pos += 8;
        return true;
    }
    bool text(QString& v) {
        if (!need(2))
            return false;
        const quint16 f = qFromLittleEndian<quint16>(m_b.constData() + m_pos);
        if (!need(2 + qsizetype(f)))
            return false;
        m_pos += 2;
        const char* p = m_b.constData() + m_pos;
        QString s;
        for (int i = 0; i + 1 < f; i += 2) {
            const quint16 unit = qFromLittleEndian<quint16>(p + i);
            if (unit == 0)
                break;
            s.append(QChar(unit));
        }
        m_pos += f;
        v = s;
        return true;
    }

    // A list count ("entries minus one") into the number of entries to read, refusing one above
    // `limit` or one whose records cannot fit in the bytes left.
    bool count(qsizetype& entries, qint32 limit, qsizetype minRecord) {
        qint32 c = 0;
        if (!int32(c))
            return false;
        entries = c < 0 ? 0 : qsizetype(c) + 1;
        return entries <= limit && need(entries * minRecord);
    }

private:
    bool need(qsizetype n) const { return m_pos >= 0 && n <= m_b.size() - m_pos; }
    const QByteArray& m_b;
    qsizetype m_pos;
};

void cut(QString& s, int limit) {
    if (s.size() > limit)
        s.truncate(limit);
}

} // namespace

void cutTextsToLimits(AppState& s) {
    TNastr& n = s.Nastr;
    cut(n.FZvuk, kMaxFileNameLength);
    cut(n.FZvukN, kMaxFileNameLength);
    cut(n.FileLang, kMaxFileNameLength);
    cut(s.TekKompId, kMaxKompIdLength);
    for (auto& im : s.ListImap) {
        cut(im->Url, kMaxDirectoryTextLength);
        cut(im->UrlImap, kMaxDirectoryTextLength);
    }
    for (auto& em : s.ListEm)
        for (QString* t : {&em->Domain, &em->UrlVhod, &em->Login, &em->Parol, &em->HostIMAP})
            cut(*t, kMaxRecordTextLength);
    for (auto& sob : s.ListSob)
        cut(sob->Name, kMaxRecordTextLength);
    if (isOldPlainPassword(n.PassZapusk))
        n.PassZapusk = NovyiPass(n.PassZapusk);
}

namespace {

// A text as the reader gives it back: no longer than a text field can describe, and ending at
// its first zero unit.
QString asReadBack(const QString& s) {
    const QString t = s.left(kMaxTextUnits);
    const qsizetype zero = t.indexOf(QChar(0));
    return zero < 0 ? t : t.left(zero);
}

} // namespace

QByteArray accountPasswordBinding(const QString& login, const QString& domain, const QString& host) {
    // Each part with its length in front, so that no two different triples give the same bytes.
    QByteArray out("lorvu-mail account");
    for (const QString& part : {login, domain, host}) {
        const QByteArray utf8 = asReadBack(part).toUtf8();
        char len[4];
        qToLittleEndian<quint32>(quint32(utf8.size()), len);
        out.append(len, 4);
        out.append(utf8);
    }
    return out;
}

QString storedAccountPassword(const QString& plain, const QByteArray& binding, DataProtection& protection) {
    const QByteArray sealed = protection.Protect(plain.left(kMaxRecordTextLength).toUtf8(), binding);
    const QString text = QString::fromLatin1(sealed.toBase64());
    // A stored text of 99 characters or fewer would read back as a plain password.
    if (text.size() <= kMaxRecordTextLength)
        throw std::runtime_error("the protected password came out too short");
    return text;
}

QString accountPasswordFromStored(const QString& stored, const QByteArray& binding, DataProtection& protection) {
    if (stored.size() <= kMaxRecordTextLength)
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const auto plain = protection.Unprotect(decoded.decoded, binding);
    return plain ? QString::fromUtf8(*plain) : QString();
}

namespace {

// A list above its limit would make a file that the next start refuses.
void checkListLimits(const AppState& s) {
    if (s.ListImap.size() <= size_t(kMaxImapEntries) && s.ListEm.size() <= size_t(kMaxAccounts) &&
        s.ListSob.size() <= size_t(kMaxReminders))
        return;
    throw std::runtime_error(QStringLiteral("The file holds at most %1 directory entries, %2 accounts and %3 "
                                            "reminders.")
                                 .arg(kMaxImapEntries)
                                 .arg(kMaxAccounts)
                                 .arg(kMaxReminders)
                                 .toStdString());
}

// The version tag, with the length byte in front of it.
void writeHeader(Writer& w, const QByteArray& tag) {
    w.byte(quint8(tag.size() + 1));
    w.byte(quint8(tag.size()));
    for (char c : tag)
        w.byte(quint8(c));
}

void writeMailSettings(Writer& w, const AppState& s) {
    const TNastr& n = s.Nastr;
    w.byte(n.SkinIndex);
    w.int32(n.ProvEmSek);
    w.flag(n.IspZvuk);
    w.text(n.FZvuk);
    w.int32(n.ShirOknaZvuk);
    w.int32(n.VisOknaZvuk);
    w.byte(n.VidOknaZvuk);
    w.int32(n.VremPokVspOkn);
    w.flag(n.VTray);
    w.flag(n.OtobrTextEm);
    w.flag(n.AutoZagr);
    w.flag(n.PovtorZvuk);
    w.int32(n.PovtorZvukI);
    w.text(s.TekKompId);
    w.flag(n.ProvVseSrazu);
}

// Each list is written as its count less one, then its records.
void writeLists(Writer& w, const AppState& s, DataProtection& protection) {
    w.int32(qint32(s.ListImap.size()) - 1);
    for (const auto& im : s.ListImap) {
        w.text(im->Url);
        w.text(im->UrlImap);
        w.int32(im->PortImap);
    }
    w.int32(qint32(s.ListEm.size()) - 1);
    for (const auto& em : s.ListEm) {
        w.text(em->Domain);
        w.text(em->UrlVhod);
        w.text(em->Login);
        w.text(
            storedAccountPassword(em->Parol, accountPasswordBinding(em->Login, em->Domain, em->HostIMAP), protection));
        w.text(em->HostIMAP);
        w.int32(em->PortIMAP);
    }
    w.int32(qint32(s.ListSob.size()) - 1);
    for (const auto& sob : s.ListSob) {
        w.text(sob->Name);
        w.float64(sob->Time);
        w.int32(sob->Date);
        w.byte(MaskaNedeli(*sob));
    }
}

void writeReminderAndProtectionSettings(Writer& w, const TNastr& n) {
    w.int32(n.ZaSkolkPredupr);
    w.flag(n.PokSegodSob);
    w.flag(n.UdalProshSob);
    w.flag(n.IspZvukN);
    w.text(n.FZvukN);
    w.flag(n.PovtorZvukN);
    w.int32(n.PovtorZvukIN);
    w.byte(n.Lang);
    w.text(n.FileLang);
    w.flag(n.ZapuskPass);
    w.text(n.PassZapusk);
    w.flag(n.OtklSystBezop);
    w.flag(n.VklSystBezop);
    w.int32(n.DataPass);
}

// Room the format keeps for later versions, and the closing length byte.
void writeTail(Writer& w, const QByteArray& tag) {
    for (int i = 0; i < 5; ++i)
        w.byte(0);
    for (int i = 0; i < 4; ++i)
        w.int32(0);
    for (int i = 0; i < 3; ++i)
        w.float64(0);
    for (int i = 0; i < 4; ++i)
        w.text(VersFaila);
    w.byte(quint8(tag.size() + 1));
}

} // namespace

QByteArray buildContent(const AppState& s, DataProtection& protection) {
    checkListLimits(s);
    const QByteArray tag = VersFaila.toLatin1();
    Writer w;
    writeHeader(w, tag);
    writeMailSettings(w, s);
    writeLists(w, s, protection);
    writeReminderAndProtectionSettings(w, s.Nastr);
    writeTail(w, tag);
    return w.take();
}

namespace {

bool readImap(Reader& r, AppState& s) {
    qsizetype n = 0;
    if (!r.count(n, kMaxImapEntries, kMinImapRecord))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        auto im = std::make_unique<AListImap>();
        if (!(r.text(im->Url) && r.text(im->UrlImap) && r.int32(im->PortImap)))
            return false;
        s.ListImap.push_back(std::move(im));
    }
    return true;
}

bool readAccounts(Reader& r, AppState& s, DataProtection& protection) {
    qsizetype n = 0;
    if (!r.count(n, kMaxAccounts, kMinAccountRecord))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        auto em = s.newAccount();
        QString stored;
        if (!(r.text(em->Domain) && r.text(em->UrlVhod) && r.text(em->Login) && r.text(stored) &&
              r.text(em->HostIMAP) && r.int32(em->PortIMAP)))
            return false;
        em->Parol =
            accountPasswordFromStored(stored, accountPasswordBinding(em->Login, em->Domain, em->HostIMAP), protection);
        s.ListEm.push_back(std::move(em));
    }
    return true;
}

bool readReminders(Reader& r, AppState& s) {
    qsizetype n = 0;
    if (!r.count(n, kMaxReminders, kMinReminderRecord))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        auto sob = std::make_unique<AListSob>();
        quint8 mask = 0;
        if (!(r.text(sob->Name) && r.float64(sob->Time) && r.int32(sob->Date) && r.byte(mask)))
            return false;
        DnNedelIzMaski(*sob, mask);
        s.ListSob.push_back(std::move(sob));
    }
    return true;
}

// The fields after the header; false at the first one that is damaged or missing.
bool readFields(Reader& r, bool v219a, AppState& s, DataProtection& protection) {
    TNastr& t = s.Nastr;
    // Each step reads straight into the state, so everything before a damaged field stays.
    const bool settings = r.byte(t.SkinIndex) && r.int32(t.ProvEmSek) && r.flag(t.IspZvuk) && r.text(t.FZvuk) &&
                          r.int32(t.ShirOknaZvuk) && r.int32(t.VisOknaZvuk) && r.byte(t.VidOknaZvuk) &&
                          r.int32(t.VremPokVspOkn) && r.flag(t.VTray) && r.flag(t.OtobrTextEm) && r.flag(t.AutoZagr) &&
                          r.flag(t.PovtorZvuk) && r.int32(t.PovtorZvukI) && r.text(t.KompId) && r.flag(t.ProvVseSrazu);
    if (!settings || !readImap(r, s) || !readAccounts(r, s, protection) || !readReminders(r, s))
        return false;
    const bool rest = r.int32(t.ZaSkolkPredupr) && r.flag(t.PokSegodSob) && r.flag(t.UdalProshSob) &&
                      r.flag(t.IspZvukN) && r.text(t.FZvukN) && r.flag(t.PovtorZvukN) && r.int32(t.PovtorZvukIN) &&
                      r.byte(t.Lang) && r.text(t.FileLang) && r.flag(t.ZapuskPass) && r.text(t.PassZapusk);
    if (!rest)
        return false;
    // 2.19a ends its settings here; the protection switches keep their defaults.
    return v219a || (r.flag(t.OtklSystBezop) && r.flag(t.VklSystBezop) && r.int32(t.DataPass));
}

} // namespace

ContentReadResult parseContent(const QByteArray& content, AppState& s, DataProtection& protection) {
    ContentReadResult res;
    if (content.size() < 2)
        return res;
    const int n = quint8(content[1]);
    if (content.size() < 2 + n)
        return res;
    res.version = QString::fromLatin1(content.constData() + 2, n);
    const bool v219a = res.version == QLatin1String("2.19a");
    res.known = v219a || res.version == QLatin1String("2.19b");
    if (!res.known)
        return res;

    Reader r(content, 1 + qsizetype(quint8(content[0])));
    try {
        res.complete = readFields(r, v219a, s, protection);
    } catch (const std::bad_alloc&) {
        // A file too large for the memory left reads like a damaged one: what came first stays.
        res.complete = false;
    }
    return res;
}
