// The capability list a server announces, read the same way by the check and the idle watcher.
#pragma once

#include "ImapReader.h"

#include <QByteArrayList>

#include <optional>

// "* CAPABILITY IMAP4rev1 ..." or a status response with the code "[CAPABILITY IMAP4rev1 ...]"
// (RFC 9051 section 7.2.2), upper-cased; nothing when the response announces none.
inline std::optional<QByteArrayList> announcedCapabilities(const ImapResponse& r) {
    QByteArrayList words;
    if (!r.tokens.empty() && r.tokens[0].isAtom("CAPABILITY")) {
        for (size_t i = 1; i < r.tokens.size(); ++i)
            words.append(r.tokens[i].text.toUpper());
    } else if (r.code.toUpper().startsWith("CAPABILITY ")) {
        words = r.code.toUpper().split(' ');
        words.removeFirst();
    } else {
        return std::nullopt;
    }
    words.removeAll(QByteArray());
    return words;
}
