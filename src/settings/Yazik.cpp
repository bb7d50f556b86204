// Filling and applying the active language table. The application list is data: each entry
// names a line, its length limit and the controls it goes to, so the window and the tests share
// one source of truth about which text lands where.
#include "Yazik.h"

#include "Paths.h"
#include "YazikTablicy.h"

#include <QFile>
#include <QFileInfo>

namespace {

using V = YazikCelVid;

YazikCel cap(const char* o) {
    return {QString::fromLatin1(o), V::Caption, -1};
}
YazikCel hint(const char* o) {
    return {QString::fromLatin1(o), V::Hint, -1};
}
YazikCel head(const char* o, int col) {
    return {QString::fromLatin1(o), V::Header, col};
}
YazikCel tab(const char* o) {
    return {QString::fromLatin1(o), V::TabCaption, -1};
}

std::vector<YazikPunkt> stroitSpisok() {
    std::vector<YazikPunkt> l;
    auto add = [&](int line, int limit, std::vector<YazikCel> cels) { l.push_back({line, limit, std::move(cels)}); };
    l.push_back({1, 20, {}, true});
    add(27, 40, {cap("ObnovProvEm")});
    add(74, 40, {cap("OtkrProg")});
    add(75, 40, {cap("PokazSoob")});
    add(76, 40, {cap("Clear_Soob")});
    add(78, 40, {cap("Vihod")});
    add(87, 40, {{QStringLiteral("PasswordDialog"), V::PasswordTitle, -1}});
    add(20, 20, {{QStringLiteral("PasswordDialog"), V::PasswordLabel, -1}});
    add(14, 30, {tab("TabSheet_NOsn")});
    add(15, 40, {cap("GroupBox_NastrEm")});
    add(16, 15, {cap("Label_PNDomain"), head("ListView_Em", 1)});
    add(48, 15, {cap("Label_UrlVhod")});
    add(19, 15, {cap("Label_PNLogin"), head("ListView_Em", 0)});
    add(20, 15, {cap("Label_PNParol")});
    add(17, 15, {cap("Label_PNHostIMAP"), head("ListView_Em", 2)});
    add(18, 15, {cap("Label_PNPortIMAP"), head("ListView_Em", 3)});
    add(21, 30, {hint("Button_Dobav"), hint("Button_DobavSob")});
    add(22, 30, {hint("Button_Redakt"), hint("Button_RedaktSob")});
    add(23, 30, {hint("Button_Udal"), hint("Button_UdalSob")});
    add(88, 50, {cap("Check_OtklSystBezop")});
    add(89, 110, {cap("Check_VklSystBezop")});
    add(63, 70, {cap("Check_ZapuskPass")});
    add(24, 30, {cap("LabelS_lang")});
    add(25, 10, {cap("Button_lang"), cap("Button_FZvuk"), cap("Button_FZvukN")});
    add(26, 30, {cap("Label_ProvEmSek")});
    add(27, 50, {hint("Button_ProvEml")});
    add(47, 50, {hint("Button_Help")});
    add(46, 50, {hint("Poblagodar")});
    add(28, 70, {cap("Check_ProvVseSrazu")});
    add(29, 70, {cap("Check_AutoZagr")});
    add(30, 70, {cap("Check_VTray")});
    add(31, 70, {cap("Check_OtobrTextEm")});
    add(32, 70, {cap("Label_VremPokVspOkn")});
    add(33, 70, {cap("Check_IspZvuk"), cap("Check_IspZvukN")});
    add(34, 50, {cap("Check_PovtorZvuk"), cap("Check_PovtorZvukN")});
    add(35, 20, {cap("Button_Skin")});
    add(36, 70, {cap("Button_Prim"), cap("Button_PrimN")});
    add(37, 70, {cap("GroupBox_Pism")});
    add(38, 40, {head("ListView_Pism", 0), head("ListView_Sobty", 0)});
    add(39, 40, {head("ListView_Pism", 1)});
    add(40, 40, {head("ListView_Pism", 2)});
    add(41, 40, {head("ListView_Pism", 3)});
    add(49, 30, {tab("TabSheet_Budilnik")});
    add(50, 20, {cap("GroupBox_NastrSob")});
    add(66, 50, {head("ListView_Sob", 0)});
    add(51, 20, {cap("Label_Sob"), head("ListView_Sob", 1), head("ListView_Sobty", 1)});
    add(67, 50, {head("ListView_Sob", 2)});
    add(52, 20, {cap("Label_TimeSob")});
    add(53, 20, {cap("Label_DateSob")});
    const char* dni[] = {"Check_Pn", "Check_Vt", "Check_Sr", "Check_Cht", "Check_Pt", "Check_Sb", "Check_Vs"};
    for (int i = 0; i < 7; ++i)
        add(54 + i, 4, {cap(dni[i])});
    add(73, 50, {cap("Label_ZaSkolkPredupr")});
    add(68, 70, {cap("Check_PokSegodSob")});
    add(65, 70, {cap("Check_UdalProshSob")});
    add(64, 5, {cap("Label_ILI")});
    add(61, 50, {cap("GroupBox_Sobty")});
    add(2, 30, {tab("TabSheet_NNP")});
    add(3, 210, {cap("Label_NPOpis1")});
    for (int i = 4; i <= 13; ++i) {
        const QByteArray name = "Label_NPOpis" + QByteArray::number(i - 2);
        add(i, 190, {cap(name.constData())});
    }
    return l;
}

// Line text as the target wants it.
QString oformit(const YazikCel& cel, const QString& line) {
    switch (cel.vid) {
    case V::Hint:
        return Podskazka(line);
    case V::TabCaption:
        return CentrTab(line);
    case V::PasswordLabel:
        return line + QLatin1Char(':');
    default:
        return line;
    }
}

void primenitSpisok(AppState& s, YazikPriemnik& priemnik, UserDialogs& dialogs) {
    for (const YazikPunkt& p : SpisokPrimeneniya()) {
        const QString line = Stroka(s, p.line);
        if (line.isEmpty() || line.size() > p.limit) {
            OshibkaStroki(dialogs, p.line);
            return; // this entry and the later ones keep their present texts
        }
        if (p.vnimanie)
            s.Vnimanie = line;
        for (const YazikCel& cel : p.cels)
            priemnik.ustanovit(cel, oformit(cel, line));
    }
}

} // namespace

