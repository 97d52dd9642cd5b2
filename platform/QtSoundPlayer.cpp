#include "platform/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSemaphore>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

// The output is asked to hold about this much audio. The sound is followed
// by as much silence, because the sound server starts playing only once its
// buffer has filled: a click shorter than that would never be heard.
constexpr int kBufferMs = 200;
// How often the audio thread tops up the output and looks at its progress,
// and how far ahead of the playing position it writes.
constexpr int kFeedIntervalMs = 20;
constexpr int kLeadMs = 1000;

QAudioFormat audioFormatOf(const WavSound& sound)
{
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate());
    format.setChannelCount(sound.channelCount());
    switch (sound.sampleFormat()) {
    case WavSound::SampleFormat::UInt8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case WavSound::SampleFormat::Int16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case WavSound::SampleFormat::Int32:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    case WavSound::SampleFormat::Float:
        format.setSampleFormat(QAudioFormat::Float);
        break;
    }
    return format;
}

QByteArray silence(const WavSound& sound, qint64 bytes)
{
    const char zero = sound.sampleFormat() == WavSound::SampleFormat::UInt8 ? char(0x80) : char(0);
    return QByteArray(bytes - bytes % sound.bytesPerFrame(), zero);
}

} // namespace

// How a synchronous play learns that its sound is over, and whether it was
// heard to the end or given up.
struct QtSoundPlayer::Completion {
    QSemaphore over;
    std::atomic<bool> heard = false;
};

// Everything that touches the audio output; used on the audio thread only.
// The output is written to by our own timer rather than left to pull from
// a buffer: with the PulseAudio backend of Qt 6.4, pulling feeds slower
// than real time, and the stream stalls for good after its first underrun.
// A sound is over when the output reports that it has played all of it,
// or when it has had its length and a margin.
struct QtSoundPlayer::Output {
    Output();

    bool play(const WavSound& sound, const std::shared_ptr<Completion>& whenOver);
    void feed();
    void finish(bool heard = false);

    QObject context; // moved to the audio thread; target of every call
    QTimer* feeder = nullptr;
    std::unique_ptr<QAudioSink> sink;
    QIODevice* input = nullptr;
    QAudioFormat format;
    QByteArray pending;
    qint64 written = 0;
    qint64 soundUs = 0;
    QElapsedTimer sinceStart;
    qint64 giveUpMs = 0;
    std::shared_ptr<Completion> completion;
};

QtSoundPlayer::Output::Output()
    : feeder(new QTimer(&context))
{
    feeder->setInterval(kFeedIntervalMs);
    feeder->setTimerType(Qt::PreciseTimer);
    QObject::connect(feeder, &QTimer::timeout, &context, [this] { feed(); });
}

bool QtSoundPlayer::Output::play(const WavSound& sound, const std::shared_ptr<Completion>& whenOver)
{
    finish();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    format = audioFormatOf(sound);
    if (device.isNull() || !device.isFormatSupported(format))
        return false;

    sink = std::make_unique<QAudioSink>(device, format);
    sink->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
    input = sink->start();
    if (!input || sink->error() != QAudio::NoError) {
        finish();
        return false;
    }
    const qint64 buffer = std::max<qint64>(sink->bufferSize(), format.bytesForDuration(kBufferMs * 1000));
    pending = sound.samples() + silence(sound, buffer);
    written = 0;
    soundUs = sound.durationMs() * 1000;
    giveUpMs = sound.durationMs() + kBufferMs + kSyncMarginMs;
    sinceStart.start();
    completion = whenOver;
    feed();
    feeder->start();
    return true;
}

void QtSoundPlayer::Output::feed()
{
    if (!sink)
        return;
    if (sink->state() == QAudio::StoppedState) { // the server went away
        finish();
        return;
    }
    // Written well ahead of what has been played, beyond the output's own
    // buffer, so that no underrun happens before the end.
    const qint64 played = format.bytesForDuration(sink->processedUSecs());
    const qint64 room = std::min(played + format.bytesForDuration(kLeadMs * 1000), qint64(pending.size())) - written;
    if (room > 0)
        written += std::max<qint64>(0, input->write(pending.constData() + written, room));
    if (sink->processedUSecs() >= soundUs)
        finish(true);
    else if (sinceStart.elapsed() > giveUpMs)
        finish();
}

