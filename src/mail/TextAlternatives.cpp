// The choice among the parts of a multipart/alternative; see TextAlternatives.h.
#include "TextAlternatives.h"

AlternativeKind alternativeKind(const QByteArrayList& textSubtypes) {
    if (textSubtypes.isEmpty())
        return AlternativeKind::None;
    // One HTML part decides the kind, even with plain parts beside it.
    if (textSubtypes.contains("html"))
        return AlternativeKind::Html;
    for (const QByteArray& s : textSubtypes)
        if (s != "plain")
            return AlternativeKind::OtherText;
    return AlternativeKind::Plain;
}

int chosenAlternative(const std::vector<AlternativeKind>& kinds) {
    int best = -1;
    // The strict comparison keeps the first of equals and leans on the enum's order: Html, Plain,
    // Plain gives 0, then 1, and stays 1.
    for (int i = 0; i < int(kinds.size()); ++i)
        if (kinds[i] != AlternativeKind::None && (best < 0 || kinds[i] > kinds[best]))
            best = i;
    return best;
}
