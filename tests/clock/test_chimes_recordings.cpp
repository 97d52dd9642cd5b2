// The talking clock's 28 words as the program carries them: every one found
// at its resource path, in the recording format, and audibly a word.
#include "clock/Chimes.h"
#include "platform/WavSound.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

QStringList wordNames()
{
    QStringList names = {QStringLiteral("KVXWTIS")};
    for (int hour = 0; hour < 24; ++hour)
        names.append(QStringLiteral("KVXW%1").arg(hour));
    for (const char* minute : {"15M", "30M", "45M"})
        names.append(QStringLiteral("KVXW") + QLatin1String(minute));
    return names;
}

// How far an 8-bit sample lies from the silent midpoint.
int loudness(char sample)
{
    return std::abs(int(static_cast<unsigned char>(sample)) - 128);
}

constexpr int kRate = 11025;
// Loud enough to be part of a word rather than dither or a fade.
constexpr int kAudible = 8;

TEST(ChimesRecordings, AllWordsAndNothingElseAreCompiledIn)
{
    QStringList expected;
    for (const QString& name : wordNames())
        expected.append(name + QStringLiteral(".wav"));
    expected.sort();
    QStringList present = QDir(QStringLiteral(":/sounds")).entryList(QDir::Files, QDir::Name);
    present.sort();
    EXPECT_EQ(present, expected);
}

TEST(ChimesRecordings, EachWordIsAShortTrimmedEightBitMonoRecording)
{
    for (const QString& name : wordNames()) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        const auto wav = WavSound::load(QStringLiteral(":/sounds/%1.wav").arg(name), &error);
        ASSERT_TRUE(wav.has_value()) << error.toStdString();
        EXPECT_EQ(wav->sampleRate(), kRate);
        EXPECT_EQ(wav->channelCount(), 1);
        ASSERT_EQ(wav->sampleFormat(), WavSound::SampleFormat::UInt8);
        EXPECT_GE(wav->durationMs(), 200);
        EXPECT_LE(wav->durationMs(), 2000);

        // A word, not near-silence with a click in it: loud peaks, and a
        // good part of the samples clearly away from the midpoint.
        const QByteArray& samples = wav->samples();
        const int peak = loudness(*std::max_element(samples.begin(), samples.end(),
            [](char a, char b) { return loudness(a) < loudness(b); }));
        EXPECT_GE(peak, 64);
        const auto audible = std::count_if(samples.begin(), samples.end(),
            [](char s) { return loudness(s) > 16; });
        EXPECT_GE(audible, samples.size() / 20);

        // Words follow each other closely only without silence around them.
        const qsizetype edge = kRate * 150 / 1000;
        const auto heard = [](char s) { return loudness(s) > kAudible; };
        EXPECT_TRUE(std::any_of(samples.begin(), samples.begin() + edge, heard)) << "silence before";
        EXPECT_TRUE(std::any_of(samples.end() - edge, samples.end(), heard)) << "silence after";
    }
}

} // namespace
