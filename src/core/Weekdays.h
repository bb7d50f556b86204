// The weekday flags of a reminder as the one byte the data file stores: bit i stands for
// weekday i, Monday = 1 to Sunday = 7, and bit 0 stays clear. Kept beside the records so that
// the data file and the reminder editor share one definition.
#pragma once

#include "State.h"

inline quint8 MaskaNedeli(const AListSob& sob) {
    quint8 mask = 0;
    for (int i = 1; i <= 7; ++i)
        if (sob.DnNedel[i - 1])
            mask |= quint8(1u << i);
    return mask;
}

inline void DnNedelIzMaski(AListSob& sob, quint8 mask) {
    for (int i = 1; i <= 7; ++i)
        sob.DnNedel[i - 1] = (mask >> i) & 1u;
}
