// The skin table and its application. A skin is two colours, the window colour and an accent;
// the rest of the palette is derived so that text always contrasts with what it sits on.
#include "Skins.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// A row's position in the table is the skin's index. alertStyle() names some positions by number,
// so a row inserted in the middle shifts those cases as well as indexes held by callers; a new
// skin belongs at the end, with kCount raised to match.
struct SkinDef {
    const char* name;
    // Both colours are written as 0xRRGGBB without an alpha byte. QColor's constructor from QRgb
    // ignores alpha and makes them opaque.
    QRgb window;
    QRgb accent;
};

// clang-format off
const SkinDef kSkins[Skins::kCount] = {
    {"Aqua", 0xdcebf5, 0x1e88c8},          {"Aqua Graphite", 0xd9dde2, 0x5b6b7c},
    {"Amber", 0xf6e7c8, 0xc77c02},         {"Autumn", 0xefdcc8, 0xb3541e},
    {"Birch", 0xf2efe6, 0x7a8b4a},         {"Blueprint", 0x1d3557, 0x79b4f2},
    {"Bronze", 0xe3d3bd, 0x8c5a2b},        {"Carbon", 0x2b2b2b, 0x4fa3e0},
    {"Cherry", 0xf7e1e4, 0xb0203c},        {"Classic Grey", 0xd4d0c8, 0x0a246a},
    {"Classic Teal", 0xc8dcd8, 0x00807f},  {"Cobalt", 0xd5def0, 0x0047ab},
    {"Coffee", 0x4a3728, 0xd9a066},        {"Copper", 0xecd8c6, 0xb05d2a},
    {"Coral", 0xfbe3dc, 0xe2583e},         {"Cream", 0xfaf5e6, 0xa67c2e},
    {"Desert", 0xeadcc0, 0xb5651d},        {"Dusk", 0x3b3552, 0xe8a87c},
    {"Emerald", 0xd8efe2, 0x128a4d},       {"Forest", 0x23362a, 0x7cc47f},
    {"Frost", 0xeef4f8, 0x5fa8d3},         {"Glacier", 0xe3f1f6, 0x2f8fb3},
    {"Graphite", 0x3a3d41, 0x8ab4f8},      {"Harbour", 0xd6e2ea, 0x24506e},
    {"Heather", 0xe6dcea, 0x7d4f8c},       {"Honey", 0xf8ecc9, 0xd4900d},
    {"Indigo", 0xdedcf2, 0x3f2fa8},        {"Ivory", 0xfbf8ef, 0x6b6b4b},
    {"Jade", 0xd5ece4, 0x00a36c},          {"Lagoon", 0xd3eeee, 0x128b8b},
    {"Lavender", 0xeae4f5, 0x7b5cc4},      {"Lime", 0xecf5d6, 0x6a9a07},
    {"Linen", 0xf5efe4, 0x8a6f4d},         {"Mahogany", 0x4d2620, 0xe3a087},
    {"Marine", 0xd4e4f1, 0x1a4f8b},        {"Meadow", 0xe3f0d3, 0x4c8c2b},
    {"Midnight", 0x1a1f33, 0x6c8cff},      {"Mint", 0xe0f5ec, 0x2fa37a},
    {"Moss", 0xdde4cf, 0x5f7336},          {"Night", 0x202124, 0xbb86fc},
    {"Ocean", 0xd0e6f5, 0x0067a3},         {"Olive", 0xe2e3cc, 0x6f7a1f},
    {"Office 2007 Blue", 0xd5e4f2, 0x3e6db5},   {"Office 2007 Dark", 0x535353, 0xf0a30a},
    {"Office 2007 Silver", 0xe4e8ee, 0x6f7f95}, {"Office 2010 Black", 0x3c3c3c, 0xf2b233},
    {"Office 2010 Blue", 0xcfddee, 0x2a5699},   {"Office 2010 Silver", 0xe9edf1, 0x5d6f86},
    {"Office 2013 Blue", 0xffffff, 0x2b579a},   {"Office 2013 Green", 0xffffff, 0x217346},
    {"Office 2013 Orange", 0xffffff, 0xd24726},  {"Office 2013 Purple", 0xffffff, 0x80397b},
    {"Orchid", 0xf3e1f0, 0xa13d96},        {"Paper", 0xfdfdfb, 0x555555},
    {"Peach", 0xfde8d8, 0xe07b39},         {"Pearl", 0xf1eff0, 0x8c7b8a},
    {"Pine", 0x1f3b2d, 0x9bd18f},          {"Plum", 0x3d2439, 0xd88fd0},
    {"Polar", 0xf3f8fc, 0x3a7bd5},         {"Quartz", 0xebe6e9, 0x9b5d73},
    {"Rose", 0xfae3e8, 0xc2185b},          {"Ruby", 0x421820, 0xff6b81},
    {"Rust", 0xeeddd2, 0xa0410d},          {"Saffron", 0xfff1cc, 0xe39b00},
    {"Sage", 0xe1e8dc, 0x6b8e5a},          {"Sand", 0xf0e6d2, 0x9c7a3c},
    {"Sapphire", 0xd6dff5, 0x0f52ba},      {"Sky", 0xe3f2fd, 0x1e88e5},
    {"Slate", 0x4a5560, 0x9cc3e6},         {"Snow", 0xfafafa, 0x607d8b},
    {"Steel", 0xd9dee3, 0x4682b4},         {"Storm", 0x37474f, 0x80cbc4},
    {"Sunset", 0xfbe0d0, 0xe8542f},        {"Tangerine", 0xffe8d1, 0xf28500},
    {"Teal", 0xd5ecec, 0x00838f},          {"Twilight", 0x2d2a4a, 0xa393eb},
    {"Violet", 0xece0f7, 0x7f3fbf},        {"Windows 7 Blue", 0xdbe6f4, 0x3399ff},
    {"Walnut", 0x5a4030, 0xe0b07a},        {"Wheat", 0xf5e9cf, 0xb88a2e},
    {"Windows 8", 0xf0f0f0, 0x2672ec},     {"Windows 10", 0xf0f0f0, 0x0078d7},
    {"Wine", 0x4a1e2c, 0xe88ea6},          {"Winter", 0xe8eef3, 0x4f7ea8},
    {"Zen", 0xeeeae2, 0x7a6a53},           {"Zinc", 0xdcdcdc, 0x505a64},
    {"Breeze", 0xeff0f1, 0x3daee9},
};
// clang-format on

