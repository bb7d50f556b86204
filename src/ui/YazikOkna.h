// Puts the texts of the language table on the window's controls, found by their object names.
#pragma once

#include "Yazik.h"

class TAAForm1;

class YazikOkna : public LanguageReceiver {
public:
    explicit YazikOkna(TAAForm1& form) : m_form(form) {}
    void applyText(const LanguageTarget& target, const QString& text) override;
    void setToolkitTexts(bool russian) override;

private:
    TAAForm1& m_form;
};
