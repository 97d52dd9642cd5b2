#pragma once

#include "platform/SoundOutput.h"
#include "platform/SoundPlayer.h"
#include "platform/WavSound.h"

#include <QDateTime>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>

// The sound player of the desktop, on Qt Multimedia (SoundOutput). Sounds
// play on an audio thread of their own, so that playSync() can block its
// caller without a nested event loop (nothing else runs meanwhile, as the
// talking clock expects) while the audio output is still fed. Without an audio
// output device every sound is silent and every call returns at once.
class QtSoundPlayer final : public SoundPlayer {
public:
    // What a synchronous wait allows beyond the sound's own length.
    static constexpr int kSyncMarginMs = 1500;

    QtSoundPlayer();
    ~QtSoundPlayer() override;

    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    bool playAsync(const QString& file) override;
    bool playSync(const QString& file) override;
    void stop() override;

    // Whether the system offers an audio output at the moment.
    bool hasOutputDevice() const;

private:
    struct Completion;

    void bringUp() const;
    std::optional<WavSound> loadSound(const QString& file) const;
    bool start(const WavSound& sound, const std::shared_ptr<Completion>& completion);

    // Made by bringUp(), on first use; no output when its module could not
    // be loaded.
    mutable QThread m_thread;
    mutable std::unique_ptr<SoundOutput> m_output;
    mutable bool m_broughtUp = false;

    // The sound asked for last that the audio thread has not taken yet:
    // as each new sound cuts off the one before, a burst of requests (many
    // events firing in one second) plays only its last, in one hand-over.
    std::mutex m_nextMutex;
    std::optional<WavSound> m_next;

    // The file read last, kept while it is unchanged on disk.
    struct Cached {
        QString file;
        QDateTime modified;
        qint64 size = -1;
        std::optional<WavSound> sound;
    };
    mutable Cached m_cached;
};
