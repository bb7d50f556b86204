// The scheduler's test rig: a host that records everything a tick asks of the outside, in order,
// and a fixture that adds reminders and ticks the scheduler at exact instants of a fake clock.
#pragma once

#include "Clock.h"
#include "FakeClock.h"
#include "LanguageTables.h"
#include "ReminderScheduler.h"
#include "ReminderTimes.h"
#include "UserDialogs.h"

#include <QtTest>

#include <functional>

namespace {

// Lets a test play the scheduler forward second by second and then read what it did. Fixture sets
// the fake clock and calls TimerSobtiyTimer; the scheduler works on the shared state and calls
// back into FakeHost, which stands for both the views and the alerts. All calls land in one list,
// so their order across the two interfaces can be checked, and each alert also carries the clock's
// time.
const QLocale kRu(QLocale::Russian, QLocale::Russia);
const QDate kMonday(2026, 12, 14);

// Records everything the scheduler asks of the outside, in order.
class FakeHost : public ReminderViews, public ReminderAlerts {
public:
    explicit FakeHost(const Clock& clock) : m_clock(clock) {}

    struct Alert {
        QDateTime at;
        QString html;
    };
    QList<Alert> alerts;
    QStringList calls;
    bool pageActive = false;
    bool inTray = false;
    bool saveOk = true;
    int saves = 0;
    std::function<void()> whileSaving;

    bool reminderPageActive() const override { return pageActive; }
    void repaintReminderList() override { calls << QStringLiteral("repaint"); }
    void reminderCountChanged() override { calls << QStringLiteral("count"); }
    bool hiddenInTray() const override { return inTray; }
    void flashTaskbarButton() override { calls << QStringLiteral("flash"); }
    void DobavSoob(const QString& html, quint8 vid, AListPism* pism) override {
        // A failed QCOMPARE returns from this method at once, so an alert of another kind is
        // reported as a failure and never gets into alerts.
        QCOMPARE(vid, quint8(2));
        QCOMPARE(pism, nullptr);
        alerts.append({m_clock.now(), html});
        calls << QStringLiteral("soob");
    }
    void eventLogAppended() override { calls << QStringLiteral("log"); }
    void setTray(int picture, const QString& hint) override {
        calls << QStringLiteral("tray %1 %2").arg(picture).arg(hint);
    }
    void IgratZvuk(bool standard, const QString& file) override {
        calls << QStringLiteral("zvuk %1 %2").arg(standard).arg(file);
    }
    void startBlinking() override { calls << QStringLiteral("blink"); }
    void ObnovPaneli(int extra) override { calls << QStringLiteral("paneli %1").arg(extra); }
    bool ZapisDannyh() override {
        ++saves;
        calls << QStringLiteral("save");
        // Runs in the middle of the save, so a test can change the state or the host while the
        // scheduler waits. saveOk is read afterwards, so the hook can also decide the result.
        if (whileSaving)
            whileSaving();
        return saveOk;
    }

private:
    const Clock& m_clock;
};

struct Fixture {
    // Members are built in this order: host needs clock, and scheduler needs the three before it.
    AppState state;
    FakeClock clock{QDateTime(kMonday, QTime(10, 0))};
    FakeHost host{clock};
    ReminderScheduler scheduler{state, clock, host, host, kRu};

    Fixture() { state.YazikStroki = builtInTable(0); }

    AListSob& addDated(const QString& name, QDate d, QTime t) {
        auto r = std::make_unique<AListSob>();
        r->Name = name;
        r->Date = DateToDayNumber(d);
        // Time is a fraction of the day: 10:00 is 36000000 ms / 86400000 = 0.41666...
        r->Time = t.msecsSinceStartOfDay() / 86400000.0;
        state.ListSob.push_back(std::move(r));
        // The list holds pointers, so the reference survives later additions, but not the removal
        // of this reminder.
        return *state.ListSob.back();
    }
    AListSob& addWeekly(const QString& name, quint8 mask, QTime t) {
        auto r = std::make_unique<AListSob>();
        r->Name = name;
        DnNedelIzMaski(*r, mask);
        r->Time = t.msecsSinceStartOfDay() / 86400000.0;
        state.ListSob.push_back(std::move(r));
        return *state.ListSob.back();
    }
    // Weekday-bound when a mask is given, otherwise bound to the day.
    AListSob& addReminder(const QString& name, quint8 mask, QDate day, QTime t) {
        return mask ? addWeekly(name, mask, t) : addDated(name, day, t);
    }
    void tickAt(const QDateTime& t) {
        clock.set(t);
        scheduler.TimerSobtiyTimer();
    }
    // One tick a second from `from` to `to`, both included.
    void run(const QDateTime& from, const QDateTime& to) {
        // addSecs steps through real seconds, so a run across a clock change neither skips nor
        // repeats an instant. Nothing ticks when from is after to.
        for (QDateTime t = from; t <= to; t = t.addSecs(1))
            tickAt(t);
    }
    QStringList log() const {
        QStringList l;
        for (const auto& e : state.ListSobty)
            l << e->Name;
        return l;
    }
    QStringList names() const {
        QStringList l;
        for (const auto& r : state.ListSob)
            l << r->Name;
        return l;
    }
};

inline QString centred(const QString& x) {
    return QStringLiteral("<div width=\"100%\"><p align=\"center\"><b>") + x + QStringLiteral("</b></p></div>");
}

} // namespace
