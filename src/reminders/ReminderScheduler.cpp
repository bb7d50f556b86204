// Reminder scheduler. Reminder times are local wall-clock times; their moments are instants, so
// that a time the clock skips in spring comes at the first instant after the skip, and a time it
// shows twice in autumn comes once (MomentsAround). The decisions of one tick at the instant t,
// for a reminder r that is armed:
//   today       r falls on today's weekday, or it is bound to today's date;
//   prev, next  r's last moment at or before t, and its first moment after t;
//   F           the part of next - t beyond whole days;
//   past-today  (when asked for) it is of today, its time of day has gone and so has today's
//               moment (a time the clock is yet to show again is not past);
//   warning     it is of today and F lies in [one minute, the lead);
//   due         it is weekday-bound, of today, and prev passed less than a minute ago (not at t
//               itself: a weekday reminder's time left then still reads whole days);
//   date-due    it is date-bound and its moment passed less than a minute ago, or is now.
// Any of them gives one alert and leaves r alerted until a moment of it is under a minute away,
// or until a moment it was warned of has passed unannounced (no tick came in the minute before
// it); then it is examined at once.
// A moment is warned of once and announced once, whatever the clock does: r keeps the latest
// moment it was warned of and the latest it was announced, and no alert goes to a moment at or
// before them, nor does r re-arm for one. A time shown twice in autumn is the first showing's
// moment unless that went by unannounced; then it is the second's. The time left
// (Ostal), which the list shows and which removes a passed date-bound reminder, stays on the wall
// clock, but a reminder whose moment is still to come is not removed.
#include "ReminderScheduler.h"

#include "Clock.h"
#include "ReminderTimes.h"
#include "TrayView.h"
#include "YazikStroka.h"

namespace {

constexpr qint64 kMinuteMs = 60000;

QString centredBold(const QString& x) {
    return QStringLiteral("<div width=\"100%\"><p align=\"center\">") + QStringLiteral("<b>") + x +
           QStringLiteral("</b>") + QStringLiteral("</p></div>");
}

} // namespace

QString ReminderAlertMessage(const AListSob& r, bool warning, const QDateTime& now, const QStringList& lines,
                             const QLocale& locale) {
    QString header;
    if (warning)
        header = centredBold(Stroka(lines, LanguageLine::Warning)) + QStringLiteral("<br>");
    const QString dayText = IsDateBound(r) ? ShortDate(r.Date, locale)
                                           : Stroka(lines, LanguageLine::Today) + QLatin1Char(' ') +
                                                 Stroka(lines, LanguageLine::WeekdayLongBase + now.date().dayOfWeek());
    const QString timeText = DaysToDateTime(r.Time).time().toString(QStringLiteral("HH:mm:ss"));
    // The reminder's text is the user's own and goes in as typed; the alert window shows any tag
    // outside its small subset as plain text.
    return header + centredBold(dayText + QLatin1Char(' ') + timeText) + QStringLiteral("<br><br>") +
           centredBold(r.Name);
}

ReminderScheduler::ReminderScheduler(AppState& state, const Clock& clock, ReminderViews& views, ReminderAlerts& alerts,
                                     QLocale locale)
    : m_state(state), m_clock(clock), m_views(views), m_alerts(alerts), m_locale(std::move(locale)) {}

