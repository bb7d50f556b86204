// Notices that the computer slept or that the program was frozen, so that links which died
// meanwhile are opened again and mail that came meanwhile is fetched at once, not at the next pass.
// Every sign is an event; nothing here polls:
// - SIGCONT: the program was stopped (job control, a session freezer) and goes on.
// - The kernel's notice that the wall clock moved against the steady one (a timerfd armed with
//   TFD_TIMER_CANCEL_ON_SET), which it also gives after a resume; it is a wake-up when the boot
//   clock gained more than kLateMs on the steady clock since the last look (a plain clock change
//   moves neither).
// - logind's PrepareForSleep(false) on the system bus, where there is one.
// - The network becoming reachable again (QNetworkInformation, where a backend is available).
// - A timer that fires more than kLateMs later than planned on either clock. The detector keeps one
//   single-shot guard timer of kGuardMs for the freezes that send no SIGCONT and resumes that bring
//   no notice (a debugger, a paused virtual machine); it is the only periodic wake-up here, twelve
//   an hour. Other long timers can be judged the same way through timerFired().
// Signs that come together (a resume brings several) make one wake-up.
#pragma once

#include "WakeClocks.h"

#include <QObject>
#include <QTimer>

class QDBusConnection;
class QSocketNotifier;

class WakeUpDetector : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLateMs = 30000;
    static constexpr int kGuardMs = 5 * 60 * 1000;
    // Signs within this time (on the boot clock) of a wake-up belong to it.
    static constexpr qint64 kOneWakeUpMs = 5000;

    explicit WakeUpDetector(const WakeClocks& clocks, int guardMs = kGuardMs, QObject* parent = nullptr);
    ~WakeUpDetector() override;

    // Starts the guard timer and listens to SIGCONT, the clock notice, logind on the system bus and
    // the network's reachability, each where this system offers it. One started detector a process.
    void start();
    // Listens to logind's PrepareForSleep on this bus; false when the bus is not there.
    bool listenToLogind(const QDBusConnection& bus);

    // The rules, on readings taken when a timer was armed and when it fired (or at two looks).
    static bool firedLate(WakeClockReading armed, WakeClockReading fired, qint64 plannedMs);
    static bool slept(WakeClockReading before, WakeClockReading after);

    // A timer armed at `armed` for plannedMs has fired now.
    void timerFired(WakeClockReading armed, qint64 plannedMs);
    // The kernel said the wall clock moved against the steady one.
    void clockMoved();
    // A sign that needs no judging (SIGCONT, logind, the network): a wake-up, unless one was just told.
    void report(const QString& why);

Q_SIGNALS:
    void wokeUp(const QString& why);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    void armGuard();
    void armClockNotice();
    void listenToSigcont();
    void listenToNetwork();

    const WakeClocks& m_clocks;
    QTimer m_guard;
    WakeClockReading m_guardArmed;
    WakeClockReading m_lastLook; // when the clock notice was armed
    qint64 m_lastWakeUpBootMs = -1;
    int m_clockFd = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
    QSocketNotifier* m_contNotifier = nullptr;
    bool m_online = true;
};
