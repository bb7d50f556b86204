// What the checks of one account within this run have already learnt about its unseen letters:
// the mailbox's UIDVALIDITY, the highest UID any of them saw listed unseen, and per unseen UID
// examined only what a later check reads of it: its date for the counting rule and whether it was
// reported. A later check fetches headers only of the unseen UIDs it cannot settle from here.
//
// It lives in memory only (the account's run-time data), never in the data file, and is immutable
// once made, so the check worker and the main thread can share it. Each letter costs 16 bytes, and
// the whole is held to a byte bound: past it the lowest UIDs are forgotten and fetched again when
// they are next listed, which only costs a header each.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

struct ExaminedLetter {
    quint32 uid = 0;
    bool reported = false; // handed over as a letter record by an earlier check
    // Taken as a late arrival (by its UID, whatever its date) by a check that then failed before
    // handing it over: the next check takes it again, so it is still reported once.
    bool takeAgain = false;
    double DT = 0; // its Date, what the counting rule reads
};

// The default bound of one account's memory: about a million letters.
inline constexpr qsizetype kExaminedBytesBound = 16 * 1024 * 1024;

struct ExaminedLetters {
    quint32 uidValidity = 0;             // 0: nothing remembered
    std::vector<ExaminedLetter> letters; // by rising UID: the unseen letters at the last check
    // Every UID up to this one has been seen by a check of this run under this UIDVALIDITY (listed
    // unseen, or gone before it could be): a UID above it is a letter that arrived since.
    quint32 highestUid = 0;

    const ExaminedLetter* find(quint32 uid) const {
        const auto it = std::lower_bound(letters.begin(), letters.end(), uid,
                                         [](const ExaminedLetter& e, quint32 u) { return e.uid < u; });
        return it == letters.end() || it->uid != uid ? nullptr : &*it;
    }

    qsizetype bytes() const { return qsizetype(sizeof(*this) + letters.capacity() * sizeof(ExaminedLetter)); }

    // Keeps the memory within `bound` bytes by forgetting the lowest UIDs. A letter to be taken
    // again is kept: forgetting it would lose it, and there are never more of them than one check
    // takes.
    void keepWithin(qsizetype bound) {
        const qsizetype room =
            qMax<qsizetype>(0, (bound - qsizetype(sizeof(*this))) / qsizetype(sizeof(ExaminedLetter)));
        qsizetype excess = qsizetype(letters.size()) - room;
        if (excess <= 0) {
            letters.shrink_to_fit();
            return;
        }
        std::vector<ExaminedLetter> kept;
        kept.reserve(letters.size() - size_t(excess));
        for (const ExaminedLetter& e : letters) {
            if (!e.takeAgain && excess > 0)
                --excess;
            else
                kept.push_back(e);
        }
        letters = std::move(kept);
    }

    // The remembered letters when they belong to this state of the mailbox, else null: a new
    // UIDVALIDITY means the UIDs name other letters now.
    static const ExaminedLetters* validFor(const std::shared_ptr<const ExaminedLetters>& memory, quint32 uidValidity) {
        return memory && uidValidity != 0 && memory->uidValidity == uidValidity ? memory.get() : nullptr;
    }
};
