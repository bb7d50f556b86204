// Sound and language file choices. Folder comparisons are exact: on a case-sensitive file system
// /opt/Lorvu and /opt/lorvu are different folders, and storing a bare name for a file of the other
// one would make the program look for it in the wrong place.
#include "FileChoice.h"

#include "Paths.h"
#include "UserDialogs.h"

#include <QFileInfo>

namespace {

bool fileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

FileDialogStart startFor(const QString& text, const QString& PapkaProg) {
    FileDialogStart s;
    const QString folder = folderPart(text);
    s.folder = folder.isEmpty() ? DobavSlash(PapkaProg) : folder;
    s.fileName = namePart(text);
    return s;
}

// The path as it is stored: a bare name for a file right in the program's folder.
QString storedForm(const QString& path, const QString& PapkaProg) {
    if (!PapkaProg.isEmpty() && folderPart(path) == DobavSlash(PapkaProg))
        return namePart(path);
    return path;
}

} // namespace

QString folderPart(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString namePart(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Styles as the list view of the old dialog knew them: 0 large icons, 1 small icons, 2 list,
// 3 details, 4 thumbnails, 5 tiles, 6 content. Details and content show columns.
bool isDetailStyle(int style) {
    return style == 3 || style == 6;
}

quint8 styleFromView(bool detailView, quint8 previousStyle) {
    const int prev = previousStyle <= 6 ? previousStyle : 0;
    if (isDetailStyle(prev) == detailView)
        return quint8(prev);
    return detailView ? 3 : 2;
}

QString VyborZvuka(const QString& fieldText, AppState& st, const FileDialogRunner& dialog) {
    const QString s = fieldText.trimmed();
    FileDialogStart start = startFor(s, st.PapkaProg);
    start.width = st.Nastr.ShirOknaZvuk;
    start.height = st.Nastr.VisOknaZvuk;
    start.detailView = isDetailStyle(st.Nastr.VidOknaZvuk);

    const FileDialogOutcome out = dialog(start);
    const QString p = out.chosen ? out.path : start.folder;
    // A cancel leaves the folder, which is no file: the field is emptied, which plays the
    // desktop's default sound.
    if (!fileExists(p))
        return QString();

    st.Nastr.ShirOknaZvuk = out.width;
    st.Nastr.VisOknaZvuk = out.height;
    st.Nastr.VidOknaZvuk = styleFromView(out.detailView, st.Nastr.VidOknaZvuk);
    return storedForm(p, st.PapkaProg);
}

std::optional<QString> chooseLanguageFile(const QString& editText, const QString& PapkaProg,
                                          const FileDialogRunner& dialog, UserDialogs& dialogs) {
    const FileDialogStart start = startFor(editText, PapkaProg);
    dialogs.StandZvuk();
    const FileDialogOutcome out = dialog(start);
    dialogs.StandZvuk();
    const QString p = out.chosen ? out.path : start.folder;
    if (!fileExists(p))
        return std::nullopt;
    return storedForm(p, PapkaProg);
}
