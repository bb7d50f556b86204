// The FETCH responses of one command, item by item, each handed to the letter it belongs to. A
// server may split one letter's items over several responses (RFC 3501 section 7.4.2) and, in
// responses it sends on its own, leave out the UID; those are matched by their message number with
// the response that names the UID, before or after them. An EXPUNGE renumbers the messages, so
// what is still unmatched then is dropped.
//
// What it holds is bounded whatever the server sends: it remembers the UIDs of the latest message
// numbers only (pieces of one letter come together, never a whole command apart), and keeps back
// only so many responses and only so much of them.
#pragma once

#include "ImapReader.h"

#include <deque>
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

    // Message numbers whose UID is remembered at most; past it the one named longest ago is forgotten.
    static constexpr size_t kMaxNamed = 65536;
    // Responses kept back at most, and what their items may cost together (about, in bytes): a server
    // that never names the UID cannot make us hold more.
    static constexpr size_t kMaxWaiting = 4096;
    static constexpr qint64 kMaxWaitingCost = qint64(32) << 20;

private:
    struct Named {
        quint32 uid = 0;
        quint64 order = 0; // when it was named, to tell a current entry from one named again since
    };

    static bool collect(const ImapToken& list, FetchItems& f);
    static qint64 cost(const ImapToken& t);
    void name(quint32 number, quint32 uid);
    void keepWaiting(quint32 number, const ImapToken& list);
    void replayWaiting(quint32 number, quint32 uid);

    Take m_take;
    std::map<quint32, Named> m_uidByNumber;
    std::deque<std::pair<quint32, quint64>> m_namedOrder; // (number, order), oldest first
    quint64 m_nextOrder = 0;
    std::map<quint32, std::vector<ImapToken>> m_waiting; // item lists whose UID has not been named yet
    size_t m_waitingCount = 0;
    qint64 m_waitingCost = 0;
};
