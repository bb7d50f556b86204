// The stop request of a check: a flag for the checks between waits and an eventfd for the waits.
#include "ImapAbort.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

ImapAbort::ImapAbort() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ImapAbort::~ImapAbort() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void ImapAbort::abort() {
    m_aborted = true;
    const uint64_t one = 1;
    if (m_fd >= 0)
        (void)!::write(m_fd, &one, sizeof one);
}

bool ImapAbort::sleep(int ms) const {
    if (aborted())
        return false;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 0 && !aborted();
}
