// The data file on real disk: a full round trip, the byte layout of its fields, the 2.19a
// fixture, the cuts, the stored forms of both kinds of password, saves that cannot complete, and
// damaged files at start-up.
#include "DataFile.h"
#include "Fakes.h"
#include "Lzss.h"
#include "MachineKeyProtection.h"
#include "StartPassword.h"
#include "Weekdays.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened and an empty file both give an empty array, so a check against
// non-empty bytes also proves that the file is there.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY leaves only this helper; the test is marked as failed but its caller runs on.
// The bytes are on disk when the helper returns, because the QFile destructor closes the file.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Undoes the LZSS layer only, so tests can look at fields by offset or change them and compress
// again. A stream that does not decompress gives an empty array, as a missing file does.
QByteArray contentOf(const QString& path) {
    QByteArray content;
    if (LzssUncompress(readAll(path), content) != LzssOk)
        return {};
    return content;
}

// The byte order is fixed whatever the host is: 2 gives 02 00 00 00 and -1 gives FF FF FF FF.
QByteArray int32le(qint32 v) {
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

// The header and the settings of a default state with its texts empty: what comes before the
// three lists. A record of zero bytes is a valid record with empty texts.
QByteArray beforeTheLists() {
    // With both texts empty each takes only its 2-byte length. The 32 bytes after the 7-byte
    // header are then 1 + 4 + 1 + 2 up to FZvuk, 4 + 4 + 1 + 4 + 4 + 4 up to PovtorZvukI, 2 for
    // the identifier and 1 for ProvVseSrazu. A longer text would move the lists away from offset
    // 39.
    AppState s;
    s.Nastr.FZvuk.clear();
    s.TekKompId.clear();
    // The state has no accounts, so there is no account password to seal and the two paths need
    // not exist.
    MachineKeyProtection unused(QStringLiteral("/nonexistent/key"), QStringLiteral("/nonexistent/id"));
    return buildContent(s, unused).left(7 + 32);
}

// The fields after the reminders, all zero, up to the last one 2.19b reads.
const QByteArray kAfterTheLists(26, '\0');

// A state with every stored field away from its default and every list holding entries.
void fillState(AppState& s) {
    TNastr& n = s.Nastr;
    n.SkinIndex = 7;
    n.ProvEmSek = 95;
    n.IspZvuk = true;
    n.FZvuk = QStringLiteral("/home/ivan/Звуки/почта.wav");
    n.ShirOknaZvuk = 800;
    // Negative on purpose: a reader that lost the sign would show up in the round trip.
    n.VisOknaZvuk = -600;
    n.VidOknaZvuk = 5;
    n.VremPokVspOkn = 15;
    n.VTray = true;
    n.OtobrTextEm = true;
    n.AutoZagr = true;
    n.PovtorZvuk = false;
    n.PovtorZvukI = 9;
    // The identifier goes into the file from TekKompId, not from Nastr.KompId, and a read puts it
    // into Nastr.KompId.
    s.TekKompId = QStringLiteral("HQWERTY");
    n.ProvVseSrazu = true;
    n.ZaSkolkPredupr = 45;
    n.PokSegodSob = true;
    n.UdalProshSob = false;
    n.IspZvukN = true;
    n.FZvukN = QStringLiteral("zvonok.wav");
    n.PovtorZvukN = false;
    n.PovtorZvukIN = 11;
    n.Lang = 1;
    n.FileLang = QStringLiteral("English.lng");
    n.ZapuskPass = true;
    // Already in hashed form, with the salt and the iteration count given here; NovyiPass takes a
    // fresh salt and kPassIterations instead.
    n.PassZapusk = PassHashText(QStringLiteral("пароль"), QByteArray(16, 's'), 1000);
    n.OtklSystBezop = true;
    n.VklSystBezop = false;
    n.DataPass = 46010;
    for (int i = 0; i < 2; ++i) {
        auto im = std::make_unique<AListImap>();
        im->Url = QStringLiteral("domain%1.by").arg(i);
        im->UrlImap = QStringLiteral("imap.domain%1.by").arg(i);
        im->PortImap = 993 + i;
        s.ListImap.push_back(std::move(im));
    }
    // One password with a space and letters outside ASCII, and one empty, so both go through
    // sealing and opening.
    const char* passwords[] = {"секрет пароль", ""};
    for (int i = 0; i < 2; ++i) {
        auto em = s.newAccount();
        em->Domain = QStringLiteral("ukr.net");
        em->UrlVhod = QStringLiteral("https://mail.ukr.net/%1").arg(i);
        em->Login = QStringLiteral("олена%1").arg(i);
        em->Parol = QString::fromUtf8(passwords[i]);
        em->HostIMAP = QStringLiteral("imap.ukr.net");
        em->PortIMAP = 993;
        // ProvEm and KolEm are run-time values that do not survive a save. They are set away from
        // zero so that the round trip can show them coming back as 0.
        em->ProvEm = 46000.5;
        em->KolEm = 3;
        s.ListEm.push_back(std::move(em));
    }
    for (int i = 0; i < 3; ++i) {
        auto sob = std::make_unique<AListSob>();
        sob->Name = QStringLiteral("Нагадування %1").arg(i);
        // Gives about 0.100000001, 0.200000001 and 0.300000001, none of them exact in binary, so a
        // detour through a shorter type or a rounded text would change the bits that the round
        // trip compares.
        sob->Time = 0.1 * (i + 1) + 1e-9;
        sob->Date = i == 0 ? 46100 : 0;
        // The three sets of weekdays differ: days 2 and 5 are set in each, days 0 and 6 only in
        // the second reminder, day 4 only in the third. A mixed-up record or a shifted bit is
        // therefore noticed.
        sob->DnNedel = {i == 1, false, true, false, i == 2, true, i == 1};
        // Ostal and BilSoob are not stored either; a read gives 0 and false.
        sob->Ostal = 2;
        sob->BilSoob = true;
        s.ListSob.push_back(std::move(sob));
    }
}

// A folder that no save can write into, holding `old` as its data file. As root, permissions do
// not stop a write, so the folder is a tmpfs remounted read-only.
class ReadOnlyFolder {
public:
    // The order matters: the tmpfs is mounted first, because a mount hides whatever the folder
    // held before, then the old file is written, and only then is the folder closed to writing.
    // Returns false when the folder could not be prepared, and the tests then skip.
    bool make(const QString& path, const QByteArray& old, QString* why) {
        // Kept before anything can fail, so the destructor can give the permissions back even
        // after an early return.
        m_path = path;
        QDir().mkpath(path);
        if (geteuid() == 0) {
            if (::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0) {
                *why = QStringLiteral("cannot mount a tmpfs here");
                return false;
            }
            // Set as soon as the mount exists, so the destructor unmounts it even if the later
            // remount fails.
            m_mounted = true;
        }
        writeAll(path + QStringLiteral("/Posl.kvd"), old);
        if (m_mounted)
            return ::mount("tmpfs", path.toLocal8Bit().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
        // Mode 0555 still lets the folder be listed and its file read, but no file in it can be
        // created, renamed or removed.
        return ::chmod(path.toLocal8Bit().constData(), 0555) == 0;
    }
    // Undoes the mount or the permissions also when a failed check leaves the test early. Without
    // this the temporary directory around the folder could not be removed.
    ~ReadOnlyFolder() {
        if (m_mounted)
            ::umount(m_path.toLocal8Bit().constData());
        else if (!m_path.isEmpty())
            ::chmod(m_path.toLocal8Bit().constData(), 0755);
    }

private:
    // Empty until make() runs; an object that was never used therefore changes nothing on
    // destruction.
    QString m_path;
    bool m_mounted = false;
};

} // namespace

// The slots share one temporary directory, one machine identifier and one key file, which appears
// with the first sealing and then stays for the later tests. Many of them also write the same
// Posl.kvd, so each saves its own state there before reading it.
class TestDataFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Both paths are filled in by initTestCase, so protection() must not be called before it.
    QString m_key;
    QString m_machineId;

    // A new object each time, built from the paths alone: what one of them sealed another opens,
    // as a restarted program would.
    MachineKeyProtection protection() { return MachineKeyProtection(m_key, m_machineId); }
    QString file(const QString& name = QStringLiteral("Posl.kvd")) { return m_tmp.filePath(name); }

private Q_SLOTS:
    // Qt Test runs this slot before the others and before their data functions. Only the machine
    // identifier is written here; the keys folder is left out on purpose, since passwordProtection
    // checks the modes that the program gives it.
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        m_key = m_tmp.filePath(QStringLiteral("keys/account.key"));
        m_machineId = m_tmp.filePath(QStringLiteral("machine-id"));
        writeAll(m_machineId, "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    }

    void fullRoundTrip() {
        AppState s;
        fillState(s);
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));

        AppState r;
        FakeDialogs dialogs;
        // ChtenieDannyh is the start-up read, which can show a message and put a damaged file
        // aside. ReadDataFile, used further down, takes no dialogs and only reads.
        const auto res = ChtenieDannyh(r, file(), prot, dialogs);
        QCOMPARE(res.status, DataFileReadResult::Read);
        QCOMPARE(res.version, QStringLiteral("2.19b"));
        QVERIFY(dialogs.boxes.isEmpty());

        TNastr expected = s.Nastr;
        // What was saved as TekKompId is expected back as KompId, so the expected copy is adjusted
        // before the fields are compared.
        expected.KompId = s.TekKompId;
        const TNastr& n = r.Nastr;
        QCOMPARE(n.SkinIndex, expected.SkinIndex);
        QCOMPARE(n.ProvEmSek, expected.ProvEmSek);
        QCOMPARE(n.IspZvuk, expected.IspZvuk);
        QCOMPARE(n.FZvuk, expected.FZvuk);
        QCOMPARE(n.ShirOknaZvuk, expected.ShirOknaZvuk);
        QCOMPARE(n.VisOknaZvuk, expected.VisOknaZvuk);
        QCOMPARE(n.VidOknaZvuk, expected.VidOknaZvuk);
        QCOMPARE(n.VremPokVspOkn, expected.VremPokVspOkn);
        QCOMPARE(n.VTray, expected.VTray);
        QCOMPARE(n.OtobrTextEm, expected.OtobrTextEm);
        QCOMPARE(n.AutoZagr, expected.AutoZagr);
        QCOMPARE(n.PovtorZvuk, expected.PovtorZvuk);
        QCOMPARE(n.PovtorZvukI, expected.PovtorZvukI);
        QCOMPARE(n.KompId, expected.KompId);
        QCOMPARE(n.ProvVseSrazu, expected.ProvVseSrazu);
        QCOMPARE(n.ZaSkolkPredupr, expected.ZaSkolkPredupr);
        QCOMPARE(n.PokSegodSob, expected.PokSegodSob);
        QCOMPARE(n.UdalProshSob, expected.UdalProshSob);
        QCOMPARE(n.IspZvukN, expected.IspZvukN);
        QCOMPARE(n.FZvukN, expected.FZvukN);
        QCOMPARE(n.PovtorZvukN, expected.PovtorZvukN);
        QCOMPARE(n.PovtorZvukIN, expected.PovtorZvukIN);
        QCOMPARE(n.Lang, expected.Lang);
        QCOMPARE(n.FileLang, expected.FileLang);
        QCOMPARE(n.ZapuskPass, expected.ZapuskPass);
        QCOMPARE(n.PassZapusk, expected.PassZapusk);
        QCOMPARE(n.OtklSystBezop, expected.OtklSystBezop);
        QCOMPARE(n.VklSystBezop, expected.VklSystBezop);
        QCOMPARE(n.DataPass, expected.DataPass);

        // The sizes are compared before the loop; a failed QCOMPARE leaves the test, so the
        // indexes below stay inside both lists.
        QCOMPARE(r.ListImap.size(), s.ListImap.size());
        for (size_t i = 0; i < s.ListImap.size(); ++i) {
            QCOMPARE(r.ListImap[i]->Url, s.ListImap[i]->Url);
            QCOMPARE(r.ListImap[i]->UrlImap, s.ListImap[i]->UrlImap);
            QCOMPARE(r.ListImap[i]->PortImap, s.ListImap[i]->PortImap);
        }
        QCOMPARE(r.ListEm.size(), s.ListEm.size());
        for (size_t i = 0; i < s.ListEm.size(); ++i) {
            const AListEm& a = *r.ListEm[i];
            const AListEm& b = *s.ListEm[i];
            QCOMPARE(a.Domain, b.Domain);
            QCOMPARE(a.UrlVhod, b.UrlVhod);
            QCOMPARE(a.Login, b.Login);
            QCOMPARE(a.Parol, b.Parol);
            QCOMPARE(a.HostIMAP, b.HostIMAP);
            QCOMPARE(a.PortIMAP, b.PortIMAP);
            QCOMPARE(a.ProvEm, 0.0);
            QCOMPARE(a.KolEm, 0);
            // The identifier is given anew by the read, so it is checked for being set and not for
            // being equal to the saved one.
            QVERIFY(a.Id != 0);
        }
        QCOMPARE(r.ListSob.size(), s.ListSob.size());
        for (size_t i = 0; i < s.ListSob.size(); ++i) {
            const AListSob& a = *r.ListSob[i];
            const AListSob& b = *s.ListSob[i];
            QCOMPARE(a.Name, b.Name);
            QVERIFY(a.Time == b.Time); // bit for bit, not fuzzily
            QCOMPARE(a.Date, b.Date);
            QCOMPARE(a.DnNedel, b.DnNedel);
            QCOMPARE(a.Ostal, 0.0);
            QVERIFY(!a.BilSoob);
        }

        // Saving what was read gives the same content again (the passwords are sealed anew, so
        // compare the contents with the sealed texts read back as plain).
        QVERIFY(ZapisDannyh(r, file(QStringLiteral("again.kvd")), prot));
        // The second save goes to another file and is read into a fresh state, so the password has
        // been sealed twice and opened twice by now.
        AppState r2;
        QCOMPARE(ReadDataFile(file(QStringLiteral("again.kvd")), r2, prot).status, DataFileReadResult::Read);
        QCOMPARE(r2.ListEm[0]->Parol, s.ListEm[0]->Parol);
    }

    // Field layout of a default state: header, a 16-unit text, and the three empty lists as -1.
    void layoutOfDefaults() {
        // The five letters take 10 bytes of UTF-16, but the stored field has 20: the length counts
        // zero padding too. The read at the end of the test must still give back just the five
        // letters.
        AppState s;
        s.Nastr.FZvuk = QStringLiteral("abcde");
        s.Nastr.ShirOknaZvuk = 0x11223344;
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));
        const QByteArray c = contentOf(file());
        // The literal is split in two because a hex escape takes all hex digits that follow it:
        // written in one piece, \x05 would swallow the 2 of the version.
        QCOMPARE(c.left(7), QByteArray("\x06\x05"
                                       "2.19b"));
        // SkinIndex at 7, ProvEmSek at 8, IspZvuk at 12, then FZvuk: F = 20 and 20 bytes.
        QCOMPARE(quint8(c[7]), quint8(81));
        QCOMPARE(qFromLittleEndian<qint32>(c.constData() + 8), 60);
        // This offset is odd; reading through qFromLittleEndian from a byte pointer is fine there,
        // where a cast to quint16* would be an unaligned access.
        QCOMPARE(qFromLittleEndian<quint16>(c.constData() + 13), quint16(20));
        QCOMPARE(c.mid(15, 20), QByteArray("a\0b\0c\0d\0e\0\0\0\0\0\0\0\0\0\0\0", 20));
        // 15 + 20 = 35. The four bytes of the value all differ, so a wrong byte order or an offset
        // that is one off cannot pass: the file holds 44 33 22 11.
        QCOMPARE(qFromLittleEndian<qint32>(c.constData() + 35), 0x11223344);
        // VisOknaZvuk 39, VidOknaZvuk 43, VremPokVspOkn 44, four flags 48-51, PovtorZvukI 52,
        // empty KompId 56, ProvVseSrazu 58, then the three counts.
        QCOMPARE(qFromLittleEndian<quint16>(c.constData() + 56), quint16(0));
        // A count is stored as the index of the last record: -1 is an empty list and 0 is one
        // record. Empty lists have no bytes besides the count, so the three counts follow each
        // other at 59, 63 and 67.
        QCOMPARE(qFromLittleEndian<qint32>(c.constData() + 59), -1);
        QCOMPARE(qFromLittleEndian<qint32>(c.constData() + 63), -1);
        QCOMPARE(qFromLittleEndian<qint32>(c.constData() + 67), -1);
        QCOMPARE(quint8(c.back()), quint8(6));

        AppState r;
        QCOMPARE(ReadDataFile(file(), r, prot).status, DataFileReadResult::Read);
        QVERIFY(r.ListEm.empty() && r.ListImap.empty() && r.ListSob.empty());
        QCOMPARE(r.Nastr.FZvuk, QStringLiteral("abcde"));
    }

    // A 2.19a file keeps the three later settings at their defaults, its plain account password
    // is used as read, and the next save writes 2.19b with both passwords in stored form.
    void version219a() {
        // A copy is used because the test later saves over the file and the fixture has to stay as
        // it is.
        const QString path = file(QStringLiteral("v219a.kvd"));
        QVERIFY(QFile::copy(QStringLiteral(LORVU_TEST_DATA "/Version219a.kvd"), path));
        // QFile::copy carries the permissions over, so a fixture from a read-only source tree
        // would give a copy that is read-only too.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto prot = protection();
        AppState s;
        const auto res = ReadDataFile(path, s, prot);
        QCOMPARE(res.status, DataFileReadResult::Read);
        QCOMPARE(res.version, QStringLiteral("2.19a"));
        QCOMPARE(s.Nastr.OtklSystBezop, false);
        QCOMPARE(s.Nastr.VklSystBezop, true);
        QCOMPARE(s.Nastr.DataPass, 0);
        QCOMPARE(s.Nastr.ProvEmSek, 120);
        // The read leaves the start password in its older plain form; it becomes a hash only with
        // the save below.
        QCOMPARE(s.Nastr.PassZapusk, QStringLiteral("taina"));
        QCOMPARE(s.Nastr.FZvukN, QStringLiteral("budilnik2.wav"));
        QCOMPARE(s.ListEm.size(), size_t(1));
        QCOMPARE(s.ListEm[0]->Parol, QStringLiteral("staryi-parol"));
        QCOMPARE(s.ListSob.size(), size_t(2));
        QCOMPARE(s.ListSob[1]->Name, QStringLiteral("Планёрка"));
        // 34 is 2 + 32: two bits set, so the reminder repeats on two weekdays.
        QCOMPARE(MaskaNedeli(*s.ListSob[1]), quint8(34));
        QVERIFY(SverkaPass(QStringLiteral("taina"), s.Nastr.PassZapusk));

        // The save writes TekKompId, so the identifier that was read has to be carried over to
        // stay in the file.
        s.TekKompId = s.Nastr.KompId;
        QVERIFY(ZapisDannyh(s, path, prot));
        // Length tells the two forms apart: a plain password has at most 16 characters, and
        // anything longer is treated as a hash.
        QVERIFY(s.Nastr.PassZapusk.size() > 16); // hashed in memory as well
        QVERIFY(SverkaPass(QStringLiteral("taina"), s.Nastr.PassZapusk));
        QVERIFY(!SverkaPass(QStringLiteral("Taina"), s.Nastr.PassZapusk));

        const QByteArray c = contentOf(path);
        QVERIFY(c.startsWith(QByteArray("\x06\x05"
                                        "2.19b")));
        // The search is done in the uncompressed content, since in the compressed stream a
        // password could be broken up and missed. Both encodings are tried, as UTF-8 and as the
        // 16-bit units that texts have in this file.
        QVERIFY(!c.contains(QStringLiteral("staryi-parol").toUtf8()));
        // The explicit length keeps the zero bytes; without it the array would end after the first
        // letter.
        QVERIFY(!c.contains(QByteArray("s\0t\0a\0r", 7)));
        AppState r;
        QCOMPARE(ReadDataFile(path, r, prot).status, DataFileReadResult::Read);
        QCOMPARE(r.ListEm[0]->Parol, QStringLiteral("staryi-parol"));
        QCOMPARE(r.Nastr.VklSystBezop, true);
        QCOMPARE(r.Nastr.PassZapusk, s.Nastr.PassZapusk);
    }

    void unknownVersionReadsNothing() {
        AppState s;
        s.Nastr.ProvEmSek = 300;
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));
        QByteArray c = contentOf(file());
        // The header is 2 bytes followed by the five characters of the version, so index 6 is the
        // last letter. The change is made in the uncompressed content, which is then packed again,
        // so that the stream itself stays whole.
        c[6] = 'c'; // "2.19c"
        QByteArray stream;
        QCOMPARE(LzssCompress(c, 4, stream), int(LzssOk));
        writeAll(file(), stream);
        // A copy left by an earlier test would make the last check look at the wrong file.
        QFile::remove(file() + QStringLiteral(".bad"));

        AppState r;
        FakeDialogs dialogs;
        const auto res = ChtenieDannyh(r, file(), prot, dialogs);
        QCOMPARE(res.status, DataFileReadResult::UnknownVersion);
        QCOMPARE(res.version, QStringLiteral("2.19c"));
        // The file says 300, so the default of 60 shows that nothing after the header was taken
        // over.
        QCOMPARE(r.Nastr.ProvEmSek, 60);
        // Unlike a damaged file, one of an unknown version gives no message.
        QVERIFY(dialogs.boxes.isEmpty());
        // The next save would replace it, so a copy stays beside it.
        QCOMPARE(readAll(file() + QStringLiteral(".bad")), stream);
    }

    // Every text with a limit is cut by the save, in memory and in the file.
    void cutsOnSave() {
        AppState s;
        // Longer than the largest limit, 299. The letter takes two bytes in UTF-8, so the sizes
        // below also show that the limits count characters and not encoded bytes.
        const QString longText(350, QChar(u'ж'));
        s.Nastr.FZvuk = longText;
        s.Nastr.FZvukN = longText;
        s.Nastr.FileLang = longText;
        s.TekKompId = longText;
        auto im = std::make_unique<AListImap>();
        im->Url = im->UrlImap = longText;
        s.ListImap.push_back(std::move(im));
        auto em = s.newAccount();
        em->Domain = em->UrlVhod = em->Login = em->Parol = em->HostIMAP = longText;
        s.ListEm.push_back(std::move(em));
        auto sob = std::make_unique<AListSob>();
        sob->Name = longText;
        s.ListSob.push_back(std::move(sob));

        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));
        AppState r;
        QCOMPARE(ReadDataFile(file(), r, prot).status, DataFileReadResult::Read);
        // s shows that the save shortened its own state, and r that the file holds the same short
        // texts. The account password has 99 characters after opening, so it was cut before it was
        // sealed.
        for (const AppState* st : {&s, &r}) {
            QCOMPARE(st->Nastr.FZvuk.size(), 299);
            QCOMPARE(st->Nastr.FZvukN.size(), 299);
            QCOMPARE(st->Nastr.FileLang.size(), 299);
            QCOMPARE(st->ListImap[0]->Url.size(), 49);
            QCOMPARE(st->ListImap[0]->UrlImap.size(), 49);
            for (const QString* t : {&st->ListEm[0]->Domain, &st->ListEm[0]->UrlVhod, &st->ListEm[0]->Login,
                                     &st->ListEm[0]->Parol, &st->ListEm[0]->HostIMAP, &st->ListSob[0]->Name})
                QCOMPARE(t->size(), 99);
        }
        // Checked outside the loop because the identifier sits in a different field in each state:
        // TekKompId in the saved one, Nastr.KompId in the one read.
        QCOMPARE(s.TekKompId.size(), 29);
        QCOMPARE(r.Nastr.KompId, longText.left(29));
    }

    // Sealed passwords open only with the same key on the same computer.
    void passwordProtection() {
        AppState s;
        auto em = s.newAccount();
        em->Parol = QStringLiteral("Kennwort-7");
        s.ListEm.push_back(std::move(em));
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));

        struct stat st {};
        QCOMPARE(::stat(m_key.toLocal8Bit().constData(), &st), 0);
        // The mask drops the file type bits, leaving the permissions: the key may be read and
        // written by its owner alone, and its folder entered by its owner alone.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFileInfo(m_key).absolutePath().toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);

        // Reads the same file with another key file or machine identifier. The marker text sets an
        // account that was not read at all apart from an account whose password did not open,
        // which comes back empty.
        auto passwordWith = [&](const QString& keyFile, const QString& idFile) {
            MachineKeyProtection p(keyFile, idFile);
            AppState r;
            ReadDataFile(file(), r, p);
            return r.ListEm.size() == 1 ? r.ListEm[0]->Parol : QStringLiteral("<not read>");
        };
        QCOMPARE(passwordWith(m_key, m_machineId), QStringLiteral("Kennwort-7"));

        // Another user: another secret.
        MachineKeyProtection other(m_tmp.filePath(QStringLiteral("other/account.key")), m_machineId);
        // Called only for its side effect: the first sealing makes the key file. Without it the
        // next check would test a missing key and not a different one.
        other.Protect("x", {});
        QCOMPARE(passwordWith(m_tmp.filePath(QStringLiteral("other/account.key")), m_machineId), QString());
        // The same secret on another computer.
        writeAll(m_tmp.filePath(QStringLiteral("machine-id-2")), "0123456789abcdef0123456789abcdef\n");
        QCOMPARE(passwordWith(m_key, m_tmp.filePath(QStringLiteral("machine-id-2"))), QString());
        // No secret at all: nothing opens, and none is made by reading.
        QCOMPARE(passwordWith(m_tmp.filePath(QStringLiteral("none/account.key")), m_machineId), QString());
        // If reading made a key, merely opening a file on another computer would leave a new
        // secret behind.
        QVERIFY(!QFileInfo::exists(m_tmp.filePath(QStringLiteral("none/account.key"))));
    }

    // A sealed password opens only for the login, domain and host it was sealed for.
    void passwordBoundToItsAccount_data() {
        // The column names must match the QFETCH names in the test of the same name, which runs
        // once for each row.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("opened");
        QTest::addRow("the same account") << "olena"
                                          << "ukr.net"
                                          << "imap.ukr.net"
                                          << "Kennwort-7";
        QTest::addRow("another login") << "ivan"
                                       << "ukr.net"
                                       << "imap.ukr.net" << QString();
        QTest::addRow("another domain") << "olena"
                                        << "i.ua"
                                        << "imap.ukr.net" << QString();
        QTest::addRow("another host") << "olena"
                                      << "ukr.net"
                                      << "imap.evil.test" << QString();
        // Joined without a separator, both accounts would give olenaukr.net. The row passes only
        // if the binding keeps the border between login and domain.
        QTest::addRow("the same letters split otherwise") << "olenau"
                                                          << "kr.net"
                                                          << "imap.ukr.net" << QString();
        // The binding compares the host letter by letter, so even a change of case, which means
        // nothing to DNS, leaves the password closed.
        QTest::addRow("host in another case") << "olena"
                                              << "ukr.net"
                                              << "IMAP.ukr.net" << QString();
    }
    void passwordBoundToItsAccount() {
        QFETCH(QString, login);
        QFETCH(QString, domain);
        QFETCH(QString, host);
        QFETCH(QString, opened);
        // No file is involved: the password is sealed for one fixed account and then opened with
        // the binding of the row, so a difference can come only from the binding.
        auto prot = protection();
        const QString stored = storedAccountPassword(
            QStringLiteral("Kennwort-7"),
            accountPasswordBinding(QStringLiteral("olena"), QStringLiteral("ukr.net"), QStringLiteral("imap.ukr.net")),
            prot);
        QCOMPARE(accountPasswordFromStored(stored, accountPasswordBinding(login, domain, host), prot), opened);
    }

    // In the file: the record whose host was changed by hand reads with an empty password, like
    // one sealed elsewhere; its neighbour, untouched, still opens.
    void passwordMovedToAnotherHost() {
        AppState s;
        // The host names have the same length as the one put in later, 14 characters, so the
        // replacement moves no field and no stored length goes wrong.
        for (const char* host : {"imap.aaaa.test", "imap.bbbb.test"}) {
            auto em = s.newAccount();
            em->Login = QStringLiteral("olena");
            em->Domain = QStringLiteral("ukr.net");
            em->HostIMAP = QString::fromLatin1(host);
            // Each password holds its own host name, so a password opened for the wrong record
            // would be seen. The replacement below does not reach that part, since the password is
            // sealed in the file.
            em->Parol = QStringLiteral("Kennwort-") + em->HostIMAP;
            s.ListEm.push_back(std::move(em));
        }
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));
        QByteArray content = contentOf(file());
        const QString from = QStringLiteral("imap.aaaa.test"), to = QStringLiteral("imap.cccc.test");
        // size() counts 16-bit units, so the byte length is twice that: 14 characters make 28
        // bytes.
        const QByteArray fromBytes(reinterpret_cast<const char*>(from.utf16()), from.size() * 2);
        // If the text were not found, replace() would silently change nothing and the test would
        // go on with an unchanged file.
        QVERIFY(content.contains(fromBytes));
        content.replace(fromBytes, QByteArray(reinterpret_cast<const char*>(to.utf16()), to.size() * 2));
        QByteArray stream;
        QCOMPARE(LzssCompress(content, 4, stream), int(LzssOk));
        writeAll(file(QStringLiteral("moved.kvd")), stream);

        AppState r;
        QCOMPARE(ReadDataFile(file(QStringLiteral("moved.kvd")), r, prot).status, DataFileReadResult::Read);
        QCOMPARE(r.ListEm.size(), size_t(2));
        QCOMPARE(r.ListEm[0]->HostIMAP, to);
        QCOMPARE(r.ListEm[0]->Parol, QString());
        QCOMPARE(r.ListEm[1]->Parol, QStringLiteral("Kennwort-imap.bbbb.test"));
    }

    // Passwords sealed before they were bound to their accounts (the fixture was saved by that
    // version of the program, with the key and machine identifier beside it) still open, and the
    // next save writes them bound.
    void passwordsSealedUnboundStillOpen() {
        const QString keyFile = m_tmp.filePath(QStringLiteral("unbound/account.key"));
        // QFile::copy does not create folders, so the one for the key has to be there first.
        QDir().mkpath(QFileInfo(keyFile).absolutePath());
        QVERIFY(QFile::copy(QStringLiteral(LORVU_TEST_DATA "/PasswordsSealedUnbound.key"), keyFile));
        MachineKeyProtection prot(keyFile, QStringLiteral(LORVU_TEST_DATA "/PasswordsSealedUnbound.machine-id"));
        AppState r;
        // The fixture is read in place; unlike ChtenieDannyh, this call gets no dialogs and the
        // test only reads from that path. The saves below go to other files.
        QCOMPARE(ReadDataFile(QStringLiteral(LORVU_TEST_DATA "/PasswordsSealedUnbound.kvd"), r, prot).status,
                 DataFileReadResult::Read);
        QCOMPARE(r.ListEm.size(), size_t(2));
        QCOMPARE(r.ListEm[0]->Parol, QStringLiteral("Sekret-Olena"));
        QCOMPARE(r.ListEm[1]->Parol, QStringLiteral("Sekret-Ivan"));

        QVERIFY(ZapisDannyh(r, file(QStringLiteral("rebound.kvd")), prot));
        QByteArray content = contentOf(file(QStringLiteral("rebound.kvd")));
        // Both names have 12 characters, so the fields stay where they are. Changing the host is
        // how the test sees that the save bound the password: an unbound one would still open.
        const QString from = QStringLiteral("imap.ukr.net"), to = QStringLiteral("imap.ukr.com");
        content.replace(QByteArray(reinterpret_cast<const char*>(from.utf16()), from.size() * 2),
                        QByteArray(reinterpret_cast<const char*>(to.utf16()), to.size() * 2));
        QByteArray stream;
        QCOMPARE(LzssCompress(content, 4, stream), int(LzssOk));
        writeAll(file(QStringLiteral("rebound-moved.kvd")), stream);
        AppState again;
        QCOMPARE(ReadDataFile(file(QStringLiteral("rebound-moved.kvd")), again, prot).status, DataFileReadResult::Read);
        QCOMPARE(again.ListEm[0]->Parol, QString());
        // The second account does not use the replaced host, so its password shows that the edit
        // and the new compression left the rest readable.
        QCOMPARE(again.ListEm[1]->Parol, QStringLiteral("Sekret-Ivan"));
    }

    void storedPasswordForm_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The salt and the iteration count are fixed, so the rows below can alter known parts of
        // the text. The count stands between two dollar signs, as $2000$.
        const QString hash =
            PassHashText(QStringLiteral("Тайна 1"), QByteArray::fromHex("00112233445566778899aabbccddeeff"), 2000);
        QTest::addRow("no password, empty text") << QString() << QString() << true;
        QTest::addRow("no password, any text") << QString() << QStringLiteral("x") << false;
        QTest::addRow("older plain, equal") << QStringLiteral("Taina") << QStringLiteral("Taina") << true;
        QTest::addRow("older plain, other case") << QStringLiteral("Taina") << QStringLiteral("taina") << false;
        QTest::addRow("older plain, empty text") << QStringLiteral("Taina") << QString() << false;
        // Exactly 16 characters is the longest text still taken as a plain password; the last row
        // shows that one character more is refused even when the typed text is equal.
        QTest::addRow("older plain of 16")
            << QStringLiteral("0123456789abcdef") << QStringLiteral("0123456789abcdef") << true;
        QTest::addRow("hash, right text") << hash << QStringLiteral("Тайна 1") << true;
        QTest::addRow("hash, empty text") << hash << QString() << false;
        QTest::addRow("hash, other case") << hash << QStringLiteral("тайна 1") << false;
        // Someone who has seen the file must not get in by typing the stored text, so a hash is
        // never compared as plain text.
        QTest::addRow("hash text typed as is") << hash << hash << false;
        // replace() changes the string it is called on, hence the copy of hash. One character near
        // the end is exchanged, inside the derived key.
        QTest::addRow("hash with a changed key")
            << QString(hash).replace(hash.size() - 3, 1, QLatin1Char('A')) << QStringLiteral("Тайна 1") << false;
        QTest::addRow("damaged: no iterations") << QString(hash).replace(QStringLiteral("$2000$"), QStringLiteral("$$"))
                                                << QStringLiteral("Тайна 1") << false;
        QTest::addRow("damaged: zero iterations")
            << QString(hash).replace(QStringLiteral("$2000$"), QStringLiteral("$0$")) << QStringLiteral("Тайна 1")
            << false;
        // Two billion still fits in a 32-bit int, so it parses as a number and has to be refused
        // by its size. If it were accepted, one check would keep the program busy for a very long
        // time.
        QTest::addRow("damaged: absurd iterations")
            << QString(hash).replace(QStringLiteral("$2000$"), QStringLiteral("$2000000000$"))
            << QStringLiteral("Тайна 1") << false;
        QTest::addRow("17 characters, not a hash")
            << QStringLiteral("0123456789abcdefg") << QStringLiteral("0123456789abcdefg") << false;
    }
    void storedPasswordForm() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(SverkaPass(typed, stored), accepted);
    }

    void novyiPass() {
        // An empty text means no password and stays empty, without being hashed; SverkaPass then
        // accepts an empty typed text.
        QCOMPARE(NovyiPass(QString()), QString());
        const QString a = NovyiPass(QStringLiteral("Тайна"));
        const QString b = NovyiPass(QStringLiteral("Тайна"));
        QVERIFY(a.size() > 16);
        QVERIFY(a != b); // a fresh salt every time
        QVERIFY(a.contains(QStringLiteral("$%1$").arg(kPassIterations)));
        QVERIFY(SverkaPass(QStringLiteral("Тайна"), a));
        QVERIFY(!SverkaPass(QString(), a));
    }

    void dataFileLocation() {
        const QString xdg = m_tmp.filePath(QStringLiteral("xdg"));
        // The variable belongs to the whole process, so it is removed again at the end of the
        // test.
        qputenv("XDG_DATA_HOME", xdg.toLocal8Bit());
        QCOMPARE(userDataFolder(), xdg + QStringLiteral("/lorvu-mail"));
        // A folder that can be written to is used directly, and the data file lies in it.
        QCOMPARE(dataFilePath(m_tmp.path()), m_tmp.path() + QStringLiteral("/Posl.kvd"));

        ReadOnlyFolder ro;
        QString why;
        const QString installed = m_tmp.filePath(QStringLiteral("installed"));
        if (!ro.make(installed, "old", &why))
            QSKIP(qPrintable(why));
        // The read-only folder already holds a Posl.kvd, yet the path in the user's folder is
        // chosen: being able to write there decides, not an existing file.
        QCOMPARE(dataFilePath(installed), xdg + QStringLiteral("/lorvu-mail/Posl.kvd"));

        // The first save there makes the private folder.
        AppState s;
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, dataFilePath(installed), prot));
        QVERIFY(QFileInfo::exists(xdg + QStringLiteral("/lorvu-mail/Posl.kvd")));
        struct stat st {};
        QCOMPARE(::stat((xdg + QStringLiteral("/lorvu-mail")).toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);

        // The XDG rules tell programs to ignore a relative path in this variable, so the result is
        // the same as with the variable unset.
        qputenv("XDG_DATA_HOME", "relative/path");
        QCOMPARE(userDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/lorvu-mail"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(userDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/lorvu-mail"));
    }

    // A save that cannot complete throws with the system's text and leaves the old file byte for
    // byte, and no temporary file behind.
    void failedSaveKeepsOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("read-only folder") << "readonly";
        QTest::addRow("full disk (tiny tmpfs)") << "tmpfs";
        QTest::addRow("file size limit") << "rlimit";
    }
    void failedSaveKeepsOldFile() {
        QFETCH(QString, how);
        // Each row has its own folder, so a mount or a changed mode from one way of failing does
        // not touch the next.
        const QString folder = m_tmp.filePath(QStringLiteral("fail-") + how);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Posl.kvd");

        AppState old;
        old.Nastr.ProvEmSek = 321;
        auto prot = protection();
        // The old file is made elsewhere and put in place as bytes, because the target folder may
        // not take a save by the time the test needs it.
        QVERIFY(ZapisDannyh(old, m_tmp.filePath(QStringLiteral("old.kvd")), prot));
        const QByteArray oldBytes = readAll(m_tmp.filePath(QStringLiteral("old.kvd")));

        // The new state is large enough not to fit where the old one did.
        AppState s;
        // Each password is different and is sealed separately, which leaves little for the
        // compression to remove, so the stream grows well beyond both the 8 KB file system and the
        // 256-byte limit.
        for (int i = 0; i < 200; ++i) {
            auto em = s.newAccount();
            em->Parol = QStringLiteral("p%1").arg(i);
            s.ListEm.push_back(std::move(em));
        }

        ReadOnlyFolder ro;
        // Both ReadOnlyFolder and this guard stand before the checks, so a test that ends early
        // still undoes its mount. With an empty path the guard does nothing.
        struct Unmount {
            QString path;
            ~Unmount() {
                if (!path.isEmpty())
                    ::umount(path.toLocal8Bit().constData());
            }
        } unmount;
        QString expectedText;
        if (how == QLatin1String("readonly")) {
            QString why;
            if (!ro.make(folder, oldBytes, &why))
                QSKIP(qPrintable(why));
            // Root meets the read-only mount and gets EROFS; any other user meets the folder's
            // permissions and gets EACCES.
            expectedText = QString::fromLocal8Bit(strerror(geteuid() == 0 ? EROFS : EACCES));
        } else if (how == QLatin1String("tmpfs")) {
            if (geteuid() != 0 || ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=8k") != 0)
                QSKIP("mounting a tmpfs needs root");
            unmount.path = folder;
            writeAll(path, oldBytes);
            expectedText = QString::fromLocal8Bit(strerror(ENOSPC));
        } else {
            // Written before the size limit is lowered, which would otherwise apply to this file
            // as well.
            writeAll(path, oldBytes);
            expectedText = QString::fromLocal8Bit(strerror(EFBIG));
        }

        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with EFBIG and the save can report it.
        auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (how == QLatin1String("rlimit")) {
            struct rlimit small = saved;
            // Only the soft limit goes down. The hard limit stays, so an ordinary user can raise
            // the soft one back afterwards.
            small.rlim_cur = 256;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        // Stays empty if the save throws nothing, and the check for the system's text then fails.
        QString thrown;
        // The exception is caught here so that the limit and the signal handler are put back
        // before any check can leave the test.
        try {
            ZapisDannyh(s, path, prot);
        } catch (const DataFileError& e) {
            thrown = e.text();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);

        QVERIFY2(thrown.contains(expectedText), qPrintable(thrown));
        QVERIFY(thrown.contains(path));
        QCOMPARE(readAll(path), oldBytes);
        // Hidden files are listed too, because a temporary file may have a name that begins with a
        // dot.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Posl.kvd")});
    }

    // A count is refused before any record of its list is made when it is above the list's limit
    // or when its records cannot fit in what is left of the content.
    void hostileCounts_data() {
        QTest::addColumn<QByteArray>("lists");
        QTest::addColumn<int>("imap");
        QTest::addColumn<int>("accounts");
        QTest::addColumn<int>("reminders");
        QTest::addColumn<bool>("complete");
        const QByteArray none = int32le(-1);
        // The sizes are those of the smallest records, with empty texts: 8 for a directory entry
        // (two lengths and a port), 14 for an account (five lengths and a port), 15 for a reminder
        // (a length, an 8-byte time, a 4-byte date and the weekdays). Zero bytes of that size are
        // valid records.
        auto records = [](int n, int size) { return QByteArray(qsizetype(n) * size, '\0'); };
        QTest::addRow("a million accounts declared, ten there")
            << none + int32le(999999) + records(10, 14) << 0 << 0 << 0 << false;
        // 99 stands for 100 records, which need 800 bytes, while 400 + 4 + 4 + 26 = 434 follow.
        // The fifty that are there are not read either: the list stays empty.
        QTest::addRow("a hundred directory entries declared, fifty there")
            << int32le(99) + records(50, 8) + none + none + kAfterTheLists << 0 << 0 << 0 << false;
        // 2 stands for 3 records of 15 bytes, 45 in all, and 44 are there. Nothing may follow them
        // here, or the missing byte would be made up from the fields after the list.
        QTest::addRow("reminders declared one byte short")
            << none + none + int32le(2) + records(3, 15).chopped(1) << 0 << 0 << 0 << false;
        // The stored number is the last index, so kMaxAccounts stands for one account too many.
        // All the records are present, so only the limit can refuse them.
        QTest::addRow("accounts above the limit, every record there")
            << none + int32le(kMaxAccounts) + records(kMaxAccounts + 1, 14) + none + kAfterTheLists << 0 << 0 << 0
            << false;
        QTest::addRow("directory above the limit, every record there")
            << int32le(kMaxImapEntries) + records(kMaxImapEntries + 1, 8) + none + none + kAfterTheLists << 0 << 0 << 0
            << false;
        // The largest count that passes is the limit minus one, again because the last index is
        // stored.
        QTest::addRow("every list at its limit")
            << int32le(kMaxImapEntries - 1) + records(kMaxImapEntries, 8) + int32le(kMaxAccounts - 1) +
                   records(kMaxAccounts, 14) + int32le(kMaxReminders - 1) + records(kMaxReminders, 15) + kAfterTheLists
            << int(kMaxImapEntries) << int(kMaxAccounts) << int(kMaxReminders) << true;
        // Stored 0, 2 and 1 give 1, 3 and 2 records.
        QTest::addRow("counts that fit exactly")
            << int32le(0) + records(1, 8) + int32le(2) + records(3, 14) + int32le(1) + records(2, 15) + kAfterTheLists
            << 1 << 3 << 2 << true;
        QTest::addRow("a count below -1 is an empty list")
            << int32le(-7) + none + none + kAfterTheLists << 0 << 0 << 0 << true;
    }
    void hostileCounts() {
        QFETCH(QByteArray, lists);
        QFETCH(int, imap);
        QFETCH(int, accounts);
        QFETCH(int, reminders);
        QFETCH(bool, complete);
        AppState s;
        auto prot = protection();
        // The bytes go straight to the parser without compression. known says that the version was
        // recognised, complete that the read got through to the end of the settings.
        const auto res = parseContent(beforeTheLists() + lists, s, prot);
        QVERIFY(res.known);
        QCOMPARE(res.complete, complete);
        QCOMPARE(int(s.ListImap.size()), imap);
        QCOMPARE(int(s.ListEm.size()), accounts);
        QCOMPARE(int(s.ListSob.size()), reminders);
    }

    // A list the next start would refuse is not saved: the save fails like a full disk, and the
    // old file stays.
    void saveRefusesListsAboveTheLimits() {
        AppState old;
        old.Nastr.ProvEmSek = 777;
        auto prot = protection();
        const QString path = file(QStringLiteral("limits.kvd"));
        QVERIFY(ZapisDannyh(old, path, prot));
        const QByteArray oldBytes = readAll(path);

        AppState s;
        // The loop includes kMaxReminders itself and so makes one reminder more than is allowed;
        // removing one below gives the largest list that can be saved.
        for (int i = 0; i <= kMaxReminders; ++i)
            s.ListSob.push_back(std::make_unique<AListSob>());
        QString thrown;
        try {
            ZapisDannyh(s, path, prot);
        } catch (const DataFileError& e) {
            thrown = e.text();
        }
        // The message names the limit, which also tells this refusal from any other failed save.
        QVERIFY2(thrown.contains(QString::number(kMaxReminders)), qPrintable(thrown));
        QCOMPARE(readAll(path), oldBytes);

        s.ListSob.pop_back();
        QVERIFY(ZapisDannyh(s, path, prot));
        AppState r;
        QCOMPARE(ReadDataFile(path, r, prot).status, DataFileReadResult::Read);
        QCOMPARE(int(r.ListSob.size()), kMaxReminders);
    }

    // A file above the reader's size limit is neither read nor copied aside (a sparse file, so the
    // test itself costs no disk).
    void oversizedFileIsNotCopied() {
        const QString path = file(QStringLiteral("huge.kvd"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The signature is needed to get past the first check; without it the file would be
        // refused as NoSignature and its size would not be tested.
        f.write("LZSS");
        QVERIFY(f.resize(qint64(kMaxContentSize) + 1));
        // Closed before the read, so the signature is out of the QFile buffer and on disk.
        f.close();
        AppState s;
        FakeDialogs dialogs;
        auto prot = protection();
        QCOMPARE(ChtenieDannyh(s, path, prot, dialogs).status, DataFileReadResult::Damaged);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad")));
        QFile::remove(path);
    }

    // Running out of memory in the middle of the accounts ends the read like damage: the reader
    // returns, and what came before stays.
    void outOfMemoryEndsTheReadQuietly() {
        AppState s;
        fillState(s);
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));
        // Stands in for a lack of memory at a known place: parsing asks it to open the first
        // account's password, after the settings and the directory have been read.
        class ExhaustedProtection : public DataProtection {
        public:
            QByteArray Protect(const QByteArray&, const QByteArray&) override { throw std::bad_alloc(); }
            std::optional<QByteArray> Unprotect(const QByteArray&, const QByteArray&) override {
                throw std::bad_alloc();
            }
        } exhausted;
        AppState r;
        ContentReadResult res;
        try {
            res = parseContent(contentOf(file()), r, exhausted);
        } catch (...) {
            QFAIL("the reader let an exception out");
        }
        QVERIFY(res.known && !res.complete);
        QCOMPARE(r.ListImap.size(), size_t(2));
        // The account being read when memory ran out is dropped whole and does not stay in the
        // list half filled.
        QCOMPARE(r.ListEm.size(), size_t(0));
        QCOMPARE(r.Nastr.SkinIndex, quint8(7));
    }

    void startupReadOfBadFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("message");
        // Built once and used for several rows. A data function runs after initTestCase, so the
        // key and the machine identifier can be used here.
        QByteArray good;
        {
            AppState s;
            fillState(s);
            auto prot = protection();
            ZapisDannyh(s, file(QStringLiteral("good.kvd")), prot);
            good = readAll(file(QStringLiteral("good.kvd")));
        }
        QTest::addRow("missing") << QByteArray() << int(DataFileReadResult::Missing) << false;
        QTest::addRow("no signature") << QByteArray("this is not a data file at all")
                                      << int(DataFileReadResult::NoSignature) << true;
        // Here the compressed stream breaks off and does not decompress, so nothing can be parsed.
        // In the last row the stream is whole and only its content is short, which gives Partial:
        // the fields before the cut are kept.
        QTest::addRow("stream cut in half") << good.left(good.size() / 2) << int(DataFileReadResult::Damaged) << true;
        QByteArray content = contentOf(file(QStringLiteral("good.kvd")));
        QByteArray cutContent;
        LzssCompress(content.left(content.size() / 2), 4, cutContent);
        QTest::addRow("content cut in half") << cutContent << int(DataFileReadResult::Partial) << true;
    }
    void startupReadOfBadFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(bool, message);
        // The row's name goes into the file name, so the .bad copy of one row cannot be taken for
        // that of another.
        const QString path = file(QStringLiteral("bad-%1.kvd").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        if (status != DataFileReadResult::Missing)
            writeAll(path, bytes);
        AppState s;
        FakeDialogs dialogs;
        auto prot = protection();
        QCOMPARE(int(ChtenieDannyh(s, path, prot, dialogs).status), status);
        QCOMPARE(dialogs.boxes.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(dialogs.boxes[0].text, QStringLiteral("Не могу открыть фаил данных."));
            QVERIFY(dialogs.boxes[0].warning);
            QCOMPARE(readAll(path + QStringLiteral(".bad")), bytes);
            // Reading the same file again keeps no second copy.
            AppState again;
            // The same bytes are already kept as .bad, so the second read must find that copy
            // equal and not start a new one under the next name.
            ChtenieDannyh(again, path, prot, dialogs);
            QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad2")));
        } else {
            QCOMPARE(s.Nastr.ProvEmSek, 60);
        }
    }

    // Every prefix and every bit flip of a content is read up to the damage and never past its end
    // (AddressSanitizer shows the latter); only whole contents read as complete.
    void damagedContents() {
        AppState s;
        fillState(s);
        auto prot = protection();
        QVERIFY(ZapisDannyh(s, file(), prot));
        const QByteArray content = contentOf(file());
        QVERIFY(!content.isEmpty());

        int complete = 0;
        // The upper bound is included, so the whole content is tried as well as the empty one.
        for (qsizetype n = 0; n <= content.size(); ++n) {
            // A copy of exactly n bytes, so a read past its end is a heap overflow.
            const QByteArray prefix(content.constData(), n);
            AppState r;
            const auto res = parseContent(prefix, r, prot);
            if (res.complete) {
                ++complete;
                // A prefix counts as complete only when it reaches past the lists, so all three
                // reminders must be there.
                QCOMPARE(r.ListSob.size(), size_t(3));
            }
            QVERIFY(r.ListEm.size() <= 2);
        }
        // Complete from the last settings field on: the reserved tail adds 5 + 16 + 24 + 4 x 22 + 1.
        QCOMPARE(complete, 5 + 16 + 24 + 4 * 22 + 1 + 1);

        // The first field after the header read as a partly damaged file keeps what came first.
        AppState partial;
        // 7 bytes of header, 1 + 4 + 1 for the first three settings and 2 for the length of FZvuk
        // make 15, so the cut at 20 falls inside that text, after ProvEmSek has been read.
        const auto res = parseContent(content.left(20), partial, prot);
        QVERIFY(res.known && !res.complete);
        QCOMPARE(partial.Nastr.SkinIndex, quint8(7));
        QCOMPARE(partial.Nastr.ProvEmSek, 95);

        // Flips one bit in three. As 3 and 8 share no factor, three neighbouring bytes cover the
        // eight bit positions between them: 0, 3 and 6 in the first, 1, 4 and 7 in the second, 2
        // and 5 in the third.
        for (qsizetype bit = 0; bit < content.size() * 8; bit += 3) {
            QByteArray bad = content;
            // Bit 9, for example, is bit 1 of byte 1. Writing to bad detaches it from content, so
            // each round starts from the undamaged bytes.
            bad[bit / 8] = char(bad[bit / 8] ^ (1 << (bit % 8)));
            AppState r;
            // The result is not checked, because a flip inside a number or a letter can leave a
            // content that still reads as complete. The point is that the call returns without an
            // exception or a bad access.
            parseContent(bad, r, prot);
        }
    }
};

// Runs the slots under a QCoreApplication, so no display is needed; the dialogs are fakes. The moc
// output is included below because the class with Q_OBJECT is defined in a source file and not in
// a header.
QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
