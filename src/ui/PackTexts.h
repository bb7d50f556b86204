// The controls' own texts: the buttons of the program's dialogs. Like a skinned-controls pack they
// have a default (English) set and a Russian set; the language step switches between them.
#pragma once

#include <QString>

struct PackTexts {
    QString ok, cancel, yes, no;
    static const PackTexts& current();
    static void setRussian(bool russian);
    static bool russian();
};
