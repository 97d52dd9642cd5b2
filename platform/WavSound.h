#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A sound read from a RIFF WAVE file (or a Qt resource holding one): the
// sample layout and the samples themselves, ready for an audio output.
// Integer PCM of 8, 16, 24 and 32 bits and 32-bit float are understood,
// also inside the extensible format header; 24-bit samples are widened to
// 32 bits because audio outputs do not take them. Nothing in the file is
// trusted: every size is checked against the bytes that are there, and a
// data chunk that claims more than the file holds is cut to what is there.
class WavSound {
public:
    enum class SampleFormat { UInt8, Int16, Int32, Float };

    // Larger files are refused rather than read into memory.
    static constexpr qint64 kMaxFileBytes = 128 * 1024 * 1024;

    // nullopt and a reason in *error when the path gives no sound.
    static std::optional<WavSound> load(const QString& path, QString* error = nullptr);
    static std::optional<WavSound> parse(const QByteArray& bytes, QString* error = nullptr);

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    SampleFormat sampleFormat() const { return m_sampleFormat; }
    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * m_channelCount; }
    qint64 frameCount() const { return m_samples.size() / bytesPerFrame(); }
    qint64 durationMs() const { return frameCount() * 1000 / m_sampleRate; }
    // Interleaved samples in the host's byte order, whole frames only.
    const QByteArray& samples() const { return m_samples; }

private:
    WavSound() = default;

    int m_sampleRate = 0;
    int m_channelCount = 0;
    SampleFormat m_sampleFormat = SampleFormat::Int16;
    QByteArray m_samples;
};
