// Notification sounds. The logic asks for a file and goes on at once; the desktop player (CanberraPlayer) plays each
// sound in a short-lived worker thread of its own, so the window never waits for a sound. A file that is missing or
// cannot be played, and an empty path, give the desktop's default sound instead, so a bad setting is still heard.
#pragma once

#include <QString>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the sound file at path and returns at once; falls back to the default sound.
    virtual void playFile(const QString& path) = 0;
};
