// Puts the texts of the language table on the window's controls, found by their object names.
#pragma once

#include "Yazik.h"

class PassDialog;
class QTabWidget;
class QWidget;

class WindowLanguageReceiver : public LanguageReceiver {
public:
    // `root` holds the named controls; the pages and the password dialog get their texts directly.
    // `lang` is the built-in language in effect, whose catalog gives Qt's own texts.
    WindowLanguageReceiver(QWidget& root, QTabWidget& pages, PassDialog& password, int lang)
        : m_root(root), m_pages(pages), m_password(password), m_lang(lang) {}
    void applyText(const LanguageTarget& target, const QString& text) override;
    void setToolkitTexts(bool russian) override;

private:
    QWidget& m_root;
    QTabWidget& m_pages;
    PassDialog& m_password;
    int m_lang;
};
