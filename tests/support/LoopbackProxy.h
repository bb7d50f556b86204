// A TCP relay on loopback between a client and a server, for what a real link does to a check: it
// can hold every piece the client sends for a while (a round trip's delay), cut the connection
// after a given number of bytes from the server (a link that breaks mid-letter), let the links it
// carries die without a word (a NAT that forgot them, a laptop that slept: both sockets stay open,
// nothing passes either way any more, and links made afterwards work), or close them.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

class LoopbackProxy {
public:
    // delayMs: each piece from the client reaches the server that much later (one delay per round
    // trip); cutAfter: both sides are closed once the client has received that many bytes (-1 never).
    LoopbackProxy(quint16 targetPort, int delayMs = 0, qint64 cutAfter = -1);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    quint16 port() const { return m_port; }
    qint64 bytesToClient() const { return m_toClient.load(); }
    // Times the server answered after the client had spoken: the round trips of all connections.
    int roundTrips() const { return m_roundTrips.load(); }
    int connections() const { return m_connections.load(); }
    // The links open now carry nothing more, either way, and stay open.
    void killLinksSilently() { m_deadBelow = m_connections.load(); }
    // The links open now are closed on both sides.
    void closeLinks() { m_closedBelow = m_connections.load(); }

private:
    void acceptLoop();
    void relay(int client, int link);

    quint16 m_target;
    int m_delayMs;
    qint64 m_cutAfter;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<qint64> m_toClient{0};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_roundTrips{0};
    std::atomic<int> m_deadBelow{0};   // links numbered below this are dead
    std::atomic<int> m_closedBelow{0}; // and these are closed
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};
