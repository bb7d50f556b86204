// The mail side of the main window: the check worker, the sound player and the controller that
// ties the check scheduling and the new-mail alert to the window's timers and widgets.
#include "MailController.h"
#include "SoundPlayer.h"
#include "TAAForm1.h"

namespace {

// Until the IMAP worker is wired in, every check ends at once without a connection.
class NoCheckRunner : public CheckRunner {
public:
    void start(const AListEm& account, bool, Done onDone) override {
        CheckResult r;
        r.EmId = account.Id;
        r.ProvEm = account.ProvEm;
        r.Error = QStringLiteral("no check worker");
        onDone(r);
    }
    void stop() override {}
    bool running() const override { return false; }
};

}  // namespace

void TAAForm1::wireMail() {
    const Clock& clock = m_services.clock ? *m_services.clock : m_systemClock;
    CheckRunner* runner = m_services.runner;
    if (!runner) {
        m_ownRunner = std::make_unique<NoCheckRunner>();
        runner = m_ownRunner.get();
    }
    SoundPlayer* player = m_services.player;
    if (!player) {
        m_ownPlayer = std::make_unique<CanberraPlayer>();
        player = m_ownPlayer.get();
    }
    m_pochta = new MailController(*this, *runner, *player, clock);
}
