// Reminder editor logic; see the header for the rules it keeps.
#include "ReminderEditor.h"

#include "Clock.h"
#include "UserDialogs.h"
#include "YazikStroka.h"

#include <algorithm>
#include <cmath>

namespace {

// Times are whole minutes; compare them as such so that a value read back from the data file
// matches the same time typed again.
qint64 wholeMinutes(double time) {
    return std::llround(time * 1440.0);
}

} // namespace

ReminderEditor::ReminderEditor(AppState& state, const Clock& clock, UserDialogs& dialogs, QLocale locale)
    : m_state(state), m_clock(clock), m_dialogs(dialogs), m_locale(std::move(locale)) {}

bool ReminderEditor::ProvVvodSob(ReminderFields& f, int editedIndex) {
    const QString name = f.Name.trimmed();
    if (name.isEmpty())
        return false;
    f.Time = NuliVremeniSob(f.Time);
    const auto time = ParseTime(f.Time);
    if (!time)
        return false;
    const quint8 m = MaskaNedeli(f.Days);
    const qint32 d = ParseDate(f.Date, m_locale);
    // A date below the first date-bound day would be stored as a weekday reminder with no
    // weekday, which never comes: refuse it like an empty date.
    if (m == 0 && d < kFirstDateBoundDay)
        return false;

    const QString upper = m_locale.toUpper(name);
    const QStringList& lines = m_state.YazikStroki;
    for (int i = 0; i < int(m_state.ListSob.size()); ++i) {
        if (i == editedIndex)
            continue;
        const AListSob& q = *m_state.ListSob[i];
        if (m_locale.toUpper(q.Name) != upper)
            continue;
        if (wholeMinutes(q.Time) == wholeMinutes(*time) && MaskaNedeli(q) == m && q.Date == d) {
            m_dialogs.SoobVnimanie(q.Name + QLatin1Char(' ') + Stroka(lines, LanguageLine::AlreadyInList), true);
            return false;
        }
        if (q.Date < kFirstDateBoundDay && d < kFirstDateBoundDay) {
            for (int w = 1; w <= 7; ++w) {
                if (q.DnNedel[w - 1] && f.Days[w - 1]) {
                    m_dialogs.SoobVnimanie(q.Name + QStringLiteral(" - ") +
                                               Stroka(lines, LanguageLine::WeekdayShortBase + w) +
                                               QStringLiteral(" - ") + Stroka(lines, LanguageLine::AlreadyInList),
                                           true);
                    return false;
                }
            }
        }
    }
    return true;
}

void ReminderEditor::ZapisSob(AListSob& r, ReminderFields& f) {
    r.Name = f.Name.trimmed();
    f.Time = NuliVremeniSob(f.Time);
    r.Time = ParseTime(f.Time).value_or(0.0);
    r.Date = 0;
    r.DnNedel = f.Days;
    if (MaskaNedeli(f.Days) == 0)
        r.Date = ParseDate(f.Date, m_locale);
    const double now = NowDays(m_clock);
    PereschetOstal(m_state, now);
    // A new record is not in the list yet; give it its time left too, so its row is right at once.
    r.Ostal = OstalVremya(r, now);
    m_dialogs.StandZvuk();
}

int ReminderEditor::add(ReminderFields& f) {
    if (!ProvVvodSob(f, -1))
        return -1;
    auto r = std::make_unique<AListSob>();
    ZapisSob(*r, f);
    r->BilSoob = false;
    m_state.ListSob.push_back(std::move(r));
    return int(m_state.ListSob.size()) - 1;
}

int ReminderEditor::edit(int row, ReminderFields& f) {
    if (row < 0 || row >= int(m_state.ListSob.size()) || !ProvVvodSob(f, row))
        return -1;
    ZapisSob(*m_state.ListSob[row], f);
    return row;
}

int ReminderEditor::remove(int row, const QString& fieldText) {
    if (row < 0 || row >= int(m_state.ListSob.size()))
        return -1;
    const AListSob* chosen = m_state.ListSob[row].get();
    if (!m_dialogs.ZaprosDaNet(Stroka(m_state, LanguageLine::DeleteReminder) + QStringLiteral(": ") + fieldText +
                                   QStringLiteral(" ?"),
                               true))
        return -1;
    // The scheduler keeps running while the question is open and may have removed past
    // reminders meanwhile, so find the chosen one again rather than trusting the row.
    auto& list = m_state.ListSob;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == chosen; });
    if (it == list.end())
        return -1;
    const int at = int(it - list.begin());
    list.erase(it);
    m_dialogs.StandZvuk();
    return at;
}

ReminderFields ReminderEditor::fieldsOf(int row) const {
    ReminderFields f;
    if (row < 0 || row >= int(m_state.ListSob.size()))
        return f;
    const AListSob& r = *m_state.ListSob[row];
    f.Name = r.Name;
    f.Time = NuliVremeniSob(TimeText(r.Time));
    f.Days = r.DnNedel;
    if (IsDateBound(r))
        f.Date = ShortDate(r.Date, m_locale);
    return f;
}

QString ReminderEditor::currentTimeText() const {
    return m_clock.now().time().toString(QStringLiteral("HH:mm"));
}

QString ReminderEditor::todayText() const {
    return ShortDate(m_clock.now().date(), m_locale);
}

bool ReminderEditor::sortBy(int column) {
    auto& list = m_state.ListSob;
    if (list.empty())
        return false;
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;

    // Upper-case each text once rather than at every comparison.
    std::vector<std::pair<QString, std::unique_ptr<AListSob>>> keyed;
    keyed.reserve(list.size());
    for (auto& r : list)
        keyed.emplace_back(column == 1 ? m_locale.toUpper(r->Name) : QString(), std::move(r));
    const auto less = [column](const auto& a, const auto& b) {
        switch (column) {
        case 0:
            return a.second->Time < b.second->Time;
        case 1:
            return a.first < b.first;
        default:
            return a.second->Ostal < b.second->Ostal;
        }
    };
    const bool descending = m_sortDescending;
    std::sort(keyed.begin(), keyed.end(),
              [&](const auto& a, const auto& b) { return descending ? less(b, a) : less(a, b); });
    list.clear();
    for (auto& k : keyed)
        list.push_back(std::move(k.second));
    m_dialogs.StandZvuk();
    return true;
}
