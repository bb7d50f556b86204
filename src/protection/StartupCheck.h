// The start-up check at the first paint (ProvZapusk): from the settings, the two computer
// identifiers and the dates it decides whether to ask for the start-up password, and what a wrong
// or a right password does.
//
//   normal mode (OtklSystBezop off), P = a password is set, D = KompId differs from TekKompId:
//     P and (D or ZapuskPass): ask. Right: DataPass := today in memory, start. Wrong: the lists are
//     emptied in memory and the program ends; the data file is not written.
//     otherwise: start without asking.
//   switched-off mode (OtklSystBezop on):
//     VklSystBezop on, P, and ((D and DataPass + 7 is before now) or today differs from the
//     network date): ask. Right: DataPass := today, saved when it changed (binding the data to
//     this computer); start. Wrong: the wipe (accounts, reminders, directory and password gone,
//     normal mode, the old identifier kept), saved, and the program ends.
//     otherwise: start without asking.
//
// A closed or cancelled dialog gives an empty password. The program ended while the dialog is
// open (a quit signal, a log-out) gives no answer: the check ends the program and does nothing
// else, so the data stay as they were in memory and in the file. The network date is asked for
// only when the switched-off rule needs it, since waiting for it may take the servers' time-outs.
#pragma once

#include "Clock.h"
#include "State.h"

#include <memory>
#include <optional>
#include <vector>

// What the check does outside the state; the window shows and acts, tests record.
class StartupEffects {
public:
    virtual ~StartupEffects() = default;
    virtual void StandZvuk() = 0;
    // Shows the password dialog with an empty field; the typed text, empty when cancelled, and
    // nothing when the program was ended while the dialog was open.
    virtual std::optional<QString> askPassword() = 0;
    // The network date (DataSeti), waiting for the query when it is still running.
    virtual qint32 networkDate() = 0;
    // Saves the data file; throws when the save fails.
    virtual void ZapisDannyh() = 0;
    // A save that failed: the application's error box.
    virtual void showError(const QString& text) = 0;
    // The lists were emptied: the window's list views show them empty.
    virtual void listsEmptied() = 0;
    // The wipe's file no longer holds these accounts: what they kept outside it (the browser
    // sign-in's tokens) goes as well.
    virtual void accountsWiped(const std::vector<std::unique_ptr<AListEm>>& gone) = 0;
    // Disables both apply buttons, so nothing can be saved over the file any more.
    virtual void disableApply() = 0;
    // Asks the application to terminate.
    virtual void terminate() = 0;
};

enum class StartupOutcome {
    NotFirst, // PervPaint was clear: nothing done
    Start,    // go on with the fill, the tray and the reminder timer
    End,      // the program is ending
};

StartupOutcome ProvZapusk(AppState& st, const Clock& clock, StartupEffects& fx);

// The click handling of both protection boxes keeps the identifier the data were read with for
// later saves. A first start has none yet (no data file): then this computer's stays, so the
// first save binds the data to it.
void KeepFileIdentifier(AppState& st);
