// The desktop's event sounds through libcanberra: "dialog-information" or "dialog-warning" of the
// freedesktop sound theme, played without waiting; a desktop without sound stays silent.
#pragma once

#include "SystemSound.h"

class CanberraSound : public SystemSound {
public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;
    void beep(Kind kind) override;

private:
    struct ca_context* m_ctx = nullptr;
};
