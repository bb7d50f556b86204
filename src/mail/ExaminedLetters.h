// What the checks of one account within this run have already learnt about its unseen letters:
// the mailbox's UIDVALIDITY and, per unseen UID examined, what its header gave and whether the
// letter was reported. A later check fetches headers only of unseen UIDs it does not find here.
// It lives in memory only (the account's run-time data), never in the data file, and is immutable
// once made, so the check worker and the main thread can share it.
#pragma once

#include "MimeText.h"

#include <QtGlobal>

#include <map>
#include <memory>

struct ExaminedLetter {
    LetterHeader header;   // sender name and subject already cut to kLetterFieldMaxLength
    bool reported = false; // handed over as a letter record by an earlier check
};

struct ExaminedLetters {
    quint32 uidValidity = 0;                   // 0: nothing remembered
    std::map<quint32, ExaminedLetter> letters; // by UID: the unseen letters at the last check

    const ExaminedLetter* find(quint32 uid) const {
        const auto it = letters.find(uid);
        return it == letters.end() ? nullptr : &it->second;
    }

    // The remembered letters when they belong to this state of the mailbox, else null: a new
    // UIDVALIDITY means the UIDs name other letters now.
    static const ExaminedLetters* validFor(const std::shared_ptr<const ExaminedLetters>& memory, quint32 uidValidity) {
        return memory && uidValidity != 0 && memory->uidValidity == uidValidity ? memory.get() : nullptr;
    }
};
