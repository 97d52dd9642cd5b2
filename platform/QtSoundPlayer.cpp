#include "platform/QtSoundPlayer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

PcmSound pcmOf(const WavSound& sound)
{
    PcmSound pcm;
    pcm.sampleRate = sound.sampleRate();
    pcm.channelCount = sound.channelCount();
    pcm.sampleFormat = sound.sampleFormat();
    pcm.bytesPerFrame = sound.bytesPerFrame();
    pcm.samples = sound.samples();
    pcm.durationMs = sound.durationMs();
    return pcm;
}

} // namespace

// How a synchronous play learns that its sound is over, and whether it was
// heard to the end or given up.
struct QtSoundPlayer::Completion {
    QSemaphore over;
    std::atomic<bool> heard = false;
};

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer()
{
    if (!m_output)
        return;
    QMetaObject::invokeMethod(&m_output->context(), [this] { m_output->finish(); },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// The module, the media backend (a connection to the sound server, its
// threads and buffers) and the audio thread come with the first sound, not
// at start: many sessions play nothing for hours. The backend is brought up
// on the caller's thread, which owns the device list; the audio thread only
// plays.
void QtSoundPlayer::bringUp() const
{
    if (m_broughtUp)
        return;
    m_broughtUp = true;
    m_output = SoundOutput::load();
    if (!m_output)
        return;
    m_thread.setObjectName(QStringLiteral("kvx-sound"));
    m_output->context().moveToThread(&m_thread);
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
    QMetaObject::invokeMethod(&m_output->context(), [this] {
        std::optional<WavSound> next;
        {
            const std::lock_guard lock(m_nextMutex);
            next.swap(m_next);
        }
        if (next)
            m_output->play(pcmOf(*next), kSyncMarginMs, nullptr);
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
    const qint64 boundMs = sound->durationMs() + SoundOutput::kBufferMs + kSyncMarginMs + 500;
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
    QMetaObject::invokeMethod(&m_output->context(), [this] { m_output->finish(); }, Qt::QueuedConnection);
}

bool QtSoundPlayer::hasOutputDevice() const
{
    bringUp();
    return m_output && m_output->hasOutputDevice();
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
    if (!m_output)
        return false;
    const PcmSound pcm = pcmOf(sound);
    const auto whenOver = [completion](bool heard) {
        completion->heard = heard;
        completion->over.release();
    };
    bool started = false;
    QMetaObject::invokeMethod(&m_output->context(),
        [&] { started = m_output->play(pcm, kSyncMarginMs, whenOver); },
        Qt::BlockingQueuedConnection);
    return started;
}
