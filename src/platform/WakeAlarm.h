// A single wake-up for the reminder tick, on the clock the user lives by. A QTimer counts the
// monotonic clock, which stands still while the computer is suspended: an hour's timer armed before
// a night asleep would fire an hour after waking, past the reminders of the morning. This alarm
// counts the time asleep too (CLOCK_BOOTTIME), and tells when the wall clock is set (a user's
// change, an NTP step: the realtime clock's own notice, TFD_TIMER_CANCEL_ON_SET) or the local time
// zone file is replaced, so the caller can look at its plan again at once. Both are file
// descriptors read by socket notifiers: nothing runs between events.
#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;

class WakeAlarm : public QObject {
    Q_OBJECT
public:
    explicit WakeAlarm(QObject* parent = nullptr);
    ~WakeAlarm() override;

    // Fires `due` once, `ms` from now (at least a millisecond); a new arm replaces the old one.
    void arm(qint64 ms);
    void disarm();
    bool isArmed() const { return m_armed; }
    // Milliseconds until it fires, or -1 when it is not armed.
    qint64 remainingMs() const;

Q_SIGNALS:
    void due();
    // The wall clock was set or the local zone changed: local times now stand at other instants.
    void clockChanged();

private:
    void armClockWatch();
    void onAlarm();
    void onClockSet();

    int m_alarmFd = -1;
    int m_clockFd = -1;
    QSocketNotifier* m_alarm = nullptr;
    QSocketNotifier* m_clock = nullptr;
    QFileSystemWatcher* m_zone = nullptr;
    QString m_zoneSeen;
    bool m_armed = false;
};
