// Creating or removing the program's start-up entry when the settings are applied. Failures are
// the caller's to ignore, so every operation only reports success; the one failure the user must
// hear of is an entry that would be written but could never start the program.
#pragma once

#include "AutostartEntry.h"

enum class YarlykResult {
    Done,
    Failed,      // the entry could not be written or removed; the caller ignores it
    UnnamedPath, // the program's path cannot stand in an entry; nothing was written
};

// Creates the entry when `AutoZagr` is on, removes it when off. Refuses to write an entry that
// could not start the program (see XdgAutostartEntry::canName) and says so; every other failure
// is the caller's to ignore.
YarlykResult YarlykAvto(bool AutoZagr, AutostartEntry& entry, const QString& exePath, const QString& PapkaProg);
