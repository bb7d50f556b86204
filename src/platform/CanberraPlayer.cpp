// The desktop player; see the header.
#include "CanberraPlayer.h"

#include "TThread_Zvuk.h"

void CanberraPlayer::playFile(const QString& path) {
    TThread_Zvuk::start(path, "bell");
}
