// The real main window built over fakes, for the tests that need the whole window: a program
// folder and a key folder of its own, recording dialogs and shell, a silent desktop sound and a
// real key store; the application's error box only records its texts. A test changes or adds to `services` (a clock, a
// worker, another protection, a directory request, ...) before create(), and reads what the fakes recorded afterwards.
#pragma once

#include "Fakes.h"
#include "FormServices.h"
#include "MachineKeyProtection.h"
#include "SilentSound.h"
#include "TAAForm1.h"
#include "WindowParts.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

struct WindowRig {
    QTemporaryDir prog;
    QTemporaryDir keys;
    FakeDialogs dialogs;
    FakeShell shell;
    SilentSound sound;
    MachineKeyProtection keyStore{keys.filePath("account.key"), keys.filePath("machine-id")};
    int quits = 0;
    QStringList errors;    // the texts the error box was given
    FormServices services; // the fakes above, the program folder, a counted quit, the recorded error box
    std::unique_ptr<TAAForm1> form;

    WindowRig();
    ~WindowRig();

    // A new window over `services` (the one before, if any, is gone first).
    TAAForm1& create();
    // Shows the window and waits for the work of its first paint.
    bool showAndWait(int timeoutMs = 5000);
    WindowParts& parts() { return form->parts(); }

    // The data file in the program folder, sealed with `services.protection`.
    QString dataFile() const;
    QByteArray dataFileBytes() const;
    // A data file as an earlier run wrote it.
    bool saveDataFile(const std::function<void(AppState&)>& set);
};
