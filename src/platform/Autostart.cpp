// The settings apply's side of the start-up entry; see the header.
#include "Autostart.h"

#include "XdgAutostartEntry.h"

YarlykResult YarlykAvto(bool AutoZagr, AutostartEntry& entry, const QString& exePath, const QString& PapkaProg) {
    // A start-up entry that cannot be written is not worth a message: the setting is kept anyway.
    // An entry that would be written but never start is another matter: the user must know.
    if (!AutoZagr)
        return entry.removeShortcut() ? YarlykResult::Done : YarlykResult::Failed;
    if (!XdgAutostartEntry::canName(exePath) || !XdgAutostartEntry::canName(PapkaProg))
        return YarlykResult::UnnamedPath;
    return entry.SozdatYarlyk(exePath, PapkaProg, QStringLiteral("Lorvu Mail")) ? YarlykResult::Done
                                                                                : YarlykResult::Failed;
}
