// Whether the window holds something the data file does not: accounts, reminders or settings
// changed since the last save, or settings controls edited since the last fill or apply. The end
// of the program asks about them (the user's way out) or saves them (a quit signal, the session's
// end), since the data file is otherwise written only by "Применить / Сохранить", the start-up
// check and a reminder's removal.
//
// Only what the user edits counts: the accounts' fields, the reminders' fields and the settings.
// What the run changes by itself (check counts and marks, countdowns, the server directory the
// start downloads, the sound dialog's size, the date of the last right password) is not asked
// about. Nothing counts before the first fill has set both baselines: while the start-up check
// runs, and after it has ended the program, there is nothing to save.
#pragma once

#include "SettingsPage.h"
#include "State.h"

#include <QByteArray>

#include <optional>

class UnsavedChanges {
public:
    // The data as they are now are what the file holds: after the first fill and after every save.
    void dataSaved(const AppState& st);
    // The controls as they are now hold what the settings hold: after the first fill and after
    // every apply that saved.
    void fieldsApplied(const SettingsFields& controls);

    bool pending(const AppState& st, const SettingsFields& controls) const;

private:
    std::optional<QByteArray> m_savedData; // digest of the user's data at the last save
    std::optional<SettingsFields> m_appliedFields;
};

// Whether two readings of the controls would store the same settings when applied: numbers as
// their spin boxes clamp them, texts as the apply trims them, the language choice.
bool sameWhenApplied(const SettingsFields& a, const SettingsFields& b);
