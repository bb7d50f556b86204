// data dump|write: the data file as JSON and back. Dump shows what the program would read (the
// account passwords only on request); write saves a JSON description exactly as the program's own
// save does (cuts, stored password forms, atomic replacement), so tests can build data files
// without the window.
#include "ToolCommand.h"

#include "DataFile.h"
#include "MachineKeyProtection.h"
#include "Weekdays.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <variant>

namespace {

using Field = std::variant<quint8 TNastr::*, qint32 TNastr::*, bool TNastr::*, QString TNastr::*>;

// Every stored setting by its name, in file order. KompId is handled apart: the file's identifier
// is read into Nastr.KompId but written from TekKompId.
const std::pair<const char*, Field> kNastr[] = {
    {"SkinIndex", &TNastr::SkinIndex},
    {"ProvEmSek", &TNastr::ProvEmSek},
    {"IspZvuk", &TNastr::IspZvuk},
    {"FZvuk", &TNastr::FZvuk},
    {"ShirOknaZvuk", &TNastr::ShirOknaZvuk},
    {"VisOknaZvuk", &TNastr::VisOknaZvuk},
    {"VidOknaZvuk", &TNastr::VidOknaZvuk},
    {"VremPokVspOkn", &TNastr::VremPokVspOkn},
    {"VTray", &TNastr::VTray},
    {"OtobrTextEm", &TNastr::OtobrTextEm},
    {"AutoZagr", &TNastr::AutoZagr},
    {"PovtorZvuk", &TNastr::PovtorZvuk},
    {"PovtorZvukI", &TNastr::PovtorZvukI},
    {"KompId", &TNastr::KompId},
    {"ProvVseSrazu", &TNastr::ProvVseSrazu},
    {"ZaSkolkPredupr", &TNastr::ZaSkolkPredupr},
    {"PokSegodSob", &TNastr::PokSegodSob},
    {"UdalProshSob", &TNastr::UdalProshSob},
    {"IspZvukN", &TNastr::IspZvukN},
    {"FZvukN", &TNastr::FZvukN},
    {"PovtorZvukN", &TNastr::PovtorZvukN},
    {"PovtorZvukIN", &TNastr::PovtorZvukIN},
    {"Lang", &TNastr::Lang},
    {"FileLang", &TNastr::FileLang},
    {"ZapuskPass", &TNastr::ZapuskPass},
    {"PassZapusk", &TNastr::PassZapusk},
    {"OtklSystBezop", &TNastr::OtklSystBezop},
    {"VklSystBezop", &TNastr::VklSystBezop},
    {"DataPass", &TNastr::DataPass},
};

// Ends the command with a message that puts the place before the fault, such as "Nastr.Lang:
// expected a string". Being noreturn, it lets the callers below carry on after a failed check
// without an else or a return. The text goes through QLatin1String, so it must stay within
// Latin-1.
[[noreturn]] void bad(const QString& where, const char* what) {
    throw ToolError{QStringLiteral("%1: %2").arg(where, QLatin1String(what))};
}

// JSON knows a single number type, read here as a double, so whole values have to be checked. With
// lo 0 and hi 255, 2.5 fails because its floor is 2, and 256 fails on the upper bound. Both bounds
// are allowed values. The callers pass limits of at most 32 bits, which a double holds exactly.
qint64 wholeNumber(const QJsonValue& v, const QString& where, qint64 lo, qint64 hi) {
    if (!v.isDouble())
        bad(where, "expected a number");
    const double d = v.toDouble();
    if (d != std::floor(d) || d < double(lo) || d > double(hi))
        bad(where, "expected a whole number in range");
    // The cast comes after the checks, since converting a double outside the target's range is
    // undefined in C++.
    return qint64(d);
}
qint32 int32Of(const QJsonValue& v, const QString& where) {
    return qint32(wholeNumber(v, where, INT32_MIN, INT32_MAX));
}
// Numbers and null are refused rather than converted: toString() would turn them into an empty
// string and the mistake would go unnoticed.
QString textOf(const QJsonValue& v, const QString& where) {
    if (!v.isString())
        bad(where, "expected a string");
    return v.toString();
}

// Checks that an object names only known keys, so a misspelt field is an error, not a default.
void onlyKeys(const QJsonObject& o, const QStringList& keys, const QString& where) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!keys.contains(it.key()))
            throw ToolError{QStringLiteral("%1: unknown field \"%2\"").arg(where, it.key())};
}

