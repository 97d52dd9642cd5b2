// The sound output module: everything of the sound player that uses Qt
// Multimedia. It is loaded at run time (SoundOutputModule.cpp).
#include "platform/SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace {

// How often the audio thread tops up the output and looks at its progress,
// and how far ahead of the playing position it writes.
constexpr int kFeedIntervalMs = 20;
constexpr int kLeadMs = 1000;

QAudioFormat audioFormatOf(const PcmSound& sound)
{
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(sound.channelCount);
    switch (sound.sampleFormat) {
    case PcmSound::SampleFormat::UInt8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case PcmSound::SampleFormat::Int16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case PcmSound::SampleFormat::Int32:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    case PcmSound::SampleFormat::Float:
        format.setSampleFormat(QAudioFormat::Float);
        break;
    }
    return format;
}

// The sound is followed by as much silence as the output buffers, because
// the sound server starts playing only once its buffer has filled: a click
// shorter than that would never be heard.
QByteArray silence(const PcmSound& sound, qint64 bytes)
{
    const char zero = sound.sampleFormat == PcmSound::SampleFormat::UInt8 ? char(0x80) : char(0);
    return QByteArray(bytes - bytes % sound.bytesPerFrame, zero);
}

// The output is written to by our own timer rather than left to pull from
// a buffer: with the PulseAudio backend of Qt 6.4, pulling feeds slower
// than real time, and the stream stalls for good after its first underrun.
// A sound is over when the output reports that it has played all of it,
// or when it has had its length and a margin.
class QtSoundOutput final : public SoundOutput {
public:
    QtSoundOutput()
        : m_feeder(new QTimer(&m_context))
    {
        m_feeder->setInterval(kFeedIntervalMs);
        m_feeder->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_feeder, &QTimer::timeout, &m_context, [this] { feed(); });
    }

    QObject& context() override { return m_context; }

    bool play(const PcmSound& sound, qint64 marginMs, std::function<void(bool)> whenOver) override
    {
        finish();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        m_format = audioFormatOf(sound);
        if (device.isNull() || !device.isFormatSupported(m_format))
            return false;

        m_sink = std::make_unique<QAudioSink>(device, m_format);
        m_sink->setBufferSize(m_format.bytesForDuration(kBufferMs * 1000));
        m_input = m_sink->start();
        if (!m_input || m_sink->error() != QAudio::NoError) {
            finish();
            return false;
        }
        const qint64 buffer = std::max<qint64>(m_sink->bufferSize(), m_format.bytesForDuration(kBufferMs * 1000));
        m_pending = sound.samples + silence(sound, buffer);
        m_written = 0;
        m_soundUs = sound.durationMs * 1000;
        m_giveUpMs = sound.durationMs + kBufferMs + marginMs;
        m_sinceStart.start();
        m_whenOver = std::move(whenOver);
        feed();
        m_feeder->start();
        return true;
    }

    void finish() override { finish(false); }

    bool hasOutputDevice() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }

private:
    void feed()
    {
        if (!m_sink)
            return;
        if (m_sink->state() == QAudio::StoppedState) { // the server went away
            finish(false);
            return;
        }
        // Written well ahead of what has been played, beyond the output's
        // own buffer, so that no underrun happens before the end.
        const qint64 played = m_format.bytesForDuration(m_sink->processedUSecs());
        const qint64 room = std::min(played + m_format.bytesForDuration(kLeadMs * 1000), qint64(m_pending.size())) - m_written;
        if (room > 0)
            m_written += std::max<qint64>(0, m_input->write(m_pending.constData() + m_written, room));
        if (m_sink->processedUSecs() >= m_soundUs)
            finish(true);
        else if (m_sinceStart.elapsed() > m_giveUpMs)
            finish(false);
    }

    void finish(bool heard)
    {
        m_feeder->stop();
        if (m_sink) {
            m_sink->stop();
            m_sink.reset();
        }
        m_input = nullptr;
        m_pending.clear();
        if (const std::function<void(bool)> told = std::exchange(m_whenOver, nullptr))
            told(heard);
    }

    QObject m_context;
    QTimer* m_feeder = nullptr;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_input = nullptr;
    QAudioFormat m_format;
    QByteArray m_pending;
    qint64 m_written = 0;
    qint64 m_soundUs = 0;
    QElapsedTimer m_sinceStart;
    qint64 m_giveUpMs = 0;
    std::function<void(bool)> m_whenOver;
};

} // namespace

// The one name the program looks up in the module.
extern "C" __attribute__((visibility("default"))) SoundOutput* kvx_make_sound_output()
{
    QMediaDevices::audioOutputs();
    return new QtSoundOutput;
}
