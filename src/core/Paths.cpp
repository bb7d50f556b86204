// Finding the folder of the files that ship with the program. A build or a portable copy keeps
// them beside the executable; an installed copy keeps the executable in bin/ and the files in
// share/lorvu-mail of the same prefix, where nobody but the administrator may write.
#include "Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A file that every copy of the program ships; its presence marks the folder of shipped files.
const QString kMarker = QStringLiteral("lorvumailimap.txt");
} // namespace

QString ShippedFilesFolder(const QString& exeFolder) {
    const QDir exe(exeFolder);
    if (exe.exists(kMarker))
        return QDir::cleanPath(exe.absolutePath());
    const QString installed = QDir::cleanPath(exe.absoluteFilePath(QStringLiteral(LORVU_SHIPPED_FROM_BIN)));
    if (QFileInfo(installed + QLatin1Char('/') + kMarker).isFile())
        return installed;
    return QDir::cleanPath(exe.absolutePath());
}

bool IsInstalledFilesFolder(const QString& folder) {
    return !folder.isEmpty() && QDir::cleanPath(folder).endsWith(QLatin1Char('/') + QStringLiteral(LORVU_SHIPPED_DIR));
}
