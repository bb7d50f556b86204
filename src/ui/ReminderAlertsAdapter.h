// How the reminder scheduler reaches the window's alert, tray icon, blink timer, panels, sound and
// the data file. One small adapter, so the scheduler itself stays free of widgets.
#pragma once

#include "ReminderScheduler.h"

class TAAForm1;

class WindowReminderAlerts : public ReminderAlerts {
public:
    explicit WindowReminderAlerts(TAAForm1& window);

    bool hiddenInTray() const override;
    void flashTaskbarButton() override;
    void DobavSoob(const QString& html, quint8 vid, AListPism* pism) override;
    void setTray(int picture, const QString& hint) override;
    void IgratZvuk(bool standard, const QString& file) override;
    void startBlinking() override;
    void ObnovPaneli(int extra) override;
    // A save that fails is shown to the user with the system's reason; the old file stays.
    bool ZapisDannyh() override;

private:
    TAAForm1& m_window;
};
