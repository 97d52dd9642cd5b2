#pragma once

#include <QString>

// Plays WAV sounds: files, and sounds compiled into the program as Qt
// resources (paths such as ":/sounds/KVXW12.wav" are taken in the same
// calls). Sound is never worth an error: an empty path, a missing,
// unreadable or non-WAV file, a directory, or a computer without an audio
// device all give silence, and no default sound ever stands in. The results
// only tell whether anything will be heard; callers may ignore them.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Starts the sound and returns at once; a sound still playing is cut
    // off. Returns false when the sound is known to be silent (no sound
    // file, no audio output).
    virtual bool playAsync(const QString& file) = 0;

    // Plays the sound to its end before returning, blocking the caller. A
    // sound still playing is cut off first. The wait is bounded by the
    // sound's length plus a margin. Returns false when the sound was silent
    // or did not finish in that time.
    virtual bool playSync(const QString& file) = 0;

    // Cuts off the sound playing, if any.
    virtual void stop() = 0;
};
