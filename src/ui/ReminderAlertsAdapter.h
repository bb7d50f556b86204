// How the reminder scheduler reaches the alert window, the tray icon, the blink timer, the sound,
// the panels and the data file. AlertCenterReminderAlerts goes through the mail side's
// AlertCenter, so reminder and mail messages share one alert, one tray and one sound repetition.
#pragma once

#include "ReminderScheduler.h"

#include <functional>

class AlertCenter;
class DataProtection;
class ErrorReport;
class MailWindowView;
struct AppState;

class AlertCenterReminderAlerts : public ReminderAlerts {
public:
    AlertCenterReminderAlerts(AlertCenter& center, MailWindowView& view, std::function<void(int)> obnovPaneli,
                              std::function<bool()> save);

    bool hiddenInTray() const override;
    void flashTaskbarButton() override;
    void DobavSoob(const QString& html, quint8 vid, AListPism* pism) override;
    void setTray(int picture, const QString& hint) override;
    void IgratZvuk(bool standard, const QString& file) override;
    void startBlinking() override;
    void ObnovPaneli(int extra) override;
    bool ZapisDannyh() override;

private:
    AlertCenter& m_center;
    MailWindowView& m_view;
    std::function<void(int)> m_obnovPaneli;
    std::function<bool()> m_save;
};

// The save after a removal: the whole data file; a failure is shown in the error box with the
// system's reason and the old file stays.
bool saveAfterRemoval(AppState& st, DataProtection& protection, const ErrorReport& errors);