bool dark(const QColor& c) {
    // HSL lightness is the mean of the largest and smallest channel. Slate's window 0x4a5560 gives
    // (96 + 74) / 2 = 85, or 0.33 of 255, and counts as dark; Windows 10's 0xf0f0f0 gives 0.94 and
    // counts as light.
    return c.lightnessF() < 0.45;
}

// Picks near-white text for a dark background and near-black for a light one. Each text colour is
// chosen from the surface it is drawn on, not from the skin as a whole.
QColor contrast(const QColor& bg) {
    return dark(bg) ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x14, 0x14, 0x14);
}

} // namespace

namespace Skins {

QString name(int index) {
    return index >= 0 && index < kCount ? QString::fromLatin1(kSkins[index].name) : QString();
}

// An index outside the table gets a fixed blue, where palette() takes the nearest row instead.
QColor accent(int index) {
    return index >= 0 && index < kCount ? QColor(kSkins[index].accent) : QColor(0x0078d7);
}

QPalette palette(int index) {
    // The index is clamped, so a palette always comes from a real row: -1 uses row 0 and 100 uses
    // row 86.
    const SkinDef& s = kSkins[qBound(0, index, kCount - 1)];
    const QColor window(s.window);
    const QColor acc(s.accent);
    const bool isDark = dark(window);
    // Input fields stand out by being lighter than the window. A dark window is raised by a
    // quarter, so Carbon's 43 per channel becomes about 53. A light one is raised by 6 percent,
    // and one with lightness above 245, such as Snow at 250, goes straight to white.
    const QColor base =
        isDark ? window.lighter(125) : (window.lightness() > 245 ? QColor(Qt::white) : window.lighter(106));
    // Buttons move away from the window in the direction that has room: clearly lighter on a dark
    // skin, slightly darker on a light one.
    const QColor button = isDark ? window.lighter(140) : window.darker(104);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, contrast(window));
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, isDark ? base.lighter(110) : base.darker(104));
    p.setColor(QPalette::Text, contrast(base));
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, contrast(button));
    p.setColor(QPalette::Highlight, acc);
    // The accent is judged by itself, since a light skin may have a dark accent: Classic Grey's
    // 0x0a246a has lightness 0.23 and gets light text.
    p.setColor(QPalette::HighlightedText, contrast(acc));
    p.setColor(QPalette::ToolTipBase, isDark ? window.lighter(160) : QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, isDark ? QColor(Qt::white) : QColor(Qt::black));
    p.setColor(QPalette::Link, isDark ? acc.lighter(130) : acc.darker(110));
    p.setColor(QPalette::PlaceholderText, isDark ? QColor(0xa0, 0xa0, 0xa0) : QColor(0x80, 0x80, 0x80));
    // The bevel shades derive from the button colour, not the window, so edges keep their relief
    // against the button face.
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(120));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(170));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Disabled text is pulled from the window colour towards the middle: Carbon's 43 becomes about
    // 94, and Windows 10's 240 about 141. It stays readable but weaker than normal text.
    const QColor disabledText = isDark ? window.lighter(220) : window.darker(170);
    // This must follow the calls above, because setColor() without a group writes all groups and
    // would overwrite the disabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// The accent is written into the sheet as a fixed colour, so a sheet fits one skin only. The
