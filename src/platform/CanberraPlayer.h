// The desktop player of notification sounds: each file plays on a TThread_Zvuk worker of its own.
#pragma once

#include "SoundPlayer.h"

class CanberraPlayer : public SoundPlayer {
public:
    void playFile(const QString& path) override;
};
