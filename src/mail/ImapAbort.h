// A stop request for one check that another thread can raise at any time. It wakes every wait of
// the check's connection (through an eventfd that becomes readable) and its start delay, so that
// stopping a check never has to wait for a silent server.
#pragma once

#include <atomic>

class ImapAbort {
public:
    ImapAbort();
    ~ImapAbort();
    ImapAbort(const ImapAbort&) = delete;
    ImapAbort& operator=(const ImapAbort&) = delete;

    void abort();
    bool aborted() const { return m_aborted.load(); }
    int fd() const { return m_fd; } // readable once aborted
    // Sleeps up to ms; false when the abort came first.
    bool sleep(int ms) const;

private:
    std::atomic<bool> m_aborted{false};
    int m_fd = -1;
};
