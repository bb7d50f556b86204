// The two text sets of the dialogs' own buttons; see the header.
#include "PackTexts.h"

namespace {
const PackTexts kDefault{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("No")};
const PackTexts kRussian{QStringLiteral("ОК"), QStringLiteral("Отмена"), QStringLiteral("Да"), QStringLiteral("Нет")};
bool g_russian = true;
} // namespace

const PackTexts& PackTexts::current() {
    return g_russian ? kRussian : kDefault;
}

void PackTexts::setRussian(bool russian) {
    g_russian = russian;
}

bool PackTexts::russian() {
    return g_russian;
}
