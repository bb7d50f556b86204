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
#include "ProbeSerials.h"
#include "SkinMessage.h"
#include "SoundPlayer.h"
#include "SystemClock.h"
#include "XdgAutostartEntry.h"

#include <QCoreApplication>

// The real forms the caller left out.
struct ResolvedOwned {
    std::unique_ptr<SystemSound> sound;
    std::unique_ptr<UserDialogs> dialogs;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<DataProtection> protection;
    SystemClock clock;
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

} // namespace

WindowServices::WindowServices(FormServices s, const AppState& state, QWidget* window)
    : m_owned(std::make_unique<ResolvedOwned>()),
      sound(orMake(s.sound, m_owned->sound, [] { return std::make_unique<CanberraSound>(); })),
      dialogs(orMake(s.dialogs, m_owned->dialogs, [&] { return std::make_unique<SkinMessage>(state, sound, window); })),
      shell(orMake(s.shell, m_owned->shell, [] { return std::make_unique<DesktopShell>(); })),
      protection(orMake(s.protection, m_owned->protection,
                        [] { return std::make_unique<MachineKeyProtection>(MachineKeyProtection::ForCurrentUser()); })),
      clock(s.clock ? *s.clock : m_owned->clock),
      runner(orMake(s.runner, m_owned->runner, [] { return std::make_unique<ImapCheckRunner>(); })),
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
