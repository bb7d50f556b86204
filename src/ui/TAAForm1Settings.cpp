// The window's side of the data file and the settings page: the read at start-up and the save,
// and the SettingsController over its panels with the steps the fill and the apply take in other
// parts of the window — the account and reminder rows, the server directory and the domain box,
// the reminder countdowns, the alert window, the language, the skin style and the save. The
// server directory is downloaded off the main thread; its domains reach the domain box when the
// download ends.
#include "IdleWatchers.h"
#include "TAAForm1.h"
#include "WakeUpDetector.h"

#include "AccountsController.h"
#include "AlertWindow.h"
#include "DataFile.h"
#include "ErrorReport.h"
#include "ImapDirectory.h"
#include "ImapDirectoryDownload.h"
#include "ReminderTicks.h"
#include "ReminderTimes.h"
#include "RemindersController.h"
#include "SettingsController.h"
#include "UnsavedChanges.h"
#include "WindowParts.h"
#include "WindowServices.h"

#include <QPushButton>

void TAAForm1::ChtenieDannyh() {
    ::ChtenieDannyh(m_state, dataFilePath(m_state.PapkaProg), m_services->protection, m_services->dialogs);
}

void TAAForm1::ZapisDannyh() {
    if (::ZapisDannyh(m_state, dataFilePath(m_state.PapkaProg), m_services->protection))
        m_unsaved->dataSaved(m_state);
}

void TAAForm1::buildSettings() {
    SettingsController::Hooks h;
    h.checkTimer = &m_parts->Timer_ProvEm;
    h.showLists = [this] { refreshLists(); };
    h.ZagruzkaImap = [this] { startDirectoryDownload(); };
    h.addDomains = [this](const QStringList& urls) { m_accounts->addDomains(urls); };
    h.PereschetOstal = [this] { ::PereschetOstal(m_state, m_services->clock); };
    h.setAlertTime = [this](int ms) { m_parts->AdvAlertWindow1->setDisplayTime(ms); };
    h.PrimYazik = [this] { applyWindowLanguage(); };
    h.repaintMailPage = [this] { m_parts->TabSheet_NOsn->update(); };
    h.StilOkna = [this](quint8 index) { StilOkna(index); };
    h.ZapisDannyh = [this] { ZapisDannyh(); };
    h.showError = [this](const QString& text) { m_errors->show(text); };
    h.applied = [this](const SettingsFields& fields) {
        m_unsaved->fieldsApplied(fields);
        // A new start-up password closes the gate: the watchers stop with it (and start when it opens).
        if (m_wake)
            m_idle->follow();
    };
    const WindowParts& p = *m_parts;
    m_settings = std::make_unique<SettingsController>(
        SettingsControls{*p.Panel_Nastr, *p.Panel_NastrN, *p.Button_Prim, *p.Button_PrimN}, m_state,
        m_services->dialogs, m_services->autostart, std::move(h));
    // Either button applies the reminder settings too (the lead, today's passed ones): once they
    // are in, the reminder tick plans again.
    for (QPushButton* b : {p.Button_Prim, p.Button_PrimN})
        connect(b, &QPushButton::clicked, m_reminderTicks.get(), &ReminderTicks::settingsChanged);
}

void TAAForm1::ZapolnNastr() {
    m_settings->ZapolnNastr();
}

void TAAForm1::refreshLists() {
    m_accounts->resetRows();
    m_reminders->resetRows();
}

void TAAForm1::startDirectoryDownload() {
    const HttpsRequest request = m_services->directoryRequest;
    if (request.url.isEmpty()) {
        prepareDirectory(m_state, request); // only the shipped file: nothing to wait for
        return;
    }
    auto* download = new ImapDirectoryDownload(request, HttpsGet, this);
    connect(download, &ImapDirectoryDownload::finished, this, [this, download, request](const HttpsResponse& r) {
        download->deleteLater();
        // The box is empty until now and nothing else fills the directory, so appending keeps
        // its items in step with ListImap. The shipped file stands in when the download failed.
        if (!m_state.ListImap.empty())
            return;
        prepareDirectory(m_state, request, [r](const HttpsRequest&) { return r; });
        QStringList urls;
        for (const auto& im : m_state.ListImap)
            urls.append(im->Url);
        m_accounts->addDomains(urls);
    });
    download->start();
}
