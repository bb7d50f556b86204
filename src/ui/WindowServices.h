// The main window's services resolved once: each one the caller put into FormServices, or the
// real desktop form made and owned here. Every member is a reference that is never null, so the
// rest of the window never asks "injected or real?" again.
#pragma once

#include "FormServices.h"

#include <memory>

struct AppState;
class OAuthTokens;
class QWidget;
struct ResolvedOwned;

class WindowServices {
public:
    // `state` and `window` serve the real message box (its caption and its parent).
    WindowServices(FormServices given, const AppState& state, QWidget* window);
    ~WindowServices();
    WindowServices(const WindowServices&) = delete;
    WindowServices& operator=(const WindowServices&) = delete;

private:
    std::unique_ptr<ResolvedOwned> m_owned; // first: the references below point into it

public:
    SystemSound& sound;
    UserDialogs& dialogs;
    Shell& shell;
    DataProtection& protection;
    const Clock& clock;
    SecretStore& secrets;
    const std::shared_ptr<OAuthTokens> tokens; // never null; without providers when the build offers none
    Shell& browser;
    CheckRunner& runner;
    SoundPlayer& player;
    AutostartEntry& autostart;
    MachineFacts& facts;
    const ProbeSerialsStep probeStep;
    const std::function<qint32()> networkDate;
    const std::function<void()> quit;
    const HttpsRequest directoryRequest;
    const std::function<void(const QString&)> errorBox;
    const QString papkaProg; // empty: the executable's folder
};
