// The desktop's event sounds for the program's message boxes and acknowledgements; the program's
// form is CanberraSound.
#pragma once

class SystemSound {
public:
    enum class Kind { Information, Warning };
    virtual ~SystemSound() = default;
    virtual void beep(Kind kind) = 0;
};
