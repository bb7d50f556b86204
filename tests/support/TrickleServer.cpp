// The trickling TLS server; see TrickleServer.h.
#include "TrickleServer.h"

#include "LoopbackSocket.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

// Serves TLS clients one after another on a thread of its own. serve() waits on the listening
// socket and on a pipe, and passes each accepted connection to trickle(), which sends the text and
// then single bytes. The destructor writes one byte to the pipe, which ends both the wait for a
// client and a pause between bytes.
TrickleServer::TrickleServer(const QString& certFile, const QString& keyFile, QByteArray text, int pauseMs,
                             int giveUpMs)
    : m_cert(certFile.toLocal8Bit()), m_key(keyFile.toLocal8Bit()), m_text(std::move(text)), m_pauseMs(pauseMs),
      m_giveUpMs(giveUpMs) {
    (void)!::pipe(m_stop);
    m_listen = listenOnLoopback(4, m_port);
    // Started last, because serve() uses the pipe and the listening socket from its first poll.
    m_thread = std::thread([this] { serve(); });
}

TrickleServer::~TrickleServer() {
    (void)!::write(m_stop[1], "x", 1);
    // The descriptors may be closed only after the join, as the thread polls them until it
    // returns.
    m_thread.join();
    ::close(m_listen);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

bool TrickleServer::pause(int ms) const {
    pollfd p{m_stop[0], POLLIN, 0};
    // Zero means the time ran out with no stop byte. The byte is never read, so later polls, in
    // serve() too, still see it.
    return ::poll(&p, 1, ms) == 0;
}

// One connection at a time; a client that has gone away only ends that connection.
void TrickleServer::serve() {
    // A write to a client that has closed must not end the test process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        pollfd p[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0)
            continue;
        if (p[1].revents)
            return;
        const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
            trickle(c);
            ::close(c);
        }
    }
}

void TrickleServer::trickle(int client) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL* ssl = nullptr;
    if (ctx && SSL_CTX_use_certificate_chain_file(ctx, m_cert.constData()) == 1 &&
        SSL_CTX_use_PrivateKey_file(ctx, m_key.constData(), SSL_FILETYPE_PEM) == 1) {
        ssl = SSL_new(ctx);
        SSL_set_fd(ssl, client);
        if (SSL_accept(ssl) == 1) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_giveUpMs);
            bool on = m_text.isEmpty() || SSL_write(ssl, m_text.constData(), int(m_text.size())) == m_text.size();
            // With a pause of 100 ms and a limit of 2000 ms, about 20 filler bytes go out. A
            // failed write or a stop ends the loop sooner.
            while (on && std::chrono::steady_clock::now() < end)
                on = SSL_write(ssl, "x", 1) == 1 && pause(m_pauseMs);
            SSL_shutdown(ssl);
        }
    }
    if (ssl)
        SSL_free(ssl);
    if (ctx)
        SSL_CTX_free(ctx);
}
