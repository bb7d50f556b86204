// Reminder times and texts. The day scale is the program's: whole days since 30 December 1899
// plus a fraction of a day, local wall time. The moments a reminder's times stand for are real
// instants, found through the local zone.
#include "ReminderTimes.h"

#include "Clock.h"
#include "YazikStroka.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// What a reminder without any weekday (damaged file) is given as its time left: far beyond any
// real occurrence, so it sorts last and never comes due.
constexpr double kNever = 36500.0;

QString twoDigits(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Weekday of a day number, 1 Monday .. 7 Sunday.
int weekdayOf(qint32 dayNumber) {
    return DayNumberToDate(dayNumber).dayOfWeek();
}

// A fraction of a day as whole seconds, rounded to the millisecond first so that 0.5 days minus
// floating-point dust is still 12:00:00.
qint64 wholeSeconds(double days) {
    const qint64 ms = std::llround(days * double(kMsPerDay));
    return ms / 1000;
}

constexpr qint64 kMinuteMs = 60000;
// The day number of 1 January 1970.
constexpr qint64 kUnixEpochDay = 25569;

} // namespace

qint64 WallClockMs(qint32 dayNumber, double time) {
    return (dayNumber - kUnixEpochDay) * kMsPerDay + std::llround(time * kMsPerDay);
}

qint64 MomentInstant(qint32 dayNumber, double time) {
    const qint64 wall = WallClockMs(dayNumber, time);
    // The reading taken as UTC is within a day of its instant: well inside the window.
    return LocalZoneWindow(wall).instantOf(wall);
}

ReminderMoments MomentsAround(const AListSob& r, qint64 t, qint32 today, const LocalZoneWindow& zone) {
    ReminderMoments m;
    const auto take = [&](qint64 wallMs) {
        const LocalZoneWindow::Showings s = zone.showingsOf(wallMs);
        // The minute after a moment is when it is announced; past that, an unannounced first
        // showing gives way to the second, which then comes as the reminder's own time.
        const bool firstMissed = t - s.first > kMinuteMs && r.announcedMoment != s.first;
        const qint64 moment = firstMissed ? s.second : s.first;
        if (moment <= t)
            m.previous = moment;
        else
            m.next = moment;
    };
    if (IsDateBound(r)) {
        take(WallClockMs(r.Date, r.Time));
        return m;
    }
    // Moments grow with the day. From yesterday, whose moment may have passed a moment ago just
    // after midnight, up to eight days ahead, as OstalVremya looks.
    for (qint32 d = today - 1; d <= today + 8 && !m.next; ++d)
        if (r.DnNedel[weekdayOf(d) - 1])
            take(WallClockMs(d, r.Time));
    return m;
}

double OstalVremya(const AListSob& r, double now) {
    if (IsDateBound(r))
        return r.Date + r.Time - now;
    const qint32 today = static_cast<qint32>(std::floor(now));
    const int w = weekdayOf(today);
    // Eight days: when today is the only day ticked and its time has gone, the answer is next week.
    for (int k = 0; k <= 7; ++k) {
        const int d = (w - 1 + k) % 7 + 1;
        if (!r.DnNedel[d - 1])
            continue;
        const double v = (today + k) + r.Time - now;
        if (v > 0)
            return v;
    }
    return kNever;
}

void PereschetOstal(AppState& state, double now) {
    for (auto& r : state.ListSob)
        r->Ostal = OstalVremya(*r, now);
}

void PereschetOstal(AppState& state, const Clock& clock) {
    PereschetOstal(state, NowDays(clock));
}

QString NuliVremeniSob(QString text) {
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    return text;
}

std::optional<double> ParseTime(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int n = m.captured(2).toInt();
    if (h > 23 || n > 59)
        return std::nullopt;
    return (h * 60 + n) / 1440.0;
}

QString TimeText(double time) {
    const qint64 minutes = std::llround(time * 1440.0) % 1440;
    return twoDigits(minutes / 60) + QLatin1Char(':') + twoDigits(minutes % 60);
}

QString ShortDateFormat(const QLocale& locale) {
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    QChar sep;
    for (const QChar c : f) {
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            if (!order.contains(c))
                order += c;
        } else if (sep.isNull() && !order.isEmpty()) {
            sep = c;
        }
    }
    const bool numeric = !f.contains(QStringLiteral("MMM")) && order.size() == 3 &&
                         (sep == QLatin1Char('.') || sep == QLatin1Char('/') || sep == QLatin1Char('-'));
    if (!numeric)
        return QStringLiteral("yyyy-MM-dd");
    QStringList parts;
    for (const QChar c : order)
        parts << (c == QLatin1Char('d')   ? QStringLiteral("dd")
                  : c == QLatin1Char('M') ? QStringLiteral("MM")
                                          : QStringLiteral("yyyy"));
    return parts.join(sep);
}

QString ShortDate(const QDate& date, const QLocale& locale) {
    return locale.toString(date, ShortDateFormat(locale));
}

QString ShortDate(qint32 dayNumber, const QLocale& locale) {
    return ShortDate(DayNumberToDate(dayNumber), locale);
}

qint32 ParseDate(const QString& text, const QLocale& locale) {
    // The field may hold blanks where a digit was left out ("5.03.2026" typed as " 5.03.2026").
    QString t = text;
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return 0;
    QString f = ShortDateFormat(locale);
    f.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    const QDate d = QDate::fromString(t, f);
    return d.isValid() ? DateToDayNumber(d) : 0;
}

QString TekstVremSob(const AListSob& r, const QStringList& lines, const QLocale& locale) {
    QString s = TimeText(r.Time);
    if (IsDateBound(r))
        return s + QStringLiteral("  ") + ShortDate(r.Date, locale);
    for (int i = 1; i <= 7; ++i)
        if (r.DnNedel[i - 1])
            s += QStringLiteral(", ") + Stroka(lines, LanguageLine::WeekdayShortBase + i);
    return s;
}

QString TekstOstal(const AListSob& r, const QStringList& lines) {
    if (!IsDateBound(r) && MaskaNedeli(r) == 0)
        return {}; // a weekday reminder without weekdays never comes
    const double a = std::fabs(r.Ostal);
    QString s;
    if (a > 1) {
        const qint64 n = static_cast<qint64>(a);
        const QString word = Stroka(lines, n == 1   ? LanguageLine::Day
                                           : n <= 4 ? LanguageLine::DaysFew
                                                    : LanguageLine::DaysMany);
        const qint64 secs = wholeSeconds(a - n);
        s = QString::number(n) + QLatin1Char(' ') + word + QLatin1Char(' ') + twoDigits(secs / 3600 % 24) +
            QLatin1Char(':') + twoDigits(secs / 60 % 60);
    } else if (a > kLastHour) {
        const qint64 secs = wholeSeconds(a);
        s = twoDigits(secs / 3600 % 24) + QLatin1Char(':') + twoDigits(secs / 60 % 60);
    } else {
        // Up to one hour: exactly an hour reads "60:00" rather than wrapping to "00:00".
        const qint64 secs = wholeSeconds(a);
        s = twoDigits(secs / 60) + QLatin1Char(':') + twoDigits(secs % 60);
    }
    if (r.Ostal < 0)
        s.prepend(QStringLiteral("- "));
    return s;
}

RowColour RowColourOf(const AListSob& r) {
    if (r.Ostal < 0)
        return RowColour::Passed;
    if (r.Ostal <= kLastHour)
        return RowColour::LastHour;
    return RowColour::Normal;
}
