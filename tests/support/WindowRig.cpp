// The window rig; see WindowRig.h.
#include "WindowRig.h"

#include "DataFile.h"

#include <QFile>
#include <QSignalSpy>

// Wires the fakes into services, builds the window over them and reads or writes the data file in
// the rig's program folder. create() comes before showAndWait(), which shows the window it made.
WindowRig::WindowRig() {
    QFile id(keys.filePath("machine-id"));
    if (id.open(QIODevice::WriteOnly))
        id.write("0123456789abcdef0123456789abcdef\n");
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.sound = &sound;
    services.protection = &keyStore;
    services.papkaProg = prog.path();
    services.quit = [this] { ++quits; };
    services.errorBox = [this](const QString& text) { errors.append(text); };
}

WindowRig::~WindowRig() = default;

TAAForm1& WindowRig::create() {
    // Assigning alone would construct the new window while the old one still exists.
    form.reset();
    form = std::make_unique<TAAForm1>(services);
    return *form;
}

bool WindowRig::showAndWait(int timeoutMs) {
    QSignalSpy done(form.get(), &TAAForm1::firstPaint);
    form->show();
    // wait() counts only signals that arrive during the wait, so firstPaintDone() covers a paint
    // that finished inside show().
    return done.wait(timeoutMs) || form->firstPaintDone();
}

QString WindowRig::dataFile() const {
    return dataFilePath(prog.path());
}

QByteArray WindowRig::dataFileBytes() const {
    QFile f(dataFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WindowRig::saveDataFile(const std::function<void(AppState&)>& set) {
    AppState s;
    set(s);
    return ZapisDannyh(s, dataFile(), *services.protection);
}