const std::vector<YazikPunkt>& SpisokPrimeneniya() {
    static const std::vector<YazikPunkt> list = stroitSpisok();
    return list;
}

QString CentrTab(const QString& text) {
    constexpr int w = 20;
    const int k = (w - int(text.size())) / 2; // C++ division truncates towards zero
    if (k < 0)
        return text;
    const QString pad(k + 1, QLatin1Char(' '));
    return pad + text + pad;
}

QString Podskazka(const QString& line) {
    return QLatin1Char(' ') + line + QLatin1Char(' ');
}

QString OshibkaStrokiText(int n) {
    const QString num = QString::number(n + 1);
    return QStringLiteral("Ошибка доступа к файлу. Строка ") + num + QLatin1Char('\r') + QString(15, QLatin1Char(' ')) +
           QStringLiteral("The error of the access to file. Line ") + num;
}

void OshibkaStroki(UserDialogs& dialogs, int n) {
    dialogs.SoobVnimanie(OshibkaStrokiText(n), true);
}

QStringList RazbitNaStroki(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> ChitatFailYazika(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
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
    return RazbitNaStroki(text);
}

int PervayaPlohayaStroka(const QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).isEmpty() || lines.at(i).size() > YazikMaxDlina)
            return i;
    return -1;
}

QString PutFailaYazika(const AppState& s) {
    const QString& file = s.Nastr.FileLang;
    if (file.trimmed().isEmpty())
        return {};
    if (!file.contains(QLatin1Char('/')))
        return DobavSlash(s.PapkaProg) + file;
    return file;
}

void PrimYazik(AppState& s, YazikPriemnik& priemnik, UserDialogs& dialogs) {
    try {
        s.YazikStroki.clear();
        QString path = PutFailaYazika(s);
        if (!path.isEmpty() && !QFileInfo(path).isFile()) {
            path.clear();
            s.Nastr.FileLang.clear();
        }
        bool loaded = false;
        if (!path.isEmpty()) {
            const std::optional<QStringList> lines = ChitatFailYazika(path);
            const int bad = lines ? PervayaPlohayaStroka(*lines) : 0;
            if (bad >= 0) {
                OshibkaStroki(dialogs, bad);
                s.Nastr.FileLang.clear();
            } else {
                s.YazikStroki = *lines;
                loaded = true;
            }
        }
        priemnik.tekstyPaketa(false);
        if (!loaded) {
            priemnik.tekstyPaketa(true);
            if (s.Nastr.Lang > 2)
                return; // nothing to apply: the interface keeps its texts
            s.YazikStroki = VstroennayaTablica(s.Nastr.Lang);
        }
        primenitSpisok(s, priemnik, dialogs);
    } catch (...) {
        // A failing target ends the application of the language quietly; what was set stays.
    }
}

void ChitatYazikTxt(AppState& s, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    char b = 0;
    if (f.read(&b, 1) != 1)
        return;
    s.YazikTxt = quint8(b);
    if (s.YazikTxt <= 2)
        s.Nastr.Lang = s.YazikTxt;
}

bool NuzhenPovtorYazika(const AppState& s) {
    return s.Nastr.Lang != s.YazikTxt || !s.Nastr.FileLang.isEmpty();
}

int ProveritFailYazika(const QStringList& lines) {
    const int bad = PervayaPlohayaStroka(lines);
    if (bad >= 0)
        return bad;
    for (const YazikPunkt& p : SpisokPrimeneniya())
        if (p.line >= lines.size() || lines.at(p.line).size() > p.limit)
            return p.line;
    return lines.size() < YazikKolStrok ? int(lines.size()) : -1;
}
