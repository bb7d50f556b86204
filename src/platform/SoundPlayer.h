// Notification sounds. The logic asks for a file and goes on at once; the desktop player (libcanberra with the
// freedesktop sound theme) plays each sound in a short-lived worker thread of its own, so the window never waits for a
// sound. A file that is missing or cannot be played, and an empty path, give the desktop's default sound instead, so a
// bad setting is still heard. Tests use a recording fake.
#pragma once

#include <QString>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the sound file at path and returns at once; falls back to the default sound.
    virtual void playFile(const QString& path) = 0;
};

// What one synchronous play did.
enum class SoundOutcome {
    File,     // the file was played
    Fallback, // the file could not be played; the theme's sound for the fallback event was
    Nothing,  // nothing could be played (no sound device, no theme)
};

// One sound worker: plays a file (or, with an empty path, nothing but the fallback) on its own
// detached thread and ends when the sound has ended. Several may run at once.
class TThread_Zvuk {
public:
    // Starts a worker; returns at once. fallbackEvent is a freedesktop sound-theme event id.
    static void start(const QString& path, const char* fallbackEvent = "bell");
    // The worker's body, synchronous: plays the file, else the fallback event, and waits for the
    // end of the sound (at most a few minutes).
    static SoundOutcome igrat(const QString& path, const char* fallbackEvent = "bell");
};

// The desktop player.
class CanberraPlayer : public SoundPlayer {
public:
    void playFile(const QString& path) override;
};