// An absent list counts as an empty one, so a description may leave out what it does not need. A
// key that is present with another type, null included, is an error.
QJsonArray arrayOf(const QJsonObject& root, const char* key) {
    const QJsonValue v = root.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        bad(QLatin1String(key), "expected an array");
    return v.toArray();
}

// The list name serves the message alone: a bad third entry of ListEm is reported as "ListEm[2]:
// expected an object", counting from 0. Without the check, toObject() would return an empty object
// and the fault would surface later as a missing field.
QJsonObject objectAt(const QJsonArray& a, int i, const QString& list) {
    if (!a.at(i).isObject())
        bad(QStringLiteral("%1[%2]").arg(list).arg(i), "expected an object");
    return a.at(i).toObject();
}

// Reads the file the way the program does; anything short of a whole read is an error here.
void readForDump(const QString& path, AppState& s, QString& version) {
    MachineKeyProtection protection = MachineKeyProtection::ForCurrentUser();
    const DataFileReadResult r = ReadDataFile(path, s, protection);
    // Each status but Read throws, so reaching the end of the switch means a whole read. A new
    // status needs its own case here, or it would fall through as a success.
    switch (r.status) {
    case DataFileReadResult::Missing:
        throw ToolError{QStringLiteral("cannot open %1: %2")
                            .arg(path, r.error.isEmpty() ? QStringLiteral("no such file") : r.error)};
    case DataFileReadResult::NoSignature:
        throw ToolError{QStringLiteral("%1 is not a data file: no LZSS signature").arg(path)};
    case DataFileReadResult::Damaged:
        throw ToolError{QStringLiteral("%1 is damaged: its compressed stream does not decompress").arg(path)};
    case DataFileReadResult::UnknownVersion:
        throw ToolError{QStringLiteral("%1 has the unknown version \"%2\"").arg(path, r.version)};
    case DataFileReadResult::Partial:
        throw ToolError{QStringLiteral("%1 is damaged: its content ends inside a field").arg(path)};
    case DataFileReadResult::Read:
        break;
    }
    // Set after a successful read; on a failure the caller's string stays as it was.
    version = r.version;
}

QJsonObject nastrToJson(const TNastr& n) {
    QJsonObject nastr;
    for (const auto& [name, field] : kNastr) {
        const QString key = QLatin1String(name);
        // The variant holds a pointer to a member of one of four types. The visitor is compiled
        // once for each, so the type of the setting picks the JSON form without a switch over
        // names.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(n.*member)>;
                // Text and bool go out as they are; both integer types are widened to qint64 and
                // become JSON numbers. setFromJson makes the matching choice on the way back.
                if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool>)
                    nastr[key] = n.*member;
                else
                    nastr[key] = qint64(n.*member);
            },
            field);
    }
    return nastr;
}

// Writes either Parol or ParolSet, never both. accountsFromJson relies on this: ParolSet true
// without Parol tells it that a password was left out of the dump.
QJsonArray accountsToJson(const AppState& s, bool showPasswords) {
    QJsonArray em;
    for (const auto& e : s.ListEm) {
        QJsonObject o{{"Domain", e->Domain},
                      {"UrlVhod", e->UrlVhod},
                      {"Login", e->Login},
                      {"HostIMAP", e->HostIMAP},
                      {"PortIMAP", e->PortIMAP}};
        if (showPasswords)
            o[QStringLiteral("Parol")] = e->Parol;
        else
            o[QStringLiteral("ParolSet")] = !e->Parol.isEmpty();
        em.append(o);
    }
    return em;
}

