// The network date and its worker; see the header.
#include "NetworkDate.h"

#include "SntpClient.h"

#include <condition_variable>
#include <mutex>
#include <thread>

TimeServers TimeServers::builtIn() {
    TimeServers s;
    s.first = QStringLiteral(LORVU_NTP_FIRST);
    s.fallback = QStringLiteral(LORVU_NTP_FALLBACK);
    return s;
}

qint32 PoluchDataSeti(const TimeServers& servers, const AskDay& ask) {
    auto guarded = [&ask](const QString& host, quint16 port, int timeoutMs) -> qint32 {
        if (host.isEmpty())
            return 0;
        try {
            return ask(host, port, timeoutMs);
        } catch (...) {
            // Expected: a server that cannot be reached or answers nonsense gives no date, and the
            // next server is asked; without any, the start-up check goes on without the date.
            return 0;
        }
    };
    qint32 day = guarded(servers.first, servers.port, servers.firstTimeoutMs);
    if (day < 9999)
        day = guarded(servers.fallback, servers.port, servers.fallbackTimeoutMs);
    return day;
}

qint32 PoluchDataSeti(const TimeServers& servers) {
    return PoluchDataSeti(servers, &Sntp::askDay);
}

struct NetworkDateQuery::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    qint32 day = 0;
};

void NetworkDateQuery::start(std::function<qint32()> query) {
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    std::thread([shared, query = std::move(query)] {
        qint32 day = 0;
        try {
            day = query();
        } catch (...) {
            // Expected: no answer from the time servers is no date (0), which the start-up check
            // handles as such; the worker must not throw on its detached thread.
            day = 0;
        }
        const std::lock_guard lock(shared->mutex);
        shared->day = day;
        shared->finished = true;
        shared->done.notify_all();
    }).detach();
}

qint32 NetworkDateQuery::wait() {
    if (!m_shared)
        return 0;
    std::unique_lock lock(m_shared->mutex);
    m_shared->done.wait(lock, [this] { return m_shared->finished; });
    return m_shared->day;
}
