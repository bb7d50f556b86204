// The window's side of the settings page: it builds the SettingsController over its panels and
// hands it the steps the fill and the apply take in other parts of the window — the account and
// reminder rows, the server directory and the domain box, the reminder countdowns, the alert
// window, the language, the skin style and the save of the data file. The server directory is
// downloaded off the main thread; its domains reach the domain box when the download ends.
#include "TAAForm1.h"

#include "AccountsController.h"
#include "Autostart.h"
#include "DataFile.h"
#include "ImapDirectory.h"
#include "ImapDirectoryDownload.h"
#include "ReminderTimes.h"
#include "SettingsController.h"

void TAAForm1::ZapisDannyh() {
    ::ZapisDannyh(m_state, FailDannyh(m_state.PapkaProg), protection());
}

void TAAForm1::sozdatNastroiki() {
    AutostartEntry* autostart = m_services.autostart;
    if (!autostart) {
        m_ownAutostart = std::make_unique<XdgAutostartEntry>();
        autostart = m_ownAutostart.get();
    }
    SettingsController::Hooks h;
    h.checkTimer = &Timer_ProvEm;
    h.setRowCounts = [this](int, int) {
        Accounts->obnovitStroki();
        m_reminders->obnovitStroki();
    };
    h.ZagruzkaImap = [this] { startDirectoryDownload(); };
    h.addDomains = [this](const QStringList& urls) { Accounts->dobavitDomeny(urls); };
    h.PereschetOstal = [this] {
        ::PereschetOstal(m_state, m_services.clock ? *m_services.clock : static_cast<const Clock&>(m_systemClock));
    };
    h.setAlertTime = [this](int ms) { AdvAlertWindow1->setDisplayTime(ms); };
    h.PrimYazik = [this] { PrimYazikOkna(); };
    h.repaintMailPage = [this] { TabSheet_NOsn->update(); };
    h.StilOkna = [this](quint8 index) { StilOkna(index); };
    h.ZapisDannyh = [this] { ZapisDannyh(); };
    m_nastroiki = new SettingsController({*Panel_Nastr, *Panel_NastrN, *Button_Prim, *Button_PrimN}, m_state, *m_dialogs, *autostart, std::move(h), this);
}

void TAAForm1::ZapolnNastr() {
    m_nastroiki->ZapolnNastr();
}

void TAAForm1::startDirectoryDownload() {
    const HttpsRequest request = m_services.directoryRequest ? *m_services.directoryRequest : ZaprosImap();
    if (request.url.isEmpty()) {
        PodgotovkaImap(m_state, request); // only the shipped file: nothing to wait for
        return;
    }
    auto* download = new ImapDirectoryDownload(request, HttpsGet, this);
    connect(download, &ImapDirectoryDownload::finished, this, [this, download, request](const HttpsResponse& r) {
        download->deleteLater();
        // The box is empty until now and nothing else fills the directory, so appending keeps
        // its items in step with ListImap. The shipped file stands in when the download failed.
        if (!m_state.ListImap.empty())
            return;
        PodgotovkaImap(m_state, request, [r](const HttpsRequest&) { return r; });
        QStringList urls;
        for (const auto& im : m_state.ListImap)
            urls.append(im->Url);
        Accounts->dobavitDomeny(urls);
    });
    download->start();
}
