// Which line and which sound each kind of notification gives, and in which
// order, with the window and the sound player faked.
#include "actions/NotificationSink.h"
#include "actions/Notifier.h"
#include "platform/FakeSoundPlayer.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

const QString kDefault = QStringLiteral("/sounds/default.wav");
const QString kOwn = QStringLiteral("/sounds/own.wav");
const QString kMissing = QStringLiteral("/nowhere/missing.wav");

// Keeps each line with the number of sounds started before it, so a test can
// tell whether the sound came first.
class RecordingSink : public NotificationSink {
public:
    explicit RecordingSink(const FakeSoundPlayer& sound) : m_sound(sound) {}
    void AddNotification(const QString& line) override
    {
        lines.append(line);
        soundsBefore.push_back(static_cast<int>(m_sound.calls().size()));
    }
    QStringList lines;
    std::vector<int> soundsBefore;

private:
    const FakeSoundPlayer& m_sound;
};

class NotifierTest : public ::testing::Test {
protected:
    void configure(bool show, bool sound, const QString& soundFile)
    {
        settings.Show = show;
        settings.Sound = sound;
        settings.SoundFile = soundFile;
    }

    Settings settings;
    FakeSoundPlayer sound;
    RecordingSink sink{sound};
    Notifier notifier{settings, sound, sink};
};

struct FiredCase {
    const char* name;
    bool show;
    bool sound;
    QString soundFile;
    QString evCS;
    QStringList expectedSounds;
    bool lineAdded;
};

TEST_F(NotifierTest, NotificationEventPlaysItsSoundThenAddsItsLine)
{
    const QString text = QStringLiteral("Meeting - 14:30:00");
    const FiredCase cases[] = {
        {"default sound", true, true, kDefault, QString(), {kDefault}, true},
        {"own sound wins", true, true, kDefault, kOwn, {kOwn}, true},
        {"missing own sound is not replaced", true, true, kDefault, kMissing, {kMissing}, true},
        {"no sound anywhere still adds the line", true, true, QString(), QString(), {QString()}, true},
        {"show off: sound only", false, true, kDefault, QString(), {kDefault}, false},
        {"sound off: line only", true, false, kDefault, kOwn, {}, true},
        {"both off: nothing", false, false, kDefault, kOwn, {}, false},
    };
    for (const FiredCase& c : cases) {
        SCOPED_TRACE(c.name);
        sound.clear();
        sink.lines.clear();
        sink.soundsBefore.clear();
        configure(c.show, c.sound, c.soundFile);

        notifier.notificationEventFired(text, c.evCS);

        EXPECT_EQ(sound.playedFiles(), c.expectedSounds);
        for (const FakeSoundPlayer::Call& call : sound.calls())
            EXPECT_EQ(call.kind, FakeSoundPlayer::Kind::Async);
        if (c.lineAdded) {
            EXPECT_EQ(sink.lines, QStringList{text});
            // The sound starts before the line appears.
            EXPECT_EQ(sink.soundsBefore, std::vector<int>{static_cast<int>(c.expectedSounds.size())});
        } else {
            EXPECT_TRUE(sink.lines.isEmpty());
        }
    }
}

struct MailboxCase {
    const char* name;
    bool show;
    bool sound;
    qint32 count;
    QString evCS;
    QStringList expectedSounds;
    QString expectedText; // the pending text after the call
    bool lineAdded;
};

TEST_F(NotifierTest, MailboxCheckWithMessagesAppendsTheCountToThePendingText)
{
    const QString pending = QStringLiteral("Mail - 09:00:00");
    const QString withThree = QStringLiteral("Mail - 09:00:00 New messages:3");
    const MailboxCase cases[] = {
        {"three messages", true, true, 3, QString(), {kDefault}, withThree, true},
        {"count has no blank and all digits", true, true, 1234, QString(), {kDefault},
         QStringLiteral("Mail - 09:00:00 New messages:1234"), true},
        {"own sound wins", true, true, 3, kOwn, {kOwn}, withThree, true},
        {"missing own sound is not replaced", true, true, 3, kMissing, {kMissing}, withThree, true},
        {"no messages: nothing", true, true, 0, kOwn, {}, pending, false},
        {"show off: sound only, text untouched", false, true, 3, QString(), {kDefault}, pending,
         false},
        {"sound off: line only", true, false, 3, kOwn, {}, withThree, true},
        {"both off: nothing", false, false, 3, kOwn, {}, pending, false},
    };
    for (const MailboxCase& c : cases) {
        SCOPED_TRACE(c.name);
        sound.clear();
        sink.lines.clear();
        sink.soundsBefore.clear();
        configure(c.show, c.sound, kDefault);
        QString notificationText = pending;

        notifier.mailboxCheckFinished(c.count, notificationText, c.evCS);

        EXPECT_EQ(sound.playedFiles(), c.expectedSounds);
        EXPECT_EQ(notificationText, c.expectedText);
        if (c.lineAdded) {
            EXPECT_EQ(sink.lines, QStringList{c.expectedText});
            EXPECT_EQ(sink.soundsBefore, std::vector<int>{static_cast<int>(c.expectedSounds.size())});
        } else {
            EXPECT_TRUE(sink.lines.isEmpty());
        }
    }
}

