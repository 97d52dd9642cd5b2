#pragma once

#include "platform/WavSound.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// A sound as the audio output takes it: frames and their format.
struct PcmSound {
    using SampleFormat = WavSound::SampleFormat;

    int sampleRate = 0;
    int channelCount = 0;
    SampleFormat sampleFormat = SampleFormat::Int16;
    int bytesPerFrame = 0;
    QByteArray samples;
    qint64 durationMs = 0;
};

// The desktop's audio output, for the sound player (QtSoundPlayer). It is a
// module of its own, loaded with the first sound: Qt Multimedia and the sound
// server's client libraries under it take about 1.5 MiB and 9 ms of every
// start-up when the program is linked with them, and many sessions play
// nothing for hours. The module is built into the program and loaded from
// memory, so that a program file copied alone still plays sounds.
class SoundOutput {
public:
    // The output is asked to hold about this much audio.
    static constexpr int kBufferMs = 200;

    virtual ~SoundOutput() = default;

    // The module loaded, its media backend brought up on the calling thread
    // (which then owns the device list); none when the module cannot be
    // loaded, which the sound player takes as a machine without audio.
    static std::unique_ptr<SoundOutput> load();

    // Moved by the owner to the thread that plays; play() and finish() are
    // called there only.
    virtual QObject& context() = 0;

    // Plays the sound, cutting off the one before. whenOver, when given, is
    // told once whether the sound was heard to the end or given up, after
    // its length, the buffer and marginMs. False when there is no output
    // that takes the format.
    virtual bool play(const PcmSound& sound, qint64 marginMs, std::function<void(bool heard)> whenOver) = 0;
    virtual void finish() = 0;

    // Whether the system offers an audio output at the moment.
    virtual bool hasOutputDevice() const = 0;
};
