// The program's start-up entry, as the settings apply sees it: written or deleted, nothing more.
// The real one is an XDG autostart Desktop Entry (XdgAutostartEntry); tests hand in their own.
#pragma once

#include <QString>

class AutostartEntry {
public:
    virtual ~AutostartEntry() = default;
    // Writes the entry that starts `target` in the folder `workDir`, replacing an older one.
    virtual bool SozdatYarlyk(const QString& target, const QString& workDir, const QString& description) = 0;
    // Deletes the entry; a missing entry is no failure.
    virtual bool removeShortcut() = 0;
};
