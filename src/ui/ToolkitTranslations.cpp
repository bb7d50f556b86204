// Qt's own texts; see the header.
#include "ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

// Keeps at most one Qt translator installed and swaps it when the catalog changes. use() tries
// candidates() in order and takes the first catalog that loads. Its code goes into s_current,
// which is empty exactly when s_translator is null.
QTranslator* ToolkitTranslations::s_translator = nullptr;
QString ToolkitTranslations::s_current;

QStringList ToolkitTranslations::candidates(int lang) {
    switch (lang) {
    case 0:
        return {QStringLiteral("ru")};
    case 1:
        return {QStringLiteral("be"), QStringLiteral("ru")};
    case 2:
        return {QStringLiteral("uk")};
    default:
        return lang < 0 ? QStringList() : QStringList{QStringLiteral("ru")};
    }
}

void ToolkitTranslations::use(int lang) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto next = std::make_unique<QTranslator>();
    QString code;
    // If qtbase_be does not load, language 1 ends up with "ru", so switching between 0 and 1 then
    // stops at the comparison below.
    for (const QString& c : candidates(lang))
        if (next->load(QStringLiteral("qtbase_") + c, folder)) {
            code = c;
            break;
        }
    if (code == s_current)
        return; // nothing changes: spare every widget a retranslation
    if (s_translator) {
        QCoreApplication::removeTranslator(s_translator);
        delete s_translator;
        s_translator = nullptr;
    }
    s_current = code;
    if (code.isEmpty())
        return;
    // installTranslator() takes no ownership, so the object stays ours to delete on the next
    // change.
    s_translator = next.release();
    QCoreApplication::installTranslator(s_translator);
}

QString ToolkitTranslations::current() {
    return s_current;
}
