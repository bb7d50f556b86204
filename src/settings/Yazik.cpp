// Filling and applying the active language table. The application list is data: each entry
// names a line, its length limit and the controls it goes to, so the window and the tests share
// one source of truth about which text lands where.
#include "Yazik.h"

#include "LanguageTables.h"
#include "Paths.h"

#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace {

using V = LanguageTargetKind;

LanguageTarget cap(const char* o) {
    return {QString::fromLatin1(o), V::Caption, -1};
}
LanguageTarget hint(const char* o) {
    return {QString::fromLatin1(o), V::Hint, -1};
}
LanguageTarget head(const char* o, int col) {
    return {QString::fromLatin1(o), V::Header, col};
}
LanguageTarget tab(const char* o) {
    return {QString::fromLatin1(o), V::TabCaption, -1};
}

using Entries = std::vector<LanguageListEntry>;

// Leaves isBoxCaption at its default of false. The targets are taken by value and moved into the
// entry.
void add(Entries& l, int line, int limit, std::vector<LanguageTarget> targets) {
    l.push_back({line, limit, std::move(targets)});
}

// The box caption, the tray menu and the password dialog.
void addCommonEntries(Entries& l) {
    // Pushed directly because add cannot set the fourth field. The entry has no targets;
    // applyTheList puts the line into Vnimanie instead.
    l.push_back({1, 20, {}, true});
    add(l, 27, 40, {cap("ObnovProvEm")});
    add(l, 74, 40, {cap("OtkrProg")});
    add(l, 75, 40, {cap("PokazSoob")});
    add(l, 76, 40, {cap("Clear_Soob")});
    add(l, 78, 40, {cap("Vihod")});
    add(l, 87, 40, {{QStringLiteral("PasswordDialog"), V::PasswordTitle, -1}});
    add(l, 20, 20, {{QStringLiteral("PasswordDialog"), V::PasswordLabel, -1}});
}

// The mail page: the accounts group, the settings panel and the Letters list.
void addMailPageEntries(Entries& l) {
    add(l, 14, 30, {tab("TabSheet_NOsn")});
    add(l, 15, 40, {cap("GroupBox_NastrEm")});
    // One line can feed several targets, here a field label and a list column. The single limit
    // has to suit the narrowest of them.
    add(l, 16, 15, {cap("Label_PNDomain"), head("ListView_Em", 1)});
    add(l, 48, 15, {cap("Label_UrlVhod")});
    add(l, 19, 15, {cap("Label_PNLogin"), head("ListView_Em", 0)});
    add(l, 20, 15, {cap("Label_PNParol")});
    add(l, 17, 15, {cap("Label_PNHostIMAP"), head("ListView_Em", 2)});
    add(l, 18, 15, {cap("Label_PNPortIMAP"), head("ListView_Em", 3)});
    add(l, 21, 30, {hint("Button_Dobav"), hint("Button_DobavSob")});
    add(l, 22, 30, {hint("Button_Redakt"), hint("Button_RedaktSob")});
    add(l, 23, 30, {hint("Button_Udal"), hint("Button_UdalSob")});
    add(l, 88, 50, {cap("Check_OtklSystBezop")});
    add(l, 89, 110, {cap("Check_VklSystBezop")});
    add(l, 63, 70, {cap("Check_ZapuskPass")});
    add(l, 24, 30, {cap("LabelS_lang")});
    add(l, 25, 10, {cap("Button_lang"), cap("Button_FZvuk"), cap("Button_FZvukN")});
    add(l, 26, 30, {cap("Label_ProvEmSek")});
    add(l, 27, 50, {hint("Button_ProvEml")});
    add(l, 47, 50, {hint("Button_Help")});
    add(l, 46, 50, {hint("Poblagodar")});
    add(l, 28, 70, {cap("Check_ProvVseSrazu")});
    add(l, 29, 70, {cap("Check_AutoZagr")});
    add(l, 30, 70, {cap("Check_VTray")});
    add(l, 31, 70, {cap("Check_OtobrTextEm")});
    add(l, 32, 70, {cap("Label_VremPokVspOkn")});
    add(l, 33, 70, {cap("Check_IspZvuk"), cap("Check_IspZvukN")});
    add(l, 34, 50, {cap("Check_PovtorZvuk"), cap("Check_PovtorZvukN")});
    add(l, 35, 20, {cap("Button_Skin")});
    add(l, 36, 70, {cap("Button_Prim"), cap("Button_PrimN")});
    add(l, 37, 70, {cap("GroupBox_Pism")});
    add(l, 38, 40, {head("ListView_Pism", 0), head("ListView_Sobty", 0)});
    add(l, 39, 40, {head("ListView_Pism", 1)});
    add(l, 40, 40, {head("ListView_Pism", 2)});
    add(l, 41, 40, {head("ListView_Pism", 3)});
}