void QtSoundPlayer::Output::finish(bool heard)
{
    feeder->stop();
    if (sink) {
        sink->stop();
        sink.reset();
    }
    input = nullptr;
    pending.clear();
    if (completion) {
        completion->heard = heard;
        completion->over.release();
        completion.reset();
    }
}

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer()
{
    if (!m_output)
        return;
    QMetaObject::invokeMethod(&m_output->context, [this] { m_output->finish(); },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// The media backend (a connection to the sound server, its threads and
// buffers) and the audio thread come with the first sound, not at start:
// many sessions play nothing for hours. The backend is brought up on the
// caller's thread, which owns the device list; the audio thread only plays.
void QtSoundPlayer::bringUp() const
{
    if (m_output)
        return;
    QMediaDevices::audioOutputs();
    m_output = std::make_unique<Output>();
    m_thread.setObjectName(QStringLiteral("kvx-sound"));
    m_output->context.moveToThread(&m_thread);
    m_thread.start();
}

// Opening an output takes a round trip to the sound server, so the request
// is only handed to the audio thread; the caller goes on at once.
bool QtSoundPlayer::playAsync(const QString& file)
{
    std::optional<WavSound> sound = loadSound(file);
    if (!sound || !hasOutputDevice())
        return false;
    {
        const std::lock_guard lock(m_nextMutex);
        const bool handedOver = m_next.has_value();
        m_next = std::move(sound);
        if (handedOver)
            return true; // the audio thread takes this one instead of the one before
    }
    QMetaObject::invokeMethod(&m_output->context, [this] {
        std::optional<WavSound> next;
        {
            const std::lock_guard lock(m_nextMutex);
            next.swap(m_next);
        }
        if (next)
            m_output->play(*next, nullptr);
    }, Qt::QueuedConnection);
    return true;
}

bool QtSoundPlayer::playSync(const QString& file)
{
    const std::optional<WavSound> sound = loadSound(file);
    if (!sound)
        return false;
    const auto completion = std::make_shared<Completion>();
    if (!start(*sound, completion))
        return false;
    // The audio thread gives up after the same time; this wait is only the
    // last guard, should that thread itself be stuck.
    const qint64 boundMs = sound->durationMs() + kBufferMs + kSyncMarginMs + 500;
    if (completion->over.tryAcquire(1, int(std::min<qint64>(boundMs, INT_MAX))))
        return completion->heard;
    qWarning("Kalvex: sound %s did not finish in time; stopped", qUtf8Printable(file));
    stop();
    return false;
}

void QtSoundPlayer::stop()
{
    if (!m_output)
        return; // nothing was ever played
    {
        const std::lock_guard lock(m_nextMutex);
        m_next.reset();
    }
    QMetaObject::invokeMethod(&m_output->context, [this] { m_output->finish(); }, Qt::QueuedConnection);
}

bool QtSoundPlayer::hasOutputDevice() const
{
    bringUp();
    return !QMediaDevices::defaultAudioOutput().isNull();
}

// The one place where a sound that cannot be played is let go silently.
std::optional<WavSound> QtSoundPlayer::loadSound(const QString& file) const
{
    if (file.isEmpty())
        return std::nullopt;
    const QFileInfo info(file);
    const QDateTime modified = info.lastModified();
    if (file == m_cached.file && modified == m_cached.modified && info.size() == m_cached.size && m_cached.sound)
        return m_cached.sound;
    QString reason;
    std::optional<WavSound> sound = WavSound::load(file, &reason);
    if (!sound)
        qWarning("Kalvex: sound %s not played: %s", qUtf8Printable(file), qUtf8Printable(reason));
    m_cached = { file, modified, info.size(), sound };
    return sound;
}

bool QtSoundPlayer::start(const WavSound& sound, const std::shared_ptr<Completion>& completion)
{
    bringUp();
    bool started = false;
    QMetaObject::invokeMethod(&m_output->context,
        [&] { started = m_output->play(sound, completion); },
        Qt::BlockingQueuedConnection);
    return started;
}
