// The window's side of the start-up protection: the computer identifier of this machine, the
// network date query started with the program, the start-up check at the first paint with its
// password dialog, and the gate of every mail check. The decisions are in src/protection; here the
// window only shows the dialog and acts.
#include "AccessGate.h"
#include "AccountsController.h"
#include "ErrorReport.h"
#include "NetworkDate.h"
#include "PassDialog.h"
#include "StartupCheck.h"
#include "TAAForm1.h"
#include "UserDialogs.h"
#include "WindowParts.h"
#include "WindowServices.h"

#include <QPushButton>

namespace {

// What the start-up check does to the window; each step is handed in on its own.
struct StartupSteps {
    std::function<void()> save;
    std::function<qint32()> networkDate;
    std::function<void()> refreshLists;
    std::function<void(const std::vector<std::unique_ptr<AListEm>>&)> accountsWiped;
    std::function<void()> quit;
    std::function<bool()> ending; // the program is already on its way out
};

class WindowStartupEffects : public StartupEffects {
public:
    WindowStartupEffects(UserDialogs& dialogs, PassDialog& password, const ErrorReport& errors,
                         std::array<QPushButton*, 2> applyButtons, StartupSteps steps)
        : m_dialogs(dialogs), m_password(password), m_errors(errors), m_apply(applyButtons), m_steps(std::move(steps)) {
    }

    void StandZvuk() override { m_dialogs.StandZvuk(); }
    std::optional<QString> askPassword() override {
        std::optional<QString> typed = m_password.ask();
        // A quit signal handled while the dialog was open ends the program whatever was typed.
        if (m_steps.ending())
            return std::nullopt;
        return typed;
    }
    qint32 networkDate() override { return m_steps.networkDate(); }
    void ZapisDannyh() override { m_steps.save(); }
    void showError(const QString& text) override { m_errors.show(text); }
    void listsEmptied() override { m_steps.refreshLists(); }
    void accountsWiped(const std::vector<std::unique_ptr<AListEm>>& gone) override { m_steps.accountsWiped(gone); }
    void disableApply() override {
        for (QPushButton* b : m_apply)
            b->setEnabled(false);
    }
    void terminate() override { m_steps.quit(); }

private:
    UserDialogs& m_dialogs;
    PassDialog& m_password;
    const ErrorReport& m_errors;
    std::array<QPushButton*, 2> m_apply;
    StartupSteps m_steps;
};

} // namespace

QString TAAForm1::GetKompId() {
    return ::GetKompId(m_services->facts, m_services->probeStep);
}

qint32 TAAForm1::PoluchDataSeti() {
    return m_dataSeti->wait();
}

bool TAAForm1::ProvZapusk() {
    StartupSteps steps;
    steps.save = [this] { ZapisDannyh(); };
    steps.networkDate = [this] { return PoluchDataSeti(); };
    // After the lists are emptied the window shows them empty until the program has ended.
    steps.refreshLists = [this] { refreshLists(); };
    steps.accountsWiped = [this](const std::vector<std::unique_ptr<AListEm>>& gone) {
        m_errors->logged("the wiped accounts' sign-ins", [&] { m_accounts->accountsGone(gone); });
    };
    steps.quit = m_services->quit;
    steps.ending = [this] { return m_finished; };
    WindowStartupEffects fx(m_services->dialogs, *m_parts->PasswordDialog, *m_errors,
                            {m_parts->Button_Prim, m_parts->Button_PrimN}, std::move(steps));
    return ::ProvZapusk(m_state, m_services->clock, fx) != StartupOutcome::End;
}

bool TAAForm1::DostupOk() {
    return m_gate->DostupOk(m_state);
}