void addReminderPageEntries(Entries& l) {
    add(l, 49, 30, {tab("TabSheet_Budilnik")});
    add(l, 50, 20, {cap("GroupBox_NastrSob")});
    add(l, 66, 50, {head("ListView_Sob", 0)});
    add(l, 51, 20, {cap("Label_Sob"), head("ListView_Sob", 1), head("ListView_Sobty", 1)});
    add(l, 67, 50, {head("ListView_Sob", 2)});
    add(l, 52, 20, {cap("Label_TimeSob")});
    add(l, 53, 20, {cap("Label_DateSob")});
    const char* weekdayBoxes[] = {"Check_Pn", "Check_Vt", "Check_Sr", "Check_Cht", "Check_Pt", "Check_Sb", "Check_Vs"};
    for (int i = 0; i < 7; ++i)
        add(l, 54 + i, 4, {cap(weekdayBoxes[i])});
    add(l, 73, 50, {cap("Label_ZaSkolkPredupr")});
    add(l, 68, 70, {cap("Check_PokSegodSob")});
    add(l, 65, 70, {cap("Check_UdalProshSob")});
    add(l, 64, 5, {cap("Label_ILI")});
    add(l, 61, 50, {cap("GroupBox_Sobty")});
}

void addLinksPageEntries(Entries& l) {
    add(l, 2, 30, {tab("TabSheet_NNP")});
    add(l, 3, 210, {cap("Label_NPOpis1")});
    for (int i = 4; i <= 13; ++i) {
        const QByteArray name = "Label_NPOpis" + QByteArray::number(i - 2);
        add(l, i, 190, {cap(name.constData())});
    }
}

// The order of these calls is the order in which lines are applied and checked, so it also decides
// which texts are already set when a bad line stops the walk.
Entries buildApplicationList() {
    Entries l;
    addCommonEntries(l);
    addMailPageEntries(l);
    addReminderPageEntries(l);
    addLinksPageEntries(l);
    return l;
}

// Line text as the target wants it.
QString textForTarget(const LanguageTarget& target, const QString& line) {
    // Blanks and the colon are added after applyTheList has checked the length, so they do not
    // count towards an entry's limit. Captions, headers and the password title take the line
    // unchanged.
    switch (target.kind) {
    case V::Hint:
        return hintText(line);
    case V::TabCaption:
        return CentrTab(line);
    case V::PasswordLabel:
        return line + QLatin1Char(':');
    default:
        return line;
    }
}

// Walks the list once, testing a line just before it is used. There is no rollback: a bad line is
// reported and the targets of earlier entries keep their new texts.
void applyTheList(AppState& s, LanguageReceiver& receiver, UserDialogs& dialogs) {
    for (const LanguageListEntry& p : applicationList()) {
        const QString line = Stroka(s, p.line);
        if (line.isEmpty() || line.size() > p.limit) {
            OshibkaStroki(dialogs, p.line);
            return; // this entry and the later ones keep their present texts
        }
        if (p.isBoxCaption)
            s.Vnimanie = line;
        for (const LanguageTarget& target : p.targets)
            receiver.applyText(target, textForTarget(target, line));
    }
}

