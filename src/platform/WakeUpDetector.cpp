// The signs of a wake-up; see WakeUpDetector.h. The SIGCONT handler only writes a byte into a pipe,
// as QuitSignals does, and a socket notifier reads it on the main thread.
#include "WakeUpDetector.h"

#include <QDBusConnection>
#include <QNetworkInformation>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

int g_contPipe[2] = {-1, -1};

extern "C" void onSigcont(int) {
    const int saved = errno;
    const char c = 'c';
    // A full pipe already holds a wake-up; this one adds nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_contPipe[1], &c, 1);
    errno = saved;
}

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

WakeUpDetector::WakeUpDetector(const WakeClocks& clocks, int guardMs, QObject* parent)
    : QObject(parent), m_clocks(clocks) {
    m_guard.setSingleShot(true);
    m_guard.setInterval(guardMs);
    // Coarse is enough (lateness is counted in tens of seconds) and lets the wake-up fall in with
    // others.
    m_guard.setTimerType(Qt::CoarseTimer);
    connect(&m_guard, &QTimer::timeout, this, [this] {
        timerFired(m_guardArmed, m_guard.interval());
        armGuard();
    });
}

WakeUpDetector::~WakeUpDetector() {
    if (m_contNotifier) {
        struct sigaction current {};
        if (::sigaction(SIGCONT, nullptr, &current) == 0 && current.sa_handler == onSigcont)
            ::signal(SIGCONT, SIG_DFL);
        delete m_contNotifier;
        ::close(g_contPipe[0]);
        ::close(g_contPipe[1]);
        g_contPipe[0] = g_contPipe[1] = -1;
    }
    delete m_clockNotifier;
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

bool WakeUpDetector::firedLate(WakeClockReading armed, WakeClockReading fired, qint64 plannedMs) {
    const qint64 took = std::max(fired.steadyMs - armed.steadyMs, fired.bootMs - armed.bootMs);
    return took - plannedMs > kLateMs;
}

bool WakeUpDetector::slept(WakeClockReading before, WakeClockReading after) {
    return (after.bootMs - after.steadyMs) - (before.bootMs - before.steadyMs) > kLateMs;
}

void WakeUpDetector::start() {
    armGuard();
    listenToSigcont();
    armClockNotice();
    listenToLogind(QDBusConnection::systemBus());
    listenToNetwork();
}

void WakeUpDetector::armGuard() {
    m_guardArmed = m_clocks.read();
    m_guard.start();
}

void WakeUpDetector::timerFired(WakeClockReading armed, qint64 plannedMs) {
    const WakeClockReading now = m_clocks.read();
    if (!firedLate(armed, now, plannedMs))
        return;
    report(slept(armed, now) ? QStringLiteral("the computer slept") : QStringLiteral("the program was frozen"));
}

void WakeUpDetector::clockMoved() {
    const WakeClockReading now = m_clocks.read();
    const bool wasAsleep = slept(m_lastLook, now);
    m_lastLook = now;
    if (wasAsleep)
        report(QStringLiteral("the computer slept"));
}

void WakeUpDetector::report(const QString& why) {
    const qint64 now = m_clocks.read().bootMs;
    if (m_lastWakeUpBootMs >= 0 && now - m_lastWakeUpBootMs < kOneWakeUpMs)
        return;
    m_lastWakeUpBootMs = now;
    // The guard counts from the wake-up, or it would call the same sleep a wake-up again.
    if (m_guard.isActive())
        armGuard();
    Q_EMIT wokeUp(why);
}

void WakeUpDetector::listenToSigcont() {
    if (m_contNotifier || g_contPipe[0] >= 0 || ::pipe2(g_contPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_contNotifier = new QSocketNotifier(g_contPipe[0], QSocketNotifier::Read, this);
    connect(m_contNotifier, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        while (::read(g_contPipe[0], &c, 1) == 1) {
        }
        report(QStringLiteral("the program was stopped"));
    });
    struct sigaction sa {};
    sa.sa_handler = onSigcont;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGCONT, &sa, nullptr);
}

// A timer on the wall clock that never expires; the kernel cancels it when that clock moves against
// the steady one: when it is set, and when the computer resumes.
void WakeUpDetector::armClockNotice() {
    if (m_clockFd < 0) {
        m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_clockFd < 0)
            return;
        m_clockNotifier = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
        connect(m_clockNotifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            const bool cancelled = ::read(m_clockFd, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
            armClockNotice();
            if (cancelled)
                clockMoved();
        });
    }
    itimerspec far{};
    far.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    if (::timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) {
        m_clockNotifier->setEnabled(false);
        return;
    }
    m_lastLook = m_clocks.read();
}

bool WakeUpDetector::listenToLogind(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    QDBusConnection b(bus);
    return b.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(onPrepareForSleep(bool)));
}

void WakeUpDetector::onPrepareForSleep(bool sleeping) {
    if (!sleeping)
        report(QStringLiteral("the computer resumed"));
}

void WakeUpDetector::listenToNetwork() {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    // Unknown counts as reachable: only a network seen gone and then back is a sign.
    const auto reachable = [](QNetworkInformation::Reachability r) {
        return r != QNetworkInformation::Reachability::Disconnected && r != QNetworkInformation::Reachability::Local;
    };
    m_online = reachable(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this, reachable](QNetworkInformation::Reachability r) {
                const bool online = reachable(r);
                const bool cameBack = online && !m_online;
                m_online = online;
                if (cameBack)
                    report(QStringLiteral("the network came back"));
            });
}
