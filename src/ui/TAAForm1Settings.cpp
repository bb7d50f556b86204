// The window's side of the settings page: it builds the SettingsController over its panels and
// hands it the steps the fill and the apply take in other parts of the window — the server
// directory and the domain box, the reminder countdowns, the alert window, the language, the skin
// style and the save of the data file.
#include "TAAForm1.h"

#include "Autostart.h"
#include "Clock.h"
#include "DataFile.h"
#include "ImapDirectory.h"
#include "MachineKeyProtection.h"
#include "ReminderTimes.h"
#include "SettingsController.h"

DataProtection& TAAForm1::zashchita() {
    if (m_services.protection)
        return *m_services.protection;
    if (!m_ownProtection)
        m_ownProtection = std::make_unique<MachineKeyProtection>(MachineKeyProtection::ForCurrentUser());
    return *m_ownProtection;
}

void TAAForm1::ZapisDannyh() { ::ZapisDannyh(m_state, FailDannyh(m_state.PapkaProg), zashchita()); }

void TAAForm1::sozdatNastroiki() {
    AutostartEntry* autostart = m_services.autostart;
    if (!autostart) {
        m_ownAutostart = std::make_unique<XdgAutostartEntry>();
        autostart = m_ownAutostart.get();
    }
    SettingsController::Hooks h;
    h.checkTimer = &Timer_ProvEm;
    h.ZagruzkaImap = [this] { PodgotovkaImap(m_state, ZaprosImap()); };
    h.addDomains = [this](const QStringList& urls) { GroupBox_NastrEm->Combo_PNDomain->addItems(urls); };
    h.PereschetOstal = [this] { ::PereschetOstal(m_state, SystemClock()); };
    h.setAlertTime = [this](int ms) { AdvAlertWindow1->setDisplayTime(ms); };
    h.PrimYazik = [this] { PrimYazikOkna(); };
    h.repaintMailPage = [this] { TabSheet_NOsn->update(); };
    h.StilOkna = [this](quint8 index) { StilOkna(index); };
    h.ZapisDannyh = [this] { ZapisDannyh(); };
    m_nastroiki = new SettingsController(this, m_state, *m_dialogs, *autostart, std::move(h), this);
}

void TAAForm1::ZapolnNastr() { m_nastroiki->ZapolnNastr(); }
