// A second real account on this machine, for the tests of what another user can and cannot do
// to ours (take a lock, plant a link, reach a socket). It is made with useradd when it is missing,
// which needs root; without it the tests skip. The account stays after the test: another test
// may be using it at the same moment, and one system account with no home and no login shell
// harms nothing.
#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

class SecondUser {
public:
    // The account, made first when missing; nothing when it cannot be had (not root, no useradd).
    // `why` then says what was missing.
    static std::optional<SecondUser> get(QString* why);

    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

    // Turns the calling process into this user for good: for a forked child only. False when the
    // switch failed, and then the child must not go on as root.
    bool become() const;

private:
    SecondUser(uid_t uid, gid_t gid) : m_uid(uid), m_gid(gid) {}

    uid_t m_uid;
    gid_t m_gid;
};
