// When TimerSobtiy runs; see ReminderTicks.h.
#include "ReminderTicks.h"

#include "Clock.h"
#include "ReminderWake.h"
#include "WakeAlarm.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

ReminderTicks::ReminderTicks(QTimer& timerSobtiy, WakeAlarm& alarm, const AppState& state, const Clock& clock,
                             std::function<bool()> listShown, std::function<void()> tick, QObject* parent)
    : QObject(parent), m_second(timerSobtiy), m_alarm(alarm), m_state(state), m_clock(clock),
      m_listShown(std::move(listShown)), m_tick(std::move(tick)) {
    connect(&m_second, &QTimer::timeout, this, &ReminderTicks::onSecond);
    connect(&m_alarm, &WakeAlarm::due, this, &ReminderTicks::onWake);
    // Local times now stand at other instants: look at once, as the next second's tick would have.
    connect(&m_alarm, &WakeAlarm::clockChanged, this, [this] {
        if (isOn())
            onWake();
    });
}

void ReminderTicks::watch(QWidget* w) {
    w->installEventFilter(this);
}

bool ReminderTicks::isOn() const {
    return m_second.isActive() || m_alarm.isArmed();
}

void ReminderTicks::settingsChanged() {
    if (isOn())
        plan(false);
}

void ReminderTicks::onSecond() {
    m_tick();
    if (m_second.isActive())
        plan(false);
}

void ReminderTicks::onWake() {
    m_tick();
    plan(false);
}

void ReminderTicks::plan(bool tickWhenWaking) {
    const ReminderWake w = PlanReminderWake(m_state, m_clock.now(), m_listShown());
    if (!w.everySecond) {
        m_second.stop();
        m_alarm.arm(w.sleepMs);
        return;
    }
    m_alarm.disarm();
    if (m_second.isActive())
        return; // keep the rhythm of the running ticks
    m_second.start();
    // The time-left column stood still while the page was away: bring it up to date before the
    // page is painted, not a second later. Queued, so a tick that opens a box does not do it
    // inside a show event.
    if (tickWhenWaking)
        QMetaObject::invokeMethod(
            this, [this] { m_tick(); }, Qt::QueuedConnection);
}

bool ReminderTicks::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        if (isOn())
            plan(true);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
