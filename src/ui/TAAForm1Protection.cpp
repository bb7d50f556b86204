// The window's side of the start-up protection: the computer identifier of this machine, the
// network date query started with the program, the start-up check at the first paint with its
// password dialog, and the gate of every mail check. The decisions are in src/protection; here the
// window only shows the dialog and acts.
#include "AccountsController.h"
#include "CheckScheduler.h"
#include "DiskDevicesLinux.h"
#include "LinuxMachineFacts.h"
#include "MailController.h"
#include "ProbeSerials.h"
#include "RemindersController.h"
#include "SettingsController.h"
#include "StartupCheck.h"
#include "TAAForm1.h"

#include <QCoreApplication>

namespace {

class WindowStartupEffects : public StartupEffects {
public:
    WindowStartupEffects(TAAForm1& form, UserDialogs& dialogs, std::function<void()> quit,
                         std::function<qint32()> networkDate, std::function<void()> refreshLists)
        : m_form(form), m_dialogs(dialogs), m_quit(std::move(quit)), m_networkDate(std::move(networkDate)),
          m_refreshLists(std::move(refreshLists)) {}

    void StandZvuk() override { m_dialogs.StandZvuk(); }
    QString askPassword() override { return m_form.PasswordDialog->ask(); }
    qint32 networkDate() override { return m_networkDate(); }
    void ZapisDannyh() override { m_form.ZapisDannyh(); }
    void showError(const QString& text) override { m_form.nastroiki().showError(text); }
    void listsEmptied() override { m_refreshLists(); }
    void disableApply() override {
        m_form.Button_Prim->setEnabled(false);
        m_form.Button_PrimN->setEnabled(false);
    }
    void terminate() override { m_quit(); }

private:
    TAAForm1& m_form;
    UserDialogs& m_dialogs;
    std::function<void()> m_quit;
    std::function<qint32()> m_networkDate;
    std::function<void()> m_refreshLists;
};

} // namespace

QString TAAForm1::GetKompId() {
    MachineFacts* facts = m_services.facts;
    ProbeSerialsStep probeStep = m_services.probeStep;
    if (!facts) {
        // This machine's facts come with this machine's disks; injected facts keep the probe injected.
        m_ownFacts = std::make_unique<LinuxMachineFacts>();
        facts = m_ownFacts.get();
        if (!probeStep)
            probeStep = [](const QString& candidate) {
                DiskDevicesLinux devices;
                return ProbeSerialsCandidate(devices, candidate, NormIdPart);
            };
    }
    return ::GetKompId(*facts, probeStep);
}

void TAAForm1::startNetworkDate() {
    std::function<qint32()> query = m_services.networkDate;
    if (!query)
        query = [] { return ::PoluchDataSeti(TimeServers::builtIn()); };
    m_dataSeti.start(std::move(query));
}

qint32 TAAForm1::PoluchDataSeti() {
    return m_dataSeti.wait();
}

bool TAAForm1::ProvZapusk() {
    const Clock& clock = m_services.clock ? *m_services.clock : static_cast<const Clock&>(m_systemClock);
    auto quit = [this] {
        if (m_services.quit)
            m_services.quit();
        else
            QCoreApplication::quit();
    };
    // After the lists are emptied the window shows them empty until the program has ended.
    auto refresh = [this] {
        Accounts->obnovitStroki();
        m_reminders->obnovitStroki();
    };
    WindowStartupEffects fx(
        *this, *m_dialogs, quit, [this] { return PoluchDataSeti(); }, refresh);
    return ::ProvZapusk(m_state, clock, fx) != StartupOutcome::End;
}

bool TAAForm1::DostupOk() {
    return m_gate.DostupOk(m_state);
}

void TAAForm1::wireProtection() {
    m_pochta->scheduler().DostupOk = [this] { return DostupOk(); };
}
