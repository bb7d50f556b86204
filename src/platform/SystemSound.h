// The desktop's event sounds for the program's message boxes and acknowledgements: the
// information and warning sounds of the freedesktop sound theme, played through libcanberra.
// Tests use a silent recording fake.
#pragma once

class SystemSound {
public:
    enum class Kind { Information, Warning };
    virtual ~SystemSound() = default;
    virtual void beep(Kind kind) = 0;
};

// Plays "dialog-information" or "dialog-warning" without waiting; a desktop without sound stays
// silent.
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

class SilentSound : public SystemSound {
public:
    int information = 0;
    int warning = 0;
    void beep(Kind kind) override { ++(kind == Kind::Warning ? warning : information); }
};
