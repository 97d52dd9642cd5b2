#include "platform/QtSoundPlayer.h"
#include "tests/common/ToneWav.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace {

void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_platform_sound";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole run
}

class QtSoundPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_dir;
    QtSoundPlayer m_player;
};

// Whatever the machine's audio, these give silence and return at once.
TEST_F(QtSoundPlayerTest, WhatIsNoSoundIsSilentAndPrompt)
{
    const QString fifo = m_dir.filePath("pipe.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
    };
    const std::vector<Case> cases = {
        {"no path", QString()},
        {"a missing file", m_dir.filePath("missing.wav")},
        {"a directory", m_dir.path()},
        {"an empty file", write("empty.wav", QByteArray())},
        {"a text file", write("readme.wav", "this is not a sound\n")},
        {"a cut-off header", write("cut.wav", toneWav(440, 100).left(30))},
        {"a pipe", fifo},
        {"a resource that is not there", QStringLiteral(":/sounds/none.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(m_player.playAsync(c.path));
        EXPECT_FALSE(m_player.playSync(c.path));
        m_player.stop();
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

TEST_F(QtSoundPlayerTest, WithoutAnOutputDeviceAGoodSoundIsSilentAtOnce)
{
    if (m_player.hasOutputDevice())
        GTEST_SKIP() << "this machine has an audio output";
    const QString tone = write("tone.wav", toneWav(440, 3000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m_player.playSync(tone));
    EXPECT_FALSE(m_player.playAsync(tone));
    m_player.stop();
    EXPECT_LT(clock.elapsed(), 1000) << "waited for a sound that cannot play";
}

TEST_F(QtSoundPlayerTest, WithAnOutputDeviceSyncPlaysToTheEndAndAsyncReturnsAtOnce)
{
    if (!m_player.hasOutputDevice())
        GTEST_SKIP() << "no audio output on this machine";
    const QString tone = write("tone.wav", toneWav(440, 500));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(m_player.playSync(tone));
    const qint64 syncMs = clock.elapsed();
    EXPECT_GE(syncMs, 450);
    EXPECT_LT(syncMs, 500 + QtSoundPlayer::kSyncMarginMs);

    const QString longTone = write("long.wav", toneWav(440, 5000));
    clock.restart();
    EXPECT_TRUE(m_player.playAsync(longTone));
    EXPECT_TRUE(m_player.playAsync(tone)); // cuts the long one off
    EXPECT_TRUE(m_player.playAsync(longTone));
    m_player.stop();
    EXPECT_LT(clock.elapsed(), 300);

    // A sound cut off by a synchronous one is no obstacle to it.
    EXPECT_TRUE(m_player.playAsync(longTone));
    clock.restart();
    EXPECT_TRUE(m_player.playSync(tone));
    EXPECT_LT(clock.elapsed(), 500 + QtSoundPlayer::kSyncMarginMs);
}

TEST(QtSoundPlayer, GoesAwayWhilePlaying)
{
    ensureApp();
    QTemporaryDir dir;
    const QString tone = dir.filePath("long.wav");
    QFile file(tone);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toneWav(440, 5000));
    file.close();

    QElapsedTimer clock;
    clock.start();
    {
        QtSoundPlayer player;
        player.playAsync(tone);
    }
    EXPECT_LT(clock.elapsed(), 1000);
}

} // namespace
