// The desktop "open" action; see the header.
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

// Turns text into a URL by three tests in a fixed order and hands it to the desktop. Files come
// first, so an existing file named "a:b" is not taken for an address; an invalid or empty URL
// makes open() return false.
QUrl DesktopShell::toUrl(const QString& urlOrPath) {
    const QString t = urlOrPath.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (QFileInfo(t).isFile())
        return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
    if (scheme.match(t).hasMatch())
        return QUrl(t, QUrl::TolerantMode);
    return QUrl::fromUserInput(t);
}

bool DesktopShell::open(const QString& urlOrPath) {
    const QUrl url = toUrl(urlOrPath);
    return url.isValid() && !url.isEmpty() && QDesktopServices::openUrl(url);
}
