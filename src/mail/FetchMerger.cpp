// FETCH items matched to their letters; see FetchMerger.h.
#include "FetchMerger.h"

// Turns FETCH responses into calls of m_take with a UID and that letter's items. A response that
// names its UID is delivered at once, and its message number then releases the lists stored under
// it; one without a UID is delivered through the remembered number or stored as a copy. The
// FetchItems handed over holds pointers into the response or the stored list, so it must not
// outlive them.
bool fetchItems(const ImapResponse& r, FetchItems& f) {
    if (r.tokens.size() < 3 || !r.tokens[1].isAtom("FETCH") || r.tokens[2].kind != ImapToken::List)
        return false;
    const auto& list = r.tokens[2].items;
    // Names and values alternate, and a last name without a value is skipped: of "UID 7 FLAGS"
    // only the UID pair is read.
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        if (list[i].kind != ImapToken::Atom)
            return false;
        f.items[list[i].text.toUpper()] = &list[i + 1];
    }
    auto it = f.items.find("UID");
    if (it == f.items.end())
        return false;
    bool ok = false;
    f.uid = it->second->text.toUInt(&ok);
    return ok && f.uid > 0;
}

void FetchMerger::add(const ImapResponse& r) {
    // After "* 3 EXPUNGE" the letter numbered 4 becomes 3, so a remembered number would give its
    // items to the wrong letter.
    if (r.tokens.size() >= 2 && r.tokens[1].isAtom("EXPUNGE")) {
        m_uidByNumber.clear();
        m_namedOrder.clear();
        m_waiting.clear();
        m_waitingCount = 0;
        m_waitingCost = 0;
        return;
    }
    if (r.tokens.size() < 3 || !r.tokens[1].isAtom("FETCH") || r.tokens[2].kind != ImapToken::List)
        return;
    bool ok = false;
    const quint32 number = r.tokens[0].text.toUInt(&ok);
    FetchItems f;
    if (fetchItems(r, f)) {
        if (ok)
            name(number, f.uid);
        m_take(f.uid, f);
        if (ok)
            replayWaiting(number, f.uid);
        return;
    }
    if (!ok)
        return;
    // The failed fetchItems may have filled in some items already, so collect starts from an empty
    // set.
    f = FetchItems{};
    if (auto it = m_uidByNumber.find(number); it != m_uidByNumber.end()) {
        f.uid = it->second.uid;
        if (collect(r.tokens[2], f))
            m_take(f.uid, f);
    } else {
        keepWaiting(number, r.tokens[2]);
    }
}

void FetchMerger::name(quint32 number, quint32 uid) {
    const quint64 order = m_nextOrder++;
    m_uidByNumber[number] = Named{uid, order};
    m_namedOrder.emplace_back(number, order);
    // A number named twice has two queue entries. If 5 was named with order 0 and again with 9,
    // dropping (5, 0) leaves the map entry alone, since its order is 9.
    while (m_namedOrder.size() > kMaxNamed) {
        const auto [oldest, when] = m_namedOrder.front();
        m_namedOrder.pop_front();
        auto it = m_uidByNumber.find(oldest);
        if (it != m_uidByNumber.end() && it->second.order == when)
            m_uidByNumber.erase(it);
    }
}

// A token's memory, about: the token itself and the bytes of its text, its items' in a list.
qint64 FetchMerger::cost(const ImapToken& t) {
    qint64 c = qint64(sizeof(ImapToken)) + t.text.size();
    for (const ImapToken& i : t.items)
        c += cost(i);
    return c;
}

void FetchMerger::keepWaiting(quint32 number, const ImapToken& list) {
    const qint64 c = cost(list);
    // Past either bound the list is dropped silently and its items never reach m_take.
    if (m_waitingCount >= kMaxWaiting || m_waitingCost + c > kMaxWaitingCost)
        return;
    m_waiting[number].push_back(list);
    ++m_waitingCount;
    m_waitingCost += c;
}

bool FetchMerger::collect(const ImapToken& list, FetchItems& f) {
    for (size_t i = 0; i + 1 < list.items.size(); i += 2) {
        if (list.items[i].kind != ImapToken::Atom)
            return false;
        f.items[list.items[i].text.toUpper()] = &list.items[i + 1];
    }
    return true;
}

void FetchMerger::replayWaiting(quint32 number, quint32 uid) {
    auto it = m_waiting.find(number);
    if (it == m_waiting.end())
        return;
    for (const ImapToken& list : it->second) {
        FetchItems f;
        f.uid = uid;
        if (collect(list, f))
            m_take(uid, f);
    }
    // The same cost() that was added is subtracted, so the totals return to zero once nothing
    // waits; this must come before the erase.
    m_waitingCount -= it->second.size();
    for (const ImapToken& list : it->second)
        m_waitingCost -= cost(list);
    m_waiting.erase(it);
}
