// Qt's own texts in the language of the interface: the file dialogs ("Look in", "File name",
// "Open", "Cancel"), the standard buttons and the edit menus of text fields. They come from Qt's
// translation catalogs as the system ships them (Debian: qt6-translations-l10n). The language
// step asks for them where it switches the controls' own texts: with a built-in table, the
// catalog of that language; with a language file, none, so Qt's English texts stand. Qt has no
// Belarusian catalog, so Belarusian takes the Russian one; a missing catalog leaves English.
#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

class ToolkitTranslations {
public:
    // The catalog languages to try for a built-in language number, best first; empty for none.
    static QStringList candidates(int lang);
    // Puts Qt's catalog for the language in place of the one before (a negative number: none).
    // Every window and dialog open at the time is told and shows the new texts.
    static void use(int lang);
    // The language of the catalog in use ("ru", "uk"), empty when Qt shows its own texts.
    static QString current();

private:
    static QTranslator* s_translator;
    static QString s_current;
};
