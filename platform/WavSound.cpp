#include "platform/WavSound.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// Format tags of the WAVE "fmt " chunk.
constexpr int kTagPcm = 0x0001;
constexpr int kTagFloat = 0x0003;
constexpr int kTagExtensible = 0xFFFE;

constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;

struct Span {
    qint64 offset = -1;
    qint64 length = 0;
    bool found() const { return offset >= 0; }
};

struct Layout {
    Span format;
    Span data;
};

struct Format {
    int tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

quint16 u16At(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32At(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

bool fail(QString* error, const char* reason)
{
    if (error)
        *error = QString::fromLatin1(reason);
    return false;
}

// Walks the chunks after the 12-byte RIFF header. A chunk that claims more
// bytes than remain ends the walk: a data chunk keeps what is there (files
// written while recording often carry a wrong size), any other is dropped.
Layout findChunks(const QByteArray& bytes)
{
    Layout layout;
    qint64 at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 length = u32At(bytes, at + 4);
        const qint64 body = at + 8;
        const qint64 available = std::min(length, bytes.size() - body);
        if (id == "data" && !layout.data.found())
            layout.data = {body, available};
        else if (id == "fmt " && !layout.format.found() && available == length)
            layout.format = {body, length};
        if (available < length)
            break;
        at = body + length + (length & 1); // chunks are padded to even sizes
    }
    return layout;
}

bool readFormat(const QByteArray& bytes, Span span, Format* format, QString* error)
{
    if (span.length < 16)
        return fail(error, "the format chunk is too short");
    format->tag = u16At(bytes, span.offset);
    format->channels = u16At(bytes, span.offset + 2);
    const qint64 sampleRate = u32At(bytes, span.offset + 4);
    format->blockAlign = u16At(bytes, span.offset + 12);
    format->bits = u16At(bytes, span.offset + 14);
    // The extensible header names the real format in the first two bytes
    // of its sub-format GUID.
    if (format->tag == kTagExtensible && span.length >= 40)
        format->tag = u16At(bytes, span.offset + 24);
    if (format->channels < 1 || format->channels > kMaxChannels)
        return fail(error, "unsupported channel count");
    if (sampleRate < 1 || sampleRate > kMaxSampleRate)
        return fail(error, "unsupported sample rate");
    format->sampleRate = int(sampleRate);
    const bool pcm = format->tag == kTagPcm
        && (format->bits == 8 || format->bits == 16 || format->bits == 24 || format->bits == 32);
    const bool floating = format->tag == kTagFloat && format->bits == 32;
    if (!pcm && !floating)
        return fail(error, "unsupported sample format");
    if (format->blockAlign != format->channels * format->bits / 8)
        return fail(error, "the block size does not match the format");
    return true;
}

// Audio outputs take no 24-bit samples: each becomes the top three bytes of
// a 32-bit one.
QByteArray widen24(const char* in, qint64 samples)
{
    QByteArray out(samples * 4, Qt::Uninitialized);
    char* to = out.data();
    for (qint64 i = 0; i < samples; ++i) {
        to[4 * i] = 0;
        to[4 * i + 1] = in[3 * i];
        to[4 * i + 2] = in[3 * i + 1];
        to[4 * i + 3] = in[3 * i + 2];
    }
    return out;
}

std::nullopt_t refuse(QString* error, const char* reason)
{
    fail(error, reason);
    return std::nullopt;
}

} // namespace

int WavSound::bytesPerSample() const
{
    switch (m_sampleFormat) {
    case SampleFormat::UInt8:
        return 1;
    case SampleFormat::Int16:
        return 2;
    case SampleFormat::Int32:
    case SampleFormat::Float:
        return 4;
    }
    return 1;
}

std::optional<WavSound> WavSound::load(const QString& path, QString* error)
{
    if (path.isEmpty())
        return refuse(error, "no file named");
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(error, "the file does not exist");
    // Directories, devices and pipes are refused before anything is read.
    if (!info.isFile())
        return refuse(error, "not a regular file");
    if (info.size() > kMaxFileBytes)
        return refuse(error, "the file is too large");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, "the file cannot be read");
    // Asks for no more than the file holds: a buffer of the largest size
    // allowed would be allocated in full for every little sound.
    return parse(file.read(std::min(file.size(), kMaxFileBytes) + 1), error);
}

std::optional<WavSound> WavSound::parse(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > kMaxFileBytes)
        return refuse(error, "the file is too large");
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return refuse(error, "not a RIFF WAVE file");
    const Layout layout = findChunks(bytes);
    if (!layout.format.found())
        return refuse(error, "no format chunk");
    Format format;
    if (!readFormat(bytes, layout.format, &format, error))
        return std::nullopt;
    const qint64 frames = layout.data.found() ? layout.data.length / format.blockAlign : 0;
    if (frames == 0)
        return refuse(error, "no sound data");

    WavSound sound;
    sound.m_sampleRate = format.sampleRate;
    sound.m_channelCount = format.channels;
    const char* data = bytes.constData() + layout.data.offset;
    const qint64 samples = frames * format.channels;
    if (format.tag == kTagFloat) {
        sound.m_sampleFormat = SampleFormat::Float;
    } else if (format.bits == 8) {
        sound.m_sampleFormat = SampleFormat::UInt8;
    } else if (format.bits == 16) {
        sound.m_sampleFormat = SampleFormat::Int16;
    } else {
        sound.m_sampleFormat = SampleFormat::Int32;
    }
    // FIXME: the samples are little-endian in the file and are passed on
    // as they are, which is right on little-endian hosts only.
    sound.m_samples = format.bits == 24 ? widen24(data, samples)
                                        : QByteArray(data, samples * (format.bits / 8));
    return sound;
}