struct StartupCase {
    const char* name;
    bool show;
    bool sound;
    QString soundFile;
    QStringList expectedLines;
    QStringList expectedSounds;
    std::vector<int> soundsBefore;
};

TEST_F(NotifierTest, StartupMessagesOfOnePassGiveTheirLinesAndOneSoundAfterTheFirst)
{
    const QStringList names{QStringLiteral("Back up the disk"), QStringLiteral("Call home"),
                            QStringLiteral("Water the plants")};
    const StartupCase cases[] = {
        {"show and sound", true, true, kDefault, names, {kDefault}, {0, 1, 1}},
        {"empty sound file: silence, lines stay", true, true, QString(), names, {QString()},
         {0, 1, 1}},
        {"show off: one sound only", false, true, kDefault, {}, {kDefault}, {}},
        {"sound off: lines only", true, false, kDefault, names, {}, {0, 0, 0}},
        {"both off: nothing", false, false, kDefault, {}, {}, {}},
    };
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.name);
        sound.clear();
        sink.lines.clear();
        sink.soundsBefore.clear();
        configure(c.show, c.sound, c.soundFile);

        bool firstSoundPending = true;
        for (const QString& name : names)
            notifier.showStartupMessage(name, firstSoundPending);

        EXPECT_FALSE(firstSoundPending);
        EXPECT_EQ(sink.lines, c.expectedLines);
        EXPECT_EQ(sound.playedFiles(), c.expectedSounds);
        EXPECT_EQ(sink.soundsBefore, c.soundsBefore);
    }
}

TEST_F(NotifierTest, EachStartupPassSoundsForItsOwnFirstMessage)
{
    configure(true, true, kDefault);
    for (int pass = 0; pass < 2; ++pass) {
        bool firstSoundPending = true;
        notifier.showStartupMessage(QStringLiteral("Back up the disk"), firstSoundPending);
        notifier.showStartupMessage(QStringLiteral("Call home"), firstSoundPending);
    }

    EXPECT_EQ(sound.playedFiles(), (QStringList{kDefault, kDefault}));
    EXPECT_EQ(sink.soundsBefore, (std::vector<int>{0, 1, 1, 2}));
}

// What each line carries for a snooze and a desktop notification: the
// event's name, its sound and its record, and the kind of line.
TEST(NotifierLines, EachLineSaysWhatMadeIt)
{
    class FiredSink : public NotificationSink {
    public:
        void AddNotification(const QString&) override { ADD_FAILURE() << "the text alone"; }
        void addFiredLine(const FiredLine& line) override { lines.push_back(line); }
        std::vector<FiredLine> lines;
    };
    Settings settings;
    FakeSoundPlayer sound;
    FiredSink sink;
    Notifier notifier(settings, sound, sink);
    const FiringEvent meeting{QStringLiteral("Meeting"), 7};
    const FiringEvent mail{QStringLiteral("Mail"), 8};

    notifier.notificationEventFired(QStringLiteral("Meeting - 14:30:00"), kOwn, meeting);
    QString mailText = QStringLiteral("Mail - 09:00:00");
    notifier.mailboxCheckFinished(3, mailText, kOwn, mail);
    notifier.networkActionFailed(QStringLiteral("Mail - 09:00:00"), QStringLiteral("timed out"), mail);
    bool first = true;
    notifier.showStartupMessage(QStringLiteral("Back up the disk"), first);

    using K = FiredLine::Kind;
    const struct {
        K kind;
        QString text, name, sound;
        quint64 id;
        QString reminder;
    } expected[] = {
        {K::Event, QStringLiteral("Meeting - 14:30:00"), QStringLiteral("Meeting"), kOwn, 7, QStringLiteral("Meeting")},
        {K::Mailbox, QStringLiteral("Mail - 09:00:00 New messages:3"), QStringLiteral("Mail"), kOwn, 8,
         QStringLiteral("Mail - 09:00:00 New messages:3")},
        {K::Failure, QStringLiteral("Mail - 09:00:00 Failed: timed out"), QStringLiteral("Mail"), QString(), 8,
         QStringLiteral("Mail - 09:00:00 Failed: timed out")},
        {K::StartupMessage, QStringLiteral("Back up the disk"), QStringLiteral("Back up the disk"), QString(), 0,
         QStringLiteral("Back up the disk")},
    };
    ASSERT_EQ(sink.lines.size(), std::size(expected));
    for (size_t i = 0; i < sink.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const FiredLine& line = sink.lines[i];
        EXPECT_EQ(line.kind, expected[i].kind);
        EXPECT_EQ(line.text, expected[i].text);
        EXPECT_EQ(line.name, expected[i].name);
        EXPECT_EQ(line.sound, expected[i].sound);
        EXPECT_EQ(line.recordId, expected[i].id);
        EXPECT_EQ(line.reminderName(), expected[i].reminder);
    }
}

} // namespace
