// The alert side of the reminder scheduler; see ReminderAlertsAdapter.h.
#include "ReminderAlertsAdapter.h"

#include "AlertCenter.h"
#include "DataFile.h"
#include "ErrorReport.h"
#include "MailWindowView.h"

// Passes the reminder scheduler's requests on to the alert centre, the window view and two
// supplied functions. It keeps no state of its own; the centre and the view are held by reference
// and must outlive it.
AlertCenterReminderAlerts::AlertCenterReminderAlerts(AlertCenter& center, MailWindowView& view,
                                                     std::function<void(int)> obnovPaneli, std::function<bool()> save)
    : m_center(center), m_view(view), m_obnovPaneli(std::move(obnovPaneli)), m_save(std::move(save)) {}

bool AlertCenterReminderAlerts::hiddenInTray() const {
    return m_view.hiddenInTray();
}

void AlertCenterReminderAlerts::flashTaskbarButton() {
    m_view.flashTaskbar();
}

void AlertCenterReminderAlerts::DobavSoob(const QString& html, quint8 vid, AListPism* pism) {
    m_center.DobavSoob(html, vid, pism);
}

void AlertCenterReminderAlerts::setTray(int picture, const QString& hint) {
    m_center.setTrayPicture(picture);
    m_center.setTrayHint(hint);
}

void AlertCenterReminderAlerts::IgratZvuk(bool standard, const QString& file) {
    m_center.IgratZvuk(standard, file);
}

void AlertCenterReminderAlerts::startBlinking() {
    m_center.switchBlinking(true);
}

void AlertCenterReminderAlerts::ObnovPaneli(int extra) {
    // Calling an empty std::function throws, so without a panel function the request is dropped.
    if (m_obnovPaneli)
        m_obnovPaneli(extra);
}

bool AlertCenterReminderAlerts::ZapisDannyh() {
    // Without a save function the answer is true, so the caller goes on as after a successful
    // save.
    return m_save ? m_save() : true;
}

bool saveAfterRemoval(AppState& st, DataProtection& protection, const ErrorReport& errors) {
    // Stays false unless the save inside shown() runs to its end and returns true.
    bool saved = false;
    errors.shown([&] { saved = ::ZapisDannyh(st, dataFilePath(st.PapkaProg), protection); });
    return saved;
}