int dump(const QStringList& args) {
    bool showPasswords = false;
    QStringList rest = args;
    // The option is recognised in first place alone. After the file name it counts as a second
    // argument, and the size check below answers with the usage text.
    if (!rest.isEmpty() && rest.first() == QLatin1String("--show-passwords")) {
        showPasswords = true;
        rest.removeFirst();
    }
    if (rest.size() != 1)
        throw ToolError{QStringLiteral("usage: data dump [--show-passwords] FILE")};

    AppState s;
    QString version;
    readForDump(rest.first(), s, version);
    QJsonArray imap;
    for (const auto& im : s.ListImap)
        imap.append(QJsonObject{{"Url", im->Url}, {"UrlImap", im->UrlImap}, {"PortImap", im->PortImap}});
    QJsonArray sob;
    // The weekdays travel as one number made by MaskaNedeli; remindersFromJson hands that number
    // to DnNedelIzMaski.
    for (const auto& r : s.ListSob)
        sob.append(QJsonObject{{"Name", r->Name}, {"Time", r->Time}, {"Date", r->Date}, {"DnNedel", MaskaNedeli(*r)}});

    const QJsonObject root{{"version", version},
                           {"Nastr", nastrToJson(s.Nastr)},
                           {"ListImap", imap},
                           {"ListEm", accountsToJson(s, showPasswords)},
                           {"ListSob", sob}};
    // The whole text is built before any of it is written, so a file that cannot be read leaves
    // standard output empty. QJsonObject sorts its keys, so the output does not follow the order
    // of kNastr.
    const QByteArray out = QJsonDocument(root).toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

// Reads standard input to its end before parsing, so the caller must close the stream. Returns an
// object whose top-level names are checked, while the types of their values are left to the
// readers of each part.
QJsonObject readJsonInput() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw ToolError{QStringLiteral("cannot read the standard input")};
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
        throw ToolError{QStringLiteral("the JSON is invalid at offset %1: %2").arg(err.offset).arg(err.errorString())};
    if (!doc.isObject())
        throw ToolError{QStringLiteral("the JSON must be an object")};
    const QJsonObject root = doc.object();
    // "version" is accepted so that a dump can be fed back unchanged; write does not use its
    // value.
    onlyKeys(root, {"version", "Nastr", "ListImap", "ListEm", "ListSob"}, QStringLiteral("top level"));
    return root;
}

// The type of the member decides which JSON value is accepted. The last branch takes what the
// others leave, which for the types in Field is qint32; a type added there would land in it too
// unless it gets its own branch.
void setFromJson(TNastr& n, auto member, const QJsonValue& v, const QString& where) {
    using T = std::remove_cvref_t<decltype(n.*member)>;
    if constexpr (std::is_same_v<T, QString>) {
        n.*member = textOf(v, where);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.isBool())
            bad(where, "expected true or false");
        n.*member = v.toBool();
    } else if constexpr (std::is_same_v<T, quint8>) {
        // The range check keeps the cast from wrapping: 300 is refused instead of being stored as
        // 44.
        n.*member = quint8(wholeNumber(v, where, 0, 255));
    } else {
        n.*member = int32Of(v, where);
    }
}

void nastrFromJson(const QJsonObject& root, AppState& s) {
    const QJsonValue nv = root.value(QLatin1String("Nastr"));
    // A missing "Nastr" is allowed: toObject() then gives an empty object and each setting keeps
    // the value a new AppState has. A null is not undefined, so it is refused.
    if (!nv.isUndefined() && !nv.isObject())
        bad(QStringLiteral("Nastr"), "expected an object");
    const QJsonObject nastr = nv.toObject();
    QStringList names;
    for (const auto& [name, field] : kNastr)
        names << QLatin1String(name);
    // The allowed names come from kNastr itself, so a setting added to the table is accepted here
    // and dumped without further changes.
    onlyKeys(nastr, names, QStringLiteral("Nastr"));
    for (const auto& [name, field] : kNastr) {
        const QString key = QLatin1String(name);
        const QJsonValue v = nastr.value(key);
        if (v.isUndefined())
            continue;
        std::visit([&](auto member) { setFromJson(s.Nastr, member, v, QStringLiteral("Nastr.") + key); }, field);
    }
    // Without this copy the identifier from the JSON would not reach the file. It must follow the
    // loop, which fills Nastr.KompId; when the JSON has no KompId, the default is copied.
    s.TekKompId = s.Nastr.KompId;
}

// A list entry's field, with its place in the JSON for the error.
struct EntryReader {
    // Both members are references, so the object and the place string must outlive the reader. The
    // loops below keep them as locals declared before it.
    const QJsonObject& o;
    const QString& where;
    QString text(const char* key) const { return textOf(value(key), at(key)); }
    qint32 int32(const char* key) const { return int32Of(value(key), at(key)); }
    // A missing key gives an undefined value, which textOf and int32Of reject. Fields of a list
    // entry read this way are therefore required, unlike the settings, which may be left out.
    QJsonValue value(const char* key) const { return o.value(QLatin1String(key)); }
    QString at(const char* key) const { return where + QLatin1Char('.') + QLatin1String(key); }
};

void imapFromJson(const QJsonObject& root, AppState& s) {
    const QJsonArray imap = arrayOf(root, "ListImap");
    for (int i = 0; i < imap.size(); ++i) {
        const QString where = QStringLiteral("ListImap[%1]").arg(i);
        const QJsonObject o = objectAt(imap, i, QStringLiteral("ListImap"));
        onlyKeys(o, {"Url", "UrlImap", "PortImap"}, where);
        const EntryReader f{o, where};
        auto im = std::make_unique<AListImap>();
        im->Url = f.text("Url");
        im->UrlImap = f.text("UrlImap");
        im->PortImap = f.int32("PortImap");
        s.ListImap.push_back(std::move(im));
    }
}

