#include "platform/WavSound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace {

QByteArray le16(int v)
{
    QByteArray b(2, 0);
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

QByteArray le32(qint64 v)
{
    QByteArray b(4, 0);
    qToLittleEndian<quint32>(quint32(v), b.data());
    return b;
}

QByteArray chunk(const char* id, const QByteArray& body, qint64 claimedSize = -1)
{
    QByteArray out = QByteArray(id) + le32(claimedSize >= 0 ? claimedSize : body.size()) + body;
    if (body.size() % 2 && claimedSize < 0)
        out.append('\0');
    return out;
}

QByteArray fmtBody(int tag, int channels, int rate, int bits, int blockAlign = -1)
{
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    return le16(tag) + le16(channels) + le32(rate) + le32(qint64(rate) * align) + le16(align) + le16(bits);
}

// The extensible header: the plain fields, then 22 more bytes whose GUID
// starts with the real format tag.
QByteArray extensibleBody(int subTag, int channels, int rate, int bits)
{
    return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(0) + le16(subTag)
        + QByteArray(14, '\x01');
}

QByteArray riff(const QByteArray& chunks, const char* form = "WAVE")
{
    return "RIFF" + le32(4 + chunks.size()) + form + chunks;
}

QByteArray wav(int tag, int channels, int rate, int bits, int frames)
{
    const QByteArray data(frames * channels * bits / 8, '\x10');
    return riff(chunk("fmt ", fmtBody(tag, channels, rate, bits)) + chunk("data", data));
}

TEST(WavSound, ReadsTheLayoutOrSaysWhyNot)
{
    using F = WavSound::SampleFormat;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error; // nullptr: the sound loads
        F format = F::UInt8;
        int channels = 1;
        int rate = 0;
        qint64 frames = 0;
    };
    const QByteArray fmt8 = chunk("fmt ", fmtBody(1, 1, 11025, 8));
    const QByteArray list = chunk("LIST", QByteArray("INFOabc")); // odd size, padded
    const std::vector<Case> cases = {
        {"8-bit mono, the talking clock's format", wav(1, 1, 11025, 8, 11025), nullptr, F::UInt8, 1, 11025, 11025},
        {"16-bit stereo", wav(1, 2, 44100, 16, 441), nullptr, F::Int16, 2, 44100, 441},
        {"24-bit widened to 32", wav(1, 1, 48000, 24, 48), nullptr, F::Int32, 1, 48000, 48},
        {"32-bit integer", wav(1, 2, 8000, 32, 80), nullptr, F::Int32, 2, 8000, 80},
        {"32-bit float", wav(3, 1, 22050, 32, 100), nullptr, F::Float, 1, 22050, 100},
        {"extensible PCM", riff(chunk("fmt ", extensibleBody(1, 2, 48000, 16)) + chunk("data", QByteArray(400, 0))),
            nullptr, F::Int16, 2, 48000, 100},
        {"an odd chunk before the data", riff(fmt8 + list + chunk("data", QByteArray(7, 1))), nullptr, F::UInt8, 1,
            11025, 7},
        {"data before format", riff(chunk("data", QByteArray(10, 1)) + fmt8), nullptr, F::UInt8, 1, 11025, 10},
        {"a data size beyond the file is cut", riff(fmt8 + chunk("data", QByteArray(50, 1), 0xFFFFFFFF)), nullptr,
            F::UInt8, 1, 11025, 50},
        {"a broken last frame is dropped",
            riff(chunk("fmt ", fmtBody(1, 2, 8000, 16)) + chunk("data", QByteArray(4 * 10 + 3, 1))), nullptr, F::Int16, 2,
            8000, 10},
        {"empty", QByteArray(), "not a RIFF WAVE file"},
        {"text", QByteArray("just some words, no sound at all\n"), "not a RIFF WAVE file"},
        {"another RIFF form", riff(fmt8 + chunk("data", QByteArray(8, 1)), "AVI "), "not a RIFF WAVE file"},
        {"no format chunk", riff(chunk("data", QByteArray(8, 1))), "no format chunk"},
        {"a format chunk cut short by the file", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8), 40)), "no format chunk"},
        {"a huge chunk before the format", riff(chunk("LIST", QByteArray(8, 0), 0xFFFFFFF0) + fmt8), "no format chunk"},
        {"no data chunk", riff(fmt8), "no sound data"},
        {"an empty data chunk", riff(fmt8 + chunk("data", QByteArray())), "no sound data"},
        {"a short format chunk", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8).left(14)) + chunk("data", "ab")),
            "the format chunk is too short"},
        {"no channels", riff(chunk("fmt ", fmtBody(1, 0, 8000, 8, 1)) + chunk("data", "ab")), "unsupported channel count"},
        {"no sample rate", riff(chunk("fmt ", fmtBody(1, 1, 0, 8)) + chunk("data", "ab")), "unsupported sample rate"},
        {"12-bit samples", riff(chunk("fmt ", fmtBody(1, 1, 8000, 12, 2)) + chunk("data", "ab")),
            "unsupported sample format"},
        {"64-bit float", riff(chunk("fmt ", fmtBody(3, 1, 8000, 64)) + chunk("data", QByteArray(16, 0))),
            "unsupported sample format"},
        {"compressed (ADPCM)", riff(chunk("fmt ", fmtBody(2, 1, 8000, 4, 256)) + chunk("data", "ab")),
            "unsupported sample format"},
        {"a block size that does not fit", riff(chunk("fmt ", fmtBody(1, 2, 8000, 16, 2)) + chunk("data", "abcd")),
            "the block size does not match the format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<WavSound> sound = WavSound::parse(c.bytes, &error);
        if (!c.error) {
            ASSERT_TRUE(sound.has_value()) << error.toStdString();
            EXPECT_EQ(sound->sampleFormat(), c.format);
            EXPECT_EQ(sound->channelCount(), c.channels);
            EXPECT_EQ(sound->sampleRate(), c.rate);
            EXPECT_EQ(sound->frameCount(), c.frames);
            EXPECT_EQ(sound->samples().size(), c.frames * sound->bytesPerFrame());
        } else {
            EXPECT_FALSE(sound.has_value());
            EXPECT_EQ(error, QLatin1String(c.error));
        }
    }
}

