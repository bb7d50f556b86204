// Reminder scheduler. The decisions of one tick, for a reminder r that is armed:
//   today       r falls on today's weekday, or it is bound to today's date;
//   F           the fraction of its time left, with the sign of the time left;
//   past-today  (when asked for) it is of today and its time of day has gone;
//   warning     it is of today and F lies in [one minute, the lead);
//   due         it is of today and F >= 1 - one minute: a weekday reminder's time left has just
//               jumped from ~0 to ~whole days, so this holds during the minute after its moment;
//   date-due    it is date-bound and passed less than a minute ago.
// Any of them gives one alert and leaves r alerted until its next moment is under a minute away.
#include "ReminderScheduler.h"

#include "Clock.h"
#include "ReminderTimes.h"

#include <cmath>

namespace {

QString centrJirn(const QString& x) {
    return QStringLiteral("<div width=\"100%\"><p align=\"center\">") + QStringLiteral("<b>") + x +
           QStringLiteral("</b>") + QStringLiteral("</p></div>");
}

} // namespace

QString TekstSoobSob(const AListSob& r, bool preduprezhdenie, const QDateTime& now, const QStringList& yazik,
                     const QLocale& locale) {
    QString header;
    if (preduprezhdenie)
        header = centrJirn(yazik.value(62)) + QStringLiteral("<br>");
    const QString den = PoDate(r) ? KorotkayaData(r.Date, locale)
                                  : yazik.value(79) + QLatin1Char(' ') + yazik.value(79 + now.date().dayOfWeek());
    const QString vremya = DaysToDateTime(r.Time).time().toString(QStringLiteral("HH:mm:ss"));
    // The reminder's text is the user's own and goes in as typed; the alert window shows any tag
    // outside its small subset as plain text.
    return header + centrJirn(den + QLatin1Char(' ') + vremya) + QStringLiteral("<br><br>") + centrJirn(r.Name);
}

ReminderScheduler::ReminderScheduler(AppState& state, const Clock& clock, ReminderViews& views, ReminderAlerts& alerts,
                                     QLocale locale)
    : m_state(state), m_clock(clock), m_views(views), m_alerts(alerts), m_locale(std::move(locale)) {}

void ReminderScheduler::TimerSobtiyTimer() {
    if (m_vTike)
        return;
    m_vTike = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_vTike};

    const QDateTime nowDt = m_clock.now();
    const double now = DateTimeToDays(nowDt);
    PereschetOstal(m_state, now);
    if (m_views.reminderPageActive())
        m_views.repaintReminderList();

    const double M = 1.0 / 1440.0;
    const TNastr& n = m_state.Nastr;
    const double W = n.ZaSkolkPredupr * M;
    const qint32 today = DateToDayNumber(nowDt.date());
    const int w = nowDt.date().dayOfWeek();
    const double timeOfDay = nowDt.time().msecsSinceStartOfDay() / 86400000.0;

    auto& list = m_state.ListSob;
    std::size_t i = 0;
    while (i < list.size()) {
        AListSob& r = *list[i];
        if (r.BilSoob) {
            if (r.Ostal >= 0 && r.Ostal < M)
                r.BilSoob = false;
        } else {
            const bool isToday = r.DnNedel[w - 1] || (PoDate(r) && r.Date == today);
            const double F = r.Ostal - std::trunc(r.Ostal);
            Flags f;
            f.pastToday = n.PokSegodSob && isToday && r.Time < timeOfDay;
            f.warning = n.ZaSkolkPredupr > 0 && isToday && F < W && F >= M;
            f.due = isToday && F >= 1 - M;
            f.dateDue = PoDate(r) && r.Ostal >= -M && r.Ostal <= 0;
            if (f.pastToday || f.warning || f.due || f.dateDue)
                DatSignal(r, f.warning, nowDt);
        }

        if (n.UdalProshSob && PoDate(r) && r.Ostal < 0) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            m_views.reminderCountChanged();
            m_views.repaintReminderList();
            // A save that failed has been reported; stop here rather than carry on past it.
            // The removal stands in memory and reaches the file with the next good save.
            if (!m_alerts.ZapisDannyh())
                return;
            continue; // the next reminder has moved into this place
        }
        ++i;
    }
}

void ReminderScheduler::DatSignal(AListSob& r, bool preduprezhdenie, const QDateTime& now) {
    r.BilSoob = true;
    if (!m_alerts.hiddenInTray())
        m_alerts.flashTaskbarButton();
    const QStringList& yazik = m_state.YazikStroki;
    m_alerts.DobavSoob(TekstSoobSob(r, preduprezhdenie, now, yazik, m_locale), 2, nullptr);

    auto entry = std::make_unique<AListSobty>();
    entry->DT = DateTimeToDays(now);
    entry->Name = preduprezhdenie ? yazik.value(62) + QStringLiteral(" - ") + r.Name : r.Name;
    m_state.ListSobty.push_back(std::move(entry));
    m_views.eventLogAppended();

    m_alerts.setTray(0, r.Name);
    m_state.IdetSob = true;
    m_alerts.IgratZvuk(m_state.Nastr.IspZvukN, m_state.Nastr.FZvukN);
    m_state.SchetMorg = 0;
    m_state.SchetZvukN = 0;
    m_alerts.startBlinking();
    m_alerts.ObnovPaneli(int(m_state.ListPism.size() + m_state.ListSobty.size()));
}
