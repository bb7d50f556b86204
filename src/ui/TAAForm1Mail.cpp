// The mail side of the main window: the check worker, the sound player and the controller that
// ties the check scheduling and the new-mail alert to the window's timers and widgets.
#include "ImapCheckRunner.h"
#include "MailController.h"
#include "SoundPlayer.h"
#include "TAAForm1.h"

void TAAForm1::wireMail() {
    const Clock& clock = m_services.clock ? *m_services.clock : m_systemClock;
    CheckRunner* runner = m_services.runner;
    if (!runner) {
        m_ownRunner = std::make_unique<ImapCheckRunner>();
        runner = m_ownRunner.get();
    }
    SoundPlayer* player = m_services.player;
    if (!player) {
        m_ownPlayer = std::make_unique<CanberraPlayer>();
        player = m_ownPlayer.get();
    }
    m_pochta = new MailController(*this, *runner, *player, clock);
}