// The lines added after the first 90 and the longest text each may hold; a language file may
// leave them out.
struct LaterLine {
    int line;
    int limit;
};
// Used in two ways: checkLanguageFile reports a line over its limit here, while languageLine
// replaces such a line with the Russian one. These lines are not in the application list, so
// PrimYazik does not test them against these limits.
constexpr LaterLine kLaterLines[] = {
    {LanguageLine::SaveChangesQuestion, kLanguageLineMaxLength},
    {LanguageLine::SaveChanges, 30},
    {LanguageLine::DiscardChanges, 30},
    {LanguageLine::StayInProgram, 30},
    {LanguageLine::WrongPassword, kLanguageLineMaxLength},
    {LanguageLine::ServerUnreachable, kLanguageLineMaxLength},
    {LanguageLine::CertificateInvalid, kLanguageLineMaxLength},
    {LanguageLine::CheckFailed, kLanguageLineMaxLength},
    {LanguageLine::SignInAgain, kLanguageLineMaxLength},
    {LanguageLine::AppPasswordNeeded, kLanguageLineMaxLength},
    {LanguageLine::SignInButton, 30},
    {LanguageLine::SignedInMark, 60},
};
// Stops the build when a later line is added without a limit here, which would leave it out of
// both checks.
static_assert(std::size(kLaterLines) == kLaterLanguageLines);

} // namespace

const std::vector<LanguageListEntry>& applicationList() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<LanguageListEntry> list = buildApplicationList();
    return list;
}

QString CentrTab(const QString& text) {
    constexpr int w = 20;
    // Ten characters give k = 5 and six blanks on each side. At 21 characters -1 / 2 truncates to
    // 0, so the text still gets one blank on each side; from 22 on k is negative and the text
    // comes back unpadded.
    const int k = (w - int(text.size())) / 2; // C++ division truncates towards zero
    if (k < 0)
        return text;
    const QString pad(k + 1, QLatin1Char(' '));
    return pad + text + pad;
}

QString hintText(const QString& line) {
    return QLatin1Char(' ') + line + QLatin1Char(' ');
}

QString lineErrorText(int n) {
    const QString num = QString::number(n + 1);
    return QStringLiteral("Ошибка доступа к файлу. Строка ") + num + QLatin1Char('\r') + QString(15, QLatin1Char(' ')) +
           QStringLiteral("The error of the access to file. Line ") + num;
}

void OshibkaStroki(UserDialogs& dialogs, int n) {
    dialogs.SoobVnimanie(lineErrorText(n), true);
}

// Empty lines in the middle are kept, because a line's position is its number: "a", CR LF, CR LF,
// "b" gives "a", "" and "b".
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair; otherwise each such break would add an empty line and
        // shift the numbers after it.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own, but a final break adds no empty one. An
    // empty text gives an empty list.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> readLanguageFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // readAll returns what it got even when reading fails part-way, so the error state is checked
    // before the bytes are used.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    qsizetype pos = 0;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        pos = 2;
    QString text;
    text.reserve((bytes.size() - pos) / 2);
    // Little-endian code units; a stray odd byte at the end is not a character.
    for (; pos + 1 < bytes.size(); pos += 2)
        text.append(QChar(char16_t(uchar(bytes[pos]) | (uchar(bytes[pos + 1]) << 8))));
    return splitLines(text);
}

// Tests only what holds for every line; the tighter limits of single lines are left to the
// application list. An empty list gives -1.
int firstBadLine(const QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).isEmpty() || lines.at(i).size() > kLanguageLineMaxLength)
            return i;
    return -1;
}

