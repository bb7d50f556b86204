// Puts the texts of the language table on the window's controls, found by their object names.
#pragma once

#include "Yazik.h"

class TAAForm1;

class YazikOkna : public YazikPriemnik {
public:
    explicit YazikOkna(TAAForm1& form) : m_form(form) {}
    void ustanovit(const YazikCel& cel, const QString& text) override;
    void tekstyPaketa(bool russkie) override;

private:
    TAAForm1& m_form;
};
