// Today's date by a network time server (DataSeti): the first server with a receive time-out of
// 2000 ms, and when it gives no date the fallback server with 1000 ms. The query runs on a worker
// thread from the start of the program, and only the start-up check that needs the date waits for
// it, so a normal start never waits on the network.
#pragma once

#include <QString>

#include <functional>
#include <memory>

struct TimeServers {
    QString first;
    QString fallback;
    quint16 port = 123;
    int firstTimeoutMs = 2000;
    int fallbackTimeoutMs = 1000;

    // The two public servers set at build time (LORVU_NTP_FIRST, LORVU_NTP_FALLBACK).
    static TimeServers builtIn();
};

// Asks one server: the local day number of its time, 0 when it gave none.
using AskDay = std::function<qint32(const QString& host, quint16 port, int timeoutMs)>;

// The network date: the day number of the first server, or of the fallback server when the first
// gave a value below 9999 (no answer); 0 when neither answered.
qint32 PoluchDataSeti(const TimeServers& servers, const AskDay& ask);
qint32 PoluchDataSeti(const TimeServers& servers);

// One query on a thread of its own. The thread is detached: a program that ends before the
// servers answer does not wait for them.
class NetworkDateQuery {
public:
    void start(std::function<qint32()> query);
    bool started() const { return m_shared != nullptr; }
    // The query's result, waiting for it when it is still running; 0 when never started.
    qint32 wait();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
