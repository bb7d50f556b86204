// The FETCH responses of one command, item by item, each handed to the letter it belongs to. A
// server may split one letter's items over several responses (RFC 3501 section 7.4.2) and, in
// responses it sends on its own, leave out the UID; those are matched by their message number with
// the response that names the UID, before or after them. An EXPUNGE renumbers the messages, so
// what is still unmatched then is dropped.
#pragma once

#include "ImapReader.h"

#include <functional>
#include <map>
#include <vector>

// The data items of a FETCH response: "* n FETCH (UID 7 BODY[...] {..} ...)".
struct FetchItems {
    quint32 uid = 0;
    std::map<QByteArray, const ImapToken*> items; // item names in capitals
};

// The items of a FETCH response that names its UID; false for any other response.
bool fetchItems(const ImapResponse& r, FetchItems& f);

class FetchMerger {
public:
    // Called for every response, or part kept back, with the UID it belongs to.
    using Take = std::function<void(quint32 uid, const FetchItems&)>;
    explicit FetchMerger(Take take) : m_take(std::move(take)) {}

    void add(const ImapResponse& r);

private:
    // Responses kept back at most: a server that never names the UID cannot make us hold more.
    static constexpr size_t kMaxWaiting = 4096;

    static bool collect(const ImapToken& list, FetchItems& f);
    void replayWaiting(quint32 number, quint32 uid);

    Take m_take;
    std::map<quint32, quint32> m_uidByNumber;
    std::map<quint32, std::vector<ImapToken>> m_waiting; // item lists whose UID has not been named yet
    size_t m_waitingCount = 0;
};
