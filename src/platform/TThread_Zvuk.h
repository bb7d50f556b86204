// One sound worker: plays a file (or, with an empty path, nothing but the fallback) through libcanberra with the
// freedesktop sound theme, on its own detached thread, and ends when the sound has ended. Several may run at once.
#pragma once

#include <QString>

// What one synchronous play did.
enum class SoundOutcome {
    File,     // the file was played
    Fallback, // the file could not be played; the theme's sound for the fallback event was
    Nothing,  // nothing could be played (no sound device, no theme)
};

class TThread_Zvuk {
public:
    // Starts a worker; returns at once. fallbackEvent is a freedesktop sound-theme event id.
    static void start(const QString& path, const char* fallbackEvent = "bell");
    // The worker's body, synchronous: plays the file, else the fallback event, and waits for the
    // end of the sound (at most a few minutes).
    static SoundOutcome play(const QString& path, const char* fallbackEvent = "bell");
};
