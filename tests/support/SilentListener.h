// A loopback port that listens (the kernel completes connections) and never accepts or answers:
// the server that hangs, for the time-out tests.
#pragma once

#include "LoopbackSocket.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct SilentListener {
    quint16 port = 0;
    int fd = listenOnLoopback(4, port);
    SilentListener() = default;
    ~SilentListener() { close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};