void ReminderScheduler::TimerSobtiyTimer() {
    if (m_inTick)
        return;
    m_inTick = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_inTick};

    Tick k;
    k.now = m_clock.now();
    k.t = k.now.toMSecsSinceEpoch();
    k.today = DateToDayNumber(k.now.date());
    k.weekday = k.now.date().dayOfWeek();
    k.timeOfDay = k.now.time().msecsSinceStartOfDay() / double(kMsPerDay);
    k.zone = LocalZoneWindow(k.t);
    k.dayStart = k.zone.instantOf(WallClockMs(k.today, 0));
    PereschetOstal(m_state, DateTimeToDays(k.now));
    if (m_views.reminderPageActive())
        m_views.repaintReminderList();

    auto& list = m_state.ListSob;
    std::size_t i = 0;
    while (i < list.size()) {
        AListSob& r = *list[i];
        const ReminderMoments m = MomentsAround(r, k.t, k.today, k.zone);
        examine(r, m, k);
        // Past on the wall clock, but a time the clock is yet to show again stays until then.
        if (m_state.Nastr.UdalProshSob && IsDateBound(r) && r.Ostal < 0 && !m.next) {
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

void ReminderScheduler::examine(AListSob& r, const ReminderMoments& m, const Tick& k) {
    if (r.BilSoob) {
        const std::optional<qint64> coming = m.previous && *m.previous == k.t ? m.previous : m.next;
        if (coming && (*coming - k.t) < kMinuteMs && *coming > r.announcedMoment)
            r.BilSoob = false;
        // Warned of a moment, then no tick in the minute before it (the machine slept): its
        // announcement is still owed while the moment is under a minute old.
        const bool owed = m.previous && *m.previous == r.warnedMoment && *m.previous > r.announcedMoment &&
                          k.t - *m.previous <= kMinuteMs;
        if (!owed)
            return;
        r.BilSoob = false;
    }
    const Flags f = decide(r, m, k);
    if (!(f.pastToday || f.warning || f.due || f.dateDue))
        return;
    giveAlert(r, f.warning, k.now);
    if (f.warning)
        r.warnedMoment = *m.next;
    if (f.pastToday || f.due || f.dateDue)
        r.announcedMoment = *m.previous;
}

ReminderScheduler::Flags ReminderScheduler::decide(const AListSob& r, const ReminderMoments& m, const Tick& k) const {
    const TNastr& n = m_state.Nastr;
    const bool isToday = r.DnNedel[k.weekday - 1] || (IsDateBound(r) && r.Date == k.today);
    // Only a moment not announced yet may be announced.
    const bool fresh = m.previous && *m.previous > r.announcedMoment;
    const qint64 since = fresh ? k.t - *m.previous : -1;
    Flags f;
    f.pastToday = n.PokSegodSob && isToday && fresh && r.Time < k.timeOfDay && *m.previous >= k.dayStart;
    if (m.next && *m.next > r.warnedMoment && *m.next > r.announcedMoment) {
        const qint64 F = (*m.next - k.t) % kMsPerDay;
        f.warning = n.ZaSkolkPredupr > 0 && isToday && F < n.ZaSkolkPredupr * kMinuteMs && F >= kMinuteMs;
    }
    f.due = !IsDateBound(r) && isToday && since > 0 && since <= kMinuteMs;
    f.dateDue = IsDateBound(r) && since >= 0 && since <= kMinuteMs;
    return f;
}

void ReminderScheduler::giveAlert(AListSob& r, bool warning, const QDateTime& now) {
    r.BilSoob = true;
    if (!m_alerts.hiddenInTray())
        m_alerts.flashTaskbarButton();
    const QStringList& lines = m_state.YazikStroki;
    m_alerts.DobavSoob(ReminderAlertMessage(r, warning, now, lines, m_locale), 2, nullptr);

    auto entry = std::make_unique<AListSobty>();
    entry->DT = DateTimeToDays(now);
    entry->Name = warning ? Stroka(lines, LanguageLine::Warning) + QStringLiteral(" - ") + r.Name : r.Name;
    m_state.ListSobty.push_back(std::move(entry));
    m_views.eventLogAppended();

    m_alerts.setTray(TrayView::Rest, r.Name);
    m_state.IdetSob = true;
    m_alerts.IgratZvuk(m_state.Nastr.IspZvukN, m_state.Nastr.FZvukN);
    m_state.SchetMorg = 0;
    m_state.SchetZvukN = 0;
    m_alerts.startBlinking();
    m_alerts.ObnovPaneli(int(m_state.ListPism.size() + m_state.ListSobty.size()));
}
