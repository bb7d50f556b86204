/*
 * One thread accepts connections and gives each a relay thread of its own. Client bytes wait in a
 * queue until their due time, while server bytes are passed on at once. Links are numbered in
 * order of acceptance, and each relay compares its number with the shared limits to learn whether
 * it is dead or to be closed. A pipe watched by every thread ends them all.
 */
#include "LoopbackProxy.h"

#include "LoopbackSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error; otherwise SIGPIPE could end the whole test program.
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

LoopbackProxy::LoopbackProxy(quint16 targetPort, int delayMs, qint64 cutAfter)
    : m_target(targetPort), m_delayMs(delayMs), m_cutAfter(cutAfter) {
    (void)!::pipe(m_stop);
    // The pipe and the listening socket have to exist before the thread starts, because acceptLoop
    // polls both from its first pass.
    m_listen = listenOnLoopback(16, m_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackProxy::~LoopbackProxy() {
    (void)!::write(m_stop[1], "x", 1);
    // The one byte in the pipe is never read, so it stays visible to every thread. The acceptor is
    // joined first because it alone adds to m_relays; after that the list can be walked without a
    // lock.
    m_acceptor.join();
    for (auto& t : m_relays)
        t.join();
    ::close(m_listen);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void LoopbackProxy::acceptLoop() {
    for (;;) {
        pollfd p[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0)
            continue;
        if (p[1].revents)
            return;
        const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
            // The first link is number 0. With two links made, killLinksSilently sets the limit to
            // 2, which covers 0 and 1 and spares the next one, number 2.
            const int link = m_connections++;
            m_relays.emplace_back([this, c, link] { relay(c, link); });
        }
    }
}

void LoopbackProxy::relay(int client, int link) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Keeps TCP from holding back small pieces, so that the delay is the one asked for.
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!connectToLoopback(server, m_target)) {
        ::close(server);
        ::close(client);
        return;
    }
    struct Piece {
        Clock::time_point due;
        std::string bytes;
    };
    std::deque<Piece> toServer;
    bool clientOpen = true;
    bool serverOpen = true;   // a server that closes a dead link is not heard either
    bool clientSpoke = false; // since the server last sent anything
    char buf[65536];
    // Kills and closes are looked for this often while nothing happens.
    constexpr int kLookMs = 100;
    for (;;) {
        if (link < m_closedBelow)
            break;
        const bool dead = link < m_deadBelow;
        if (dead)
            toServer.clear();
        int timeout = kLookMs;
        if (!toServer.empty()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(toServer.front().due - Clock::now());
            // A piece due in 30 ms gives a wait of 30, one due in 250 ms a wait of 100, and an
            // overdue one 0.
            timeout = int(std::clamp<long long>(left.count(), 0, kLookMs));
        } else if (!clientOpen) {
            // A client that has closed ends the link only when its queue is empty, so its last
            // pieces still reach the server.
            break;
        }
        // A socket at its end stays readable, so POLLIN is dropped for it; otherwise poll would
        // return at once on every pass.
        pollfd p[3] = {{client, short(clientOpen ? POLLIN : 0), 0},
                       {server, short(serverOpen ? POLLIN : 0), 0},
                       {m_stop[0], POLLIN, 0}};
        if (::poll(p, 3, timeout) < 0)
            continue;
        if (p[2].revents)
            break;
        // Every piece gets the same delay, so the queue is in order of due time and looking at the
        // front is enough.
        while (!toServer.empty() && toServer.front().due <= Clock::now()) {
            if (!writeAll(server, toServer.front().bytes.data(), toServer.front().bytes.size()))
                goto done;
            toServer.pop_front();
        }
        if (clientOpen && p[0].revents) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) {
                clientOpen = false;
            } else if (!dead) {
                toServer.push_back({Clock::now() + std::chrono::milliseconds(m_delayMs), std::string(buf, size_t(n))});
                clientSpoke = true;
            }
        }
        if (p[1].revents) {
            ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0 && dead) {
                serverOpen = false;
                continue;
            }
            if (n <= 0)
                break;
            if (dead)
                continue;
            // Counts once per exchange: two pieces from the client answered in three parts make
            // one round trip.
            if (clientSpoke) {
                ++m_roundTrips;
                clientSpoke = false;
            }
            // The total is shared by all links. With a cut at 1000 and 900 already passed, 300 new
            // bytes are trimmed to 100 and the link ends; a later link ends at its first server
            // bytes, with none passed on.
            if (m_cutAfter >= 0 && m_toClient + n >= m_cutAfter) {
                n = ssize_t(m_cutAfter - m_toClient);
                writeAll(client, buf, size_t(n));
                m_toClient += n;
                break;
            }
            if (!writeAll(client, buf, size_t(n)))
                break;
            m_toClient += n;
        }
    }
done:
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    ::close(server);
}
