// What one second of the reminders costs as the list grows: the scheduler's tick (time left of
// every reminder and the decisions), the texts of the rows on screen, a repeat check of a new
// reminder and a sort by the text column.
#include "Clock.h"
#include "FakeClock.h"
#include "LanguageTables.h"
#include "ReminderEditor.h"
#include "ReminderScheduler.h"
#include "UserDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
struct NoDialogs : UserDialogs {
    void SoobVnimanie(const QString&, bool) override {}
    bool ZaprosDaNet(const QString&, bool) override { return true; }
    SaveAnswer askSaveChanges(const SaveQuestion&) override { return SaveAnswer::Discard; }
    void StandZvuk() override {}
};
// The answers put the scheduler in a fixed situation: the reminder page is active, the window is
// hidden in the tray and saving succeeds. Painting, sound and saving do nothing, so their cost
// stays out of the tick's figure.
struct Quiet : ReminderViews, ReminderAlerts {
    bool reminderPageActive() const override { return true; }
    void repaintReminderList() override {}
    void reminderCountChanged() override {}
    void eventLogAppended() override {}
    bool hiddenInTray() const override { return true; }
    void flashTaskbarButton() override {}
    void DobavSoob(const QString&, quint8, AListPism*) override {}
    void setTray(int, const QString&) override {}
    void IgratZvuk(bool, const QString&) override {}
    void startBlinking() override {}
    void ObnovPaneli(int) override {}
    bool ZapisDannyh() override { return true; }
};

// n only labels the printed row; f must itself work on a list of that size. The time is the mean
// over reps runs.
template <class F> void measure(const char* what, int n, int reps, F&& f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < reps; ++i)
        f();
    std::printf("%-40s %7d reminders %10.3f ms\n", what, n, double(t.nsecsElapsed()) / 1e6 / reps);
}

// Half weekday reminders, half dated ones spread over the next year, none due at the start.
void fill(AppState& s, int n) {
    s.ListSob.clear();
    const qint32 today = DateToDayNumber(QDate(2026, 12, 14));
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<AListSob>();
        // 7919 is prime and divides none of the sizes used, so the names are all different and out
        // of order for the sort. With n = 100, i = 1 gives number 19.
        r->Name = QStringLiteral("Событие номер %1").arg((i * 7919) % n);
        // A time is a fraction of a day in whole minutes: i = 1 gives 37 / 1440, which is 00:37.
        r->Time = ((i * 37) % 1440) / 1440.0;
        // Odd entries get one weekday bit, from 2 to 128, which still fits in quint8; i = 13 gives
        // 2 << 6 = 128. Even entries get a date from tomorrow to 365 days ahead.
        if (i % 2)
            DnNedelIzMaski(*r, quint8(2u << (i % 7)));
        else
            r->Date = today + 1 + i % 365;
        s.ListSob.push_back(std::move(r));
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    for (int n : {100, 1000, 10000}) {
        AppState s;
        s.YazikStroki = builtInTable(0);
        s.Nastr.UdalProshSob = false;
        fill(s, n);
        FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        Quiet q;
        NoDialogs d;
        ReminderScheduler sched(s, clock, q, q, ru);
        ReminderEditor editor(s, clock, d, ru);
        // The clock moves one second before each tick, so the 100 ticks cover 10:00:01 to 10:01:40
        // and no two see the same time.
        measure("scheduler tick", n, 100, [&] {
            clock.advanceMs(1000);
            sched.TimerSobtiyTimer();
        });
        measure("texts of 30 rows on screen", n, 100, [&] {
            for (int i = 0; i < 30 && i < n; ++i) {
                (void)TekstVremSob(*s.ListSob[i], s.YazikStroki, ru);
                (void)TekstOstal(*s.ListSob[i], s.YazikStroki);
            }
        });
        // The name is already in the list, but at another time: with n = 100 it belongs to i = 79,
        // set for 00:43, not 12:00.
        measure("repeat check of a new reminder", n, 20, [&] {
            ReminderFields f;
            f.Name = QStringLiteral("Событие номер 1");
            f.Time = QStringLiteral("12:00");
            f.Days[2] = true;
            (void)editor.ProvVvodSob(f, -1);
        });
        // Sorting comes last, so the steps above run before any sort has touched the list.
        measure("sort by the text column", n, 5, [&] { editor.sortBy(1); });
    }
    return 0;
}
