// The reminder tick's wake-up; see WakeAlarm.h.
#include "WakeAlarm.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

const QString kZoneFile = QStringLiteral("/etc/localtime");

itimerspec onceAfter(qint64 ms) {
    itimerspec s{};
    ms = std::max<qint64>(ms, 1);
    s.it_value.tv_sec = time_t(ms / 1000);
    s.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    return s;
}

// What the zone file stands for: the zone it links to and the data file's own change time.
QString zoneIdentity() {
    const QFileInfo link(kZoneFile);
    const QFileInfo data(link.canonicalFilePath());
    return link.symLinkTarget() + QLatin1Char('|') + QString::number(data.lastModified().toMSecsSinceEpoch()) +
           QLatin1Char('|') + QString::number(data.size());
}

} // namespace

WakeAlarm::WakeAlarm(QObject* parent) : QObject(parent) {
    m_alarmFd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_alarmFd < 0) // kernels before 3.15: no time asleep, but still a wake-up
        m_alarmFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_alarmFd >= 0) {
        m_alarm = new QSocketNotifier(m_alarmFd, QSocketNotifier::Read, this);
        connect(m_alarm, &QSocketNotifier::activated, this, &WakeAlarm::onAlarm);
    }
    m_clockFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockFd >= 0) {
        m_clock = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
        connect(m_clock, &QSocketNotifier::activated, this, &WakeAlarm::onClockSet);
        armClockWatch();
    }
    // The zone file is a link that is replaced, not written, when the user picks another zone; a
    // watch on the file would follow the link to the old zone's data. Watch its folder, and tell
    // only a change of the file itself.
    m_zoneSeen = zoneIdentity();
    m_zone = new QFileSystemWatcher(this);
    m_zone->addPath(QFileInfo(kZoneFile).absolutePath());
    connect(m_zone, &QFileSystemWatcher::directoryChanged, this, [this] {
        const QString now = zoneIdentity();
        if (now == m_zoneSeen)
            return;
        m_zoneSeen = now;
        Q_EMIT clockChanged();
    });
}

WakeAlarm::~WakeAlarm() {
    delete m_alarm;
    delete m_clock;
    if (m_alarmFd >= 0)
        ::close(m_alarmFd);
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

// A realtime timer at the far end of time, cancelled by the kernel the moment the clock is set.
void WakeAlarm::armClockWatch() {
    itimerspec s{};
    s.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &s, nullptr);
}

void WakeAlarm::arm(qint64 ms) {
    m_armed = true;
    if (m_alarmFd < 0)
        return;
    const itimerspec s = onceAfter(ms);
    timerfd_settime(m_alarmFd, 0, &s, nullptr);
}

void WakeAlarm::disarm() {
    m_armed = false;
    if (m_alarmFd < 0)
        return;
    const itimerspec off{};
    timerfd_settime(m_alarmFd, 0, &off, nullptr);
}

qint64 WakeAlarm::remainingMs() const {
    if (!m_armed || m_alarmFd < 0)
        return -1;
    itimerspec s{};
    if (timerfd_gettime(m_alarmFd, &s) != 0)
        return -1;
    return qint64(s.it_value.tv_sec) * 1000 + s.it_value.tv_nsec / 1000000;
}

void WakeAlarm::onAlarm() {
    std::uint64_t expirations = 0;
    if (::read(m_alarmFd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
        return; // disarmed after it became readable
    if (!m_armed)
        return;
    m_armed = false;
    Q_EMIT due();
}

void WakeAlarm::onClockSet() {
    std::uint64_t expirations = 0;
    // ECANCELED is the notice; the timer must be armed again for the next one.
    const ssize_t n = ::read(m_clockFd, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN)
        return;
    armClockWatch();
    Q_EMIT clockChanged();
}