QString languageFilePath(const AppState& s) {
    const QString& file = s.Nastr.FileLang;
    // Blanks are trimmed only to decide whether a name was given; the name itself is used as
    // typed.
    if (file.trimmed().isEmpty())
        return {};
    // Any slash makes the name a path that is used unchanged, so a relative one such as
    // "lang/x.txt" is not resolved in the program folder.
    if (!file.contains(QLatin1Char('/')))
        return DobavSlash(s.PapkaProg) + file;
    return file;
}

void PrimYazik(AppState& s, LanguageReceiver& receiver, UserDialogs& dialogs, ErrorSink& errors) {
    try {
        s.YazikStroki.clear();
        QString path = languageFilePath(s);
        // A file that is gone is forgotten without a warning, and the built-in table of Lang takes
        // its place.
        if (!path.isEmpty() && !QFileInfo(path).isFile()) {
            path.clear();
            s.Nastr.FileLang.clear();
        }
        bool loaded = false;
        if (!path.isEmpty()) {
            const std::optional<QStringList> lines = readLanguageFile(path);
            const int bad = lines ? firstBadLine(*lines) : 0;
            if (bad >= 0) {
                OshibkaStroki(dialogs, bad);
                s.Nastr.FileLang.clear();
            } else {
                s.YazikStroki = *lines;
                addMissingAddedLines(s.YazikStroki);
                loaded = true;
            }
        }
        // A language file gets the toolkit's default texts. Each built-in table, not just the
        // Russian one, then switches them to the Russian set.
        receiver.setToolkitTexts(false);
        if (!loaded) {
            receiver.setToolkitTexts(true);
            // There are built-in tables only for 0, 1 and 2. YazikStroki was cleared above and
            // stays empty in this case.
            if (s.Nastr.Lang > 2)
                return; // nothing to apply: the interface keeps its texts
            s.YazikStroki = builtInTable(s.Nastr.Lang);
        }
        // Lines loaded from a file can still fail the tighter limits here. The walk then stops
        // with a warning, but the loaded table and FileLang stay.
        applyTheList(s, receiver, dialogs);
    } catch (...) {
        // A failing target ends the application of the language; what was set stays.
        errors.absorbedCurrent("applying the interface language");
    }
}

void readLanguageTxt(AppState& s, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    char b = 0;
    if (f.read(&b, 1) != 1)
        return;
    // The byte is taken as a number, not a digit: the character "1" is 49, which is stored in
    // YazikTxt but leaves Lang alone. Only the byte values 0, 1 and 2 reach both.
    s.YazikTxt = quint8(b);
    if (s.YazikTxt <= 2)
        s.Nastr.Lang = s.YazikTxt;
}

// A named language file always asks for a new application; without one, it is needed only if Lang
// differs from the start-up byte.
bool languageNeedsReapply(const AppState& s) {
    return s.Nastr.Lang != s.YazikTxt || !s.Nastr.FileLang.isEmpty();
}

int checkLanguageFile(const QStringList& lines) {
    const int bad = firstBadLine(lines);
    if (bad >= 0)
        return bad;
    for (const LanguageListEntry& p : applicationList())
        if (p.line >= lines.size() || lines.at(p.line).size() > p.limit)
            return p.line;
    if (lines.size() < kLanguageLineCount)
        return int(lines.size());
    // A later line that is absent passes, since PrimYazik fills it in; only one that is present
    // and too long is reported.
    for (const LaterLine& later : kLaterLines)
        if (later.line < lines.size() && lines.at(later.line).size() > later.limit)
            return later.line;
    return -1;
}

// Only numbers in kLaterLines can fall back to table 0. Any other line is returned as the active
// table gives it, even when empty.
QString languageLine(const AppState& s, int n) {
    const QString line = Stroka(s, n);
    for (const LaterLine& later : kLaterLines)
        if (later.line == n && (line.isEmpty() || line.size() > later.limit))
            return Stroka(builtInTable(0), n);
    return line;
}