// single arg() call fills both %1 places.
QString styleSheet(int index) {
    const QColor acc = accent(index);
    const QColor window(kSkins[qBound(0, index, kCount - 1)].window);
    // The title sits on the window colour, so the accent is lightened on a dark window and
    // darkened on a light one.
    const QColor title = dark(window) ? acc.lighter(120) : acc.darker(115);
    // Group titles and the selected page take the accent; everything else follows the palette.
    return QStringLiteral("QGroupBox { font-weight: bold; }"
                          "QGroupBox::title { color: %1; }"
                          "QTabBar::tab:selected { color: %1; }")
        .arg(title.name());
}

// The numbers are positions in kSkins: 42 to 44 are the Office 2007 rows, 45 to 47 Office 2010, 48
// to 51 Office 2013, 77 Windows 7 Blue and 80 Windows 8. Other skins, Windows 10 at 81 among them,
// and indexes outside the table get "Terminal".
QString alertStyle(int index) {
    switch (index) {
    case 42:
        return QStringLiteral("Office 2007 Luna");
    case 43:
        return QStringLiteral("Office 2010 Black");
    case 44:
        return QStringLiteral("Office 2010 Silver");
    case 45:
        return QStringLiteral("Office 2010 Black");
    case 46:
        return QStringLiteral("Office 2010 Blue");
    case 47:
        return QStringLiteral("Office 2010 Silver");
    case 48:
    case 49:
    case 50:
    case 51:
        return QStringLiteral("Office 2013 White");
    case 77:
        return QStringLiteral("Windows 7");
    case 80:
        return QStringLiteral("Windows 8");
    default:
        return QStringLiteral("Terminal");
    }
}

// The size is a share of the screen with a lower limit for each side. On 1920 by 1080 the larger
// form is 500 by 154, as a quarter of the width is only 480; the smaller is 400 by 120.
QSize alertSize(bool otobrTextEm, QSize screen) {
    if (otobrTextEm)
        return {qMax(500, screen.width() / 4), qMax(150, screen.height() / 7)};
    return {qMax(400, screen.width() / 5), qMax(120, screen.height() / 9)};
}

} // namespace Skins

bool SkinEngine::setCurrent(int index) {
    // A bad index is refused before anything changes, so the current skin stays in force.
    if (index < 0 || index >= Skins::kCount)
        return false;
    m_current = index;
    // Without a QApplication there is no style or palette to set, but the index is already stored
    // and the call still succeeds.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    // Fusion draws every control from the palette, so a skin reaches all of them alike.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The palette goes in after the style, since a change of style may reset the application's
    // colours.
    QApplication::setPalette(Skins::palette(index));
    // The sheet is replaced with every skin; the palette alone would leave group titles and the
    // selected tab in the previous accent.
    qApp->setStyleSheet(Skins::styleSheet(index));
    return true;
}
