// The window's services, each injected or made real once; see WindowServices.h.
#include "WindowServices.h"

#include "CanberraPlayer.h"
#include "CanberraSound.h"
#include "Clock.h"
#include "DesktopShell.h"
#include "ErrorReport.h"
#include "ImapCheckRunner.h"
#include "ImapDirectory.h"
#include "LinuxMachineFacts.h"
#include "MachineKeyProtection.h"
#include "NetworkDate.h"
#include "OAuthTokens.h"
#include "Paths.h"
#include "ProbeSerials.h"
#include "SkinMessage.h"
#include "SoundPlayer.h"
#include "SystemClock.h"
#include "UserSecrets.h"
#include "XdgAutostartEntry.h"
#include "XdgOpen.h"

#include <QCoreApplication>
#include <QFileInfo>

// What the browser sign-in's tokens read through. The tokens keep it alive: a check or a watcher
// let go at the end may still ask for a token after the window has gone.
struct SecretsHome {
    std::unique_ptr<UserSecrets> userSecrets; // the protection and the secret store of this user
    std::unique_ptr<SecretStore> sealedFile;
    SystemClock clock;
};

// The real forms the caller left out.
struct ResolvedOwned {
    std::unique_ptr<SystemSound> sound;
    std::unique_ptr<UserDialogs> dialogs;
    std::unique_ptr<Shell> shell;
    std::shared_ptr<SecretsHome> home = std::make_shared<SecretsHome>();
    std::unique_ptr<Shell> browser;
    std::unique_ptr<CheckRunner> runner;
    std::unique_ptr<SoundPlayer> player;
    std::unique_ptr<AutostartEntry> autostart;
    std::unique_ptr<MachineFacts> facts;
};

namespace {

// The injected service, or `own` made by `make` and kept.
template <class T, class Make> T& orMake(T* given, std::unique_ptr<T>& own, Make make) {
    if (given)
        return *given;
    own = make();
    return *own;
}

// This machine's facts come with this machine's disks; injected facts keep the probe injected.
ProbeSerialsStep probeStepFor(const FormServices& s) {
    if (s.probeStep || s.facts)
        return s.probeStep;
    return LocalProbeStep(LocalDisks());
}

// The passwords' protection: the injected one, or this user's, whose key goes to the keyring
// when one answers.
DataProtection& protectionFor(const FormServices& s, SecretsHome& home) {
    if (s.protection)
        return *s.protection;
    home.userSecrets = std::make_unique<UserSecrets>();
    return home.userSecrets->protection;
}

// The sign-in tokens' store: the injected one, this user's keyring or sealed file, or (under an
// injected protection) the sealed file sealed by that protection.
SecretStore& secretsFor(const FormServices& s, SecretsHome& home, DataProtection& protection) {
    if (s.secrets)
        return *s.secrets;
    if (home.userSecrets)
        return home.userSecrets->store();
    home.sealedFile = std::make_unique<SealedFileStore>(sealedSecretsPath(), protection);
    return *home.sealedFile;
}

// The browser sign-in's tokens over the providers this build offers. A bad providers file is
// reported and offers none, as does a build that ships none; the tokens of accounts signed in
// before can still be removed.
std::shared_ptr<OAuthTokens> tokensFor(const FormServices& s, SecretStore& secrets, const Clock& clock,
                                       std::shared_ptr<SecretsHome> home) {
    const QString folder =
        s.papkaProg.isEmpty() ? ShippedFilesFolder(QCoreApplication::applicationDirPath()) : s.papkaProg;
    const QString path = oauthProvidersPath(folder);
    std::vector<OAuthProvider> providers;
    if (QFileInfo::exists(path) || !qEnvironmentVariableIsEmpty("LORVU_OAUTH_PROVIDERS")) {
        try {
            providers = loadOAuthProviders(path);
        } catch (const std::exception& e) {
            ErrorReport::log("the providers of the browser sign-in", QString::fromLocal8Bit(e.what()));
        }
    }
    return std::shared_ptr<OAuthTokens>(new OAuthTokens(std::move(providers), secrets, clock),
                                        [home = std::move(home)](OAuthTokens* t) { delete t; });
}

std::unique_ptr<CheckRunner> runnerWith(std::shared_ptr<OAuthTokens> tokens) {
    CheckOptions options;
    options.tokens = std::move(tokens);
    return std::make_unique<ImapCheckRunner>(options);
}

} // namespace

WindowServices::WindowServices(FormServices s, const AppState& state, QWidget* window)
    : m_owned(std::make_unique<ResolvedOwned>()),
      sound(orMake(s.sound, m_owned->sound, [] { return std::make_unique<CanberraSound>(); })),
      dialogs(orMake(s.dialogs, m_owned->dialogs, [&] { return std::make_unique<SkinMessage>(state, sound, window); })),
      shell(orMake(s.shell, m_owned->shell, [] { return std::make_unique<DesktopShell>(); })),
      protection(protectionFor(s, *m_owned->home)), clock(s.clock ? *s.clock : m_owned->home->clock),
      secrets(secretsFor(s, *m_owned->home, protection)), tokens(tokensFor(s, secrets, clock, m_owned->home)),
      browser(orMake(s.browser, m_owned->browser, [] { return std::make_unique<XdgOpen>(); })),
      runner(orMake(s.runner, m_owned->runner, [this] { return runnerWith(tokens); })),
      player(orMake(s.player, m_owned->player, [] { return std::make_unique<CanberraPlayer>(); })),
      autostart(orMake(s.autostart, m_owned->autostart, [] { return std::make_unique<XdgAutostartEntry>(); })),
      facts(orMake(s.facts, m_owned->facts, [] { return std::make_unique<LinuxMachineFacts>(); })),
      probeStep(probeStepFor(s)),
      networkDate(s.networkDate ? s.networkDate : [] { return ::PoluchDataSeti(TimeServers::builtIn()); }),
      quit(s.quit ? s.quit : [] { QCoreApplication::quit(); }),
      directoryRequest(s.directoryRequest ? *s.directoryRequest : defaultDirectoryRequest()),
      errorBox(s.errorBox ? s.errorBox : [window](const QString& text) { ErrorReport::messageBox(window, text); }),
      papkaProg(s.papkaProg) {}

WindowServices::~WindowServices() = default;
