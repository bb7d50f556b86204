// The desktop's event sounds, counted instead of played.
#pragma once

#include "SystemSound.h"

class SilentSound : public SystemSound {
public:
    int information = 0;
    int warning = 0;
    void beep(Kind kind) override { ++(kind == Kind::Warning ? warning : information); }
};