void accountsFromJson(const QJsonObject& root, AppState& s) {
    const QJsonArray em = arrayOf(root, "ListEm");
    for (int i = 0; i < em.size(); ++i) {
        const QString where = QStringLiteral("ListEm[%1]").arg(i);
        const QJsonObject o = objectAt(em, i, QStringLiteral("ListEm"));
        onlyKeys(o, {"Domain", "UrlVhod", "Login", "Parol", "ParolSet", "HostIMAP", "PortIMAP"}, where);
        // A dump made without --show-passwords says only whether there was a password; writing it
        // back would silently drop that password.
        if (o.contains(QLatin1String("ParolSet")) && !o.contains(QLatin1String("Parol")) &&
            o.value(QLatin1String("ParolSet")).toBool())
            bad(where, "\"ParolSet\" without \"Parol\": dump with --show-passwords to keep the password");
        const EntryReader f{o, where};
        // The state makes the account record, whereas the other lists use make_unique; runCheck
        // likewise takes its record, with its Id, from newAccount.
        auto e = s.newAccount();
        e->Domain = f.text("Domain");
        e->UrlVhod = f.text("UrlVhod");
        e->Login = f.text("Login");
        // Parol is the one optional value: without it the password stays as newAccount left it.
        // When both keys are present, Parol is used and ParolSet has no effect.
        if (o.contains(QLatin1String("Parol")))
            e->Parol = f.text("Parol");
        e->HostIMAP = f.text("HostIMAP");
        e->PortIMAP = f.int32("PortIMAP");
        s.ListEm.push_back(std::move(e));
    }
}

void remindersFromJson(const QJsonObject& root, AppState& s) {
    const QJsonArray sob = arrayOf(root, "ListSob");
    for (int i = 0; i < sob.size(); ++i) {
        const QString where = QStringLiteral("ListSob[%1]").arg(i);
        const QJsonObject o = objectAt(sob, i, QStringLiteral("ListSob"));
        onlyKeys(o, {"Name", "Time", "Date", "DnNedel"}, where);
        const EntryReader f{o, where};
        auto r = std::make_unique<AListSob>();
        r->Name = f.text("Name");
        // Time is checked by hand because it is a double and may have a fraction, which int32
        // would refuse.
        if (!f.value("Time").isDouble())
            bad(f.at("Time"), "expected a number");
        r->Time = f.value("Time").toDouble();
        r->Date = f.int32("Date");
        DnNedelIzMaski(*r, quint8(wholeNumber(f.value("DnNedel"), f.at("DnNedel"), 0, 255)));
        s.ListSob.push_back(std::move(r));
    }
}

int write(const QStringList& args) {
    if (args.size() != 1)
        throw ToolError{QStringLiteral("usage: data write FILE < JSON")};
    const QString path = args.first();
    // All input is read and checked into a local state before the path is used, so an error in the
    // JSON leaves an existing file untouched.
    const QJsonObject root = readJsonInput();

    AppState s;
    nastrFromJson(root, s);
    imapFromJson(root, s);
    accountsFromJson(root, s);
    remindersFromJson(root, s);

    MachineKeyProtection protection = MachineKeyProtection::ForCurrentUser();
    try {
        // A save can fail in two ways: false when the content cannot be compressed, or a
        // DataFileError with its own text. Both leave here as a ToolError.
        if (!ZapisDannyh(s, path, protection))
            throw ToolError{QStringLiteral("the content could not be compressed; %1 was not written").arg(path)};
    } catch (const DataFileError& e) {
        throw ToolError{e.text()};
    }
    return 0;
}

int run(const QStringList& args) {
    // The emptiness test must come first, since first() may not be called on an empty list. mid(1)
    // drops the subcommand, so dump and write see just their own arguments.
    if (!args.isEmpty() && args.first() == QLatin1String("dump"))
        return dump(args.mid(1));
    if (!args.isEmpty() && args.first() == QLatin1String("write"))
        return write(args.mid(1));
    throw ToolError{QStringLiteral("usage: data dump [--show-passwords] FILE | data write FILE < JSON")};
}

const ToolCommand registered("data", "data dump [--show-passwords] FILE | data write FILE < JSON", run);

} // namespace
