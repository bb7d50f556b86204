// One column of a list view: its caption, its starting width and the limits the user may drag it
// within, and how its texts align.
#pragma once

#include <QString>

struct ListColumn {
    QString caption;
    int width = 100;
    int minWidth = 30;
    int maxWidth = 600;
    Qt::Alignment align = Qt::AlignLeft;
};
