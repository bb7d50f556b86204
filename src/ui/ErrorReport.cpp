// One helper for failed steps; see ErrorReport.h.
#include "ErrorReport.h"

#include <QDebug>
#include <QMessageBox>

// Runs steps behind a catch-all, so whatever they throw becomes a text and a false result. shown()
// sends the text to the box given at construction, logged() to log(). The text is fetched inside
// the handler, while the exception is still the current one.
bool ErrorReport::shown(const std::function<void()>& step) const {
    try {
        step();
        return true;
    } catch (...) {
        show(currentExceptionText());
        return false;
    }
}

bool ErrorReport::logged(const char* what, const std::function<void()>& step) const {
    try {
        step();
        return true;
    } catch (...) {
        log(what, currentExceptionText());
        return false;
    }
}

void ErrorReport::log(const char* what, const QString& text) {
    qWarning("Lorvu Mail: %s failed: %s", what, qPrintable(text));
}

void ErrorReport::messageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lorvu Mail"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
