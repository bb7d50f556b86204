// What the main window talks to outside itself: the desktop's dialogs, shell, sounds and key
// store, the clock, the mail check worker, the autostart entry, the server directory download, the
// computer's identity and the network date. Anything left empty gets the real desktop form;
// tests put in fakes and a folder of their own. WindowServices turns this into references.
#pragma once

#include "HttpsGet.h"
#include "KompId.h"

#include <QString>

#include <functional>
#include <optional>

class AutostartEntry;
class CheckRunner;
class Clock;
class DataProtection;
class MachineFacts;
class SecretStore;
class Shell;
class SoundPlayer;
class SystemSound;
class UserDialogs;

struct FormServices {
    UserDialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    SystemSound* sound = nullptr;
    DataProtection* protection = nullptr;         // of the stored account passwords
    SecretStore* secrets = nullptr;               // the browser sign-in's tokens; empty: the keyring or the sealed file
    Shell* browser = nullptr;                     // opens the sign-in page; empty: xdg-open
    QString papkaProg;                            // empty: the executable's folder
    std::function<void()> quit;                   // ends the message loop; empty: QCoreApplication::quit
    const Clock* clock = nullptr;                 // empty: the system clock
    CheckRunner* runner = nullptr;                // the mail check worker; empty: the IMAP worker
    SoundPlayer* player = nullptr;                // notification sounds; empty: the desktop player
    AutostartEntry* autostart = nullptr;          // empty: the XDG autostart entry
    std::optional<HttpsRequest> directoryRequest; // the server directory download; empty: defaultDirectoryRequest()
    MachineFacts* facts = nullptr;                // the computer identifier's sources; empty: this machine's
    ProbeSerialsStep probeStep;                   // the disk identity probe's step of the identifier; empty: none
    std::function<qint32()> networkDate;          // the network date query; empty: the built-in time servers
    std::function<void(const QString&)> errorBox; // the application's error box; empty: a message box
};
