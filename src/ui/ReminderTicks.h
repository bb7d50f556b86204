// When TimerSobtiy runs. The design ticks the reminder scheduler once a second for the whole run;
// here it ticks each second only while that shows or decides something: while the reminders page
// is on the screen (its time-left column follows the clock) and from a minute before an instant at
// which a tick could decide otherwise (ReminderWake). In between the timer is off and one wake-up
// is armed for a minute before the next such instant, at most an hour ahead; a change of the wall
// clock or of the time zone plans again at once. The alerts come at the ticks they came at before.
//
// "On" is TimerSobtiy running or the wake-up armed: the window switches the timer on at its first
// paint and the plan takes over from the first tick. Whoever stops the timer by hand (a test that
// ticks itself) leaves it off.
#pragma once

#include <QObject>

#include <functional>

struct AppState;
class Clock;
class QTimer;
class QWidget;
class WakeAlarm;

class ReminderTicks : public QObject {
    Q_OBJECT
public:
    // `tick` runs one tick of the scheduler; `listShown` says whether its lists are on the screen.
    ReminderTicks(QTimer& timerSobtiy, WakeAlarm& alarm, const AppState& state, const Clock& clock,
                  std::function<bool()> listShown, std::function<void()> tick, QObject* parent = nullptr);

    // Plans again whenever `w` is shown, hidden, minimised or restored.
    void watch(QWidget* w);
    bool isOn() const;
    // The reminder settings were applied: plan again from them.
    void settingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSecond();
    void onWake();
    void plan(bool tickWhenWaking);

    QTimer& m_second;
    WakeAlarm& m_alarm;
    const AppState& m_state;
    const Clock& m_clock;
    std::function<bool()> m_listShown;
    std::function<void()> m_tick;
};
