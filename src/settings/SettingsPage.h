// The settings page as plain values: what its controls hold (SettingsFields), the fill at the first
// paint (ZapolnNastr) and the apply-and-save of both "Применить / Сохранить" buttons
// (Button_PrimClick). Everything with a side effect outside AppState — the directory download,
// the reminder countdowns, the timers, the language, the start-up entry, the save — goes through
// SettingsEffects, so the order of the steps can be tested with a recording fake and the window
// only supplies the real calls.
#pragma once

#include "SettingsTable.h"
#include "State.h"

#include <QString>
#include <QStringList>

class UserDialogs;

// What the controls of both panels hold.
struct SettingsFields {
    // The values of the table's controls (SettingsTable), in the shape of Nastr; members that no
    // row names keep their defaults and are never applied.
    TNastr nastr;
    // Language: the picture index of the selected item of OfficeComboBox_lang, or -1 when the fill
    // found no item for Lang and the selection is to stay as it is.
    int LangIndex = 0;
    bool ProvVseSrazuEnabled = false; // more than one account
};

// The side effects of the fill and the apply. The window implements them over its widgets and the
// other subsystems; tests record them.
class SettingsEffects {
public:
    virtual ~SettingsEffects() = default;

    // Fill.
    virtual void showLists() = 0;                         // the account and reminder lists shown afresh, a row a record
    virtual void ZagruzkaImap() = 0;                      // fetch the server directory into ListImap
    virtual void addDomains(const QStringList& urls) = 0; // append to the account editor's domain box
    virtual void PereschetOstal() = 0;                    // recompute every reminder's countdown
    // Puts the values into the controls in the order of the settings table, whose first rows are
    // the two protection boxes (their click handling runs as they are set), then the language.
    virtual void showFields(const SettingsFields& fields) = 0;

    // Fill and apply.
    virtual void setAlertTime(int ms) = 0;
    virtual void setStartInTray(bool on) = 0;
    virtual void startCheckTimer(int intervalMs) = 0;
    virtual void stopCheckTimer() = 0;

    // Apply.
    virtual QString NovyiPass(const QString& text) = 0; // stored form of a new start-up password
    virtual void PrimYazik() = 0;                       // apply Nastr.Lang / Nastr.FileLang to the interface
    virtual void repaintMailPage() = 0;
    virtual void StilOkna(quint8 skinIndex) = 0;
    virtual void YarlykAvto(bool AutoZagr) = 0;      // failures are ignored inside
    virtual void ZapisDannyh() = 0;                  // throws on failure, carrying the system's error text
    virtual void showError(const QString& text) = 0; // the application's error box
};

// The controls' values for the current settings, as the fill puts them.
SettingsFields fieldsFromSettings(const AppState& st);

// Fills the page once at the first paint and starts the check timer; fixes MaxSchetPotok for the run.
void ZapolnNastr(AppState& st, SettingsEffects& fx);

// Applies the controls to Nastr and saves. Returns false when the save failed; then the error has
// been shown and the check timer stays off.
bool Button_PrimClick(AppState& st, const SettingsFields& fields, SettingsEffects& fx, UserDialogs& dialogs);