TEST(WavSound, DurationAndWidenedSamples)
{
    EXPECT_EQ(WavSound::parse(wav(1, 1, 11025, 8, 11025 * 2))->durationMs(), 2000);
    EXPECT_EQ(WavSound::parse(wav(1, 2, 44100, 16, 441))->durationMs(), 10);

    const QByteArray samples("\x01\x02\x03\xff\xff\x80", 6);
    const auto sound = WavSound::parse(riff(chunk("fmt ", fmtBody(1, 1, 8000, 24)) + chunk("data", samples)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->samples(), QByteArray("\x00\x01\x02\x03\x00\xff\xff\x80", 8));
}

TEST(WavSound, LoadsFilesAndRefusesWhatIsNoSoundFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString good = write("good.wav", wav(1, 1, 11025, 8, 1000));
    const QString empty = write("empty.wav", QByteArray());
    const QString text = write("notes.wav", "not a sound\n");
    const QString fifo = dir.filePath("pipe.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile big(dir.filePath("big.wav"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(WavSound::kMaxFileBytes + 1)); // sparse: takes no disk
    big.close();

    struct Case {
        const char* name;
        QString path;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a good file", good, nullptr},
        {"no path", QString(), "no file named"},
        {"a missing file", dir.filePath("missing.wav"), "the file does not exist"},
        {"a directory", dir.path(), "not a regular file"},
        {"a pipe, which would block a reader", fifo, "not a regular file"},
        {"a device", QStringLiteral("/dev/zero"), "not a regular file"},
        {"an empty file", empty, "not a RIFF WAVE file"},
        {"a text file", text, "not a RIFF WAVE file"},
        {"a file too large", big.fileName(), "the file is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<WavSound> sound = WavSound::load(c.path, &error);
        EXPECT_EQ(sound.has_value(), c.error == nullptr);
        if (c.error)
            EXPECT_EQ(error, QLatin1String(c.error));
        else
            EXPECT_EQ(sound->frameCount(), 1000);
    }
}

} // namespace
