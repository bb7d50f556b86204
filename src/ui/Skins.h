// The skin engine: 87 skins chosen by index, each a palette with a few style-sheet touches that
// redraw the window, its controls, its dialogs and the alert window. Some indices carry the names
// of familiar desktop looks because the alert window takes its colour style from them (StilOkna).
#pragma once

#include <QColor>
#include <QPalette>
#include <QSize>
#include <QString>

namespace Skins {

inline constexpr int kCount = 87;
inline constexpr int kDefault = 81; // "Windows 10"

QString name(int index); // empty outside 0..86
QPalette palette(int index);
QString styleSheet(int index);
QColor accent(int index);

// The alert window's colour style for a skin: one of "Terminal", "Office 2007 Luna",
// "Office 2010 Black", "Office 2010 Silver", "Office 2010 Blue", "Office 2013 White",
// "Windows 7", "Windows 8".
QString alertStyle(int index);
// The alert window's size on a screen of this size, with or without the letter text shown.
QSize alertSize(bool otobrTextEm, QSize screen);

} // namespace Skins

// Holds the current skin and puts it on the whole application.
class SkinEngine {
public:
    int current() const { return m_current; }
    // Makes the skin current and applies it; false (and nothing changes) outside 0..86.
    bool setCurrent(int index);

private:
    int m_current = -1;
};
