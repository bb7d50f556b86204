// Every picture of the program is drawn here by code, so nothing but the source is needed to
// build it: the 13 tray pictures, the two message-box pictures, the three language flags and
// the small pictures of the image buttons and the tray menu.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace Pictures {

// ImageList_KolEm: 0 blue envelope, 1-9 red with the digit, 10 red without one, 11 yellow,
// 12 blue with an alarm clock; 64 x 64.
QPixmap tray(int index);
// ImageList64: 0 the exclamation of SoobVnimanie, 1 the question of ZaprosDaNet; 64 x 64.
QPixmap messageBox(int index);
// Flags of the language list by language index: 0 Russia, 1 Belarus, 2 Ukraine.
QIcon flag(int lang);

enum class ButtonIcon { Add, Edit, Delete, Check, Help, Thanks, Skin, Open, Exit, Show, Clear, Folder };
QIcon button(ButtonIcon k);

} // namespace Pictures
