// The real program's sounds reach a real sound server: a PulseAudio server
// of the test's own with a null sink, whose monitor is recorded. The
// program's clock is faked by libfaketime so that an event and a chime fall
// due a few seconds after the start.
#include "settings/Settings.h"
#include "tests/app/KalvexProcess.h"
#include "tests/common/FakeTime.h"
#include "tests/common/PulseNullSink.h"
#include "tests/common/ToneWav.h"
#include "tests/common/TestApplication.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string describe(const QVector<PulseNullSink::Sounded>& stretches)
{
    QStringList out;
    for (const auto& s : stretches)
        out.append(QStringLiteral("%1 s long at %2 s, %3 Hz").arg(s.lengthS, 0, 'f', 2).arg(s.startS, 0, 'f', 2).arg(s.hz, 0, 'f', 0));
    return out.join(QStringLiteral("; ")).toStdString();
}

TEST(ProgramSound, ANotificationsSoundAndAChimeArriveAtTheSoundServer)
{
    ensureTestApplication<QCoreApplication>();
    PulseNullSink pulse;
    ASSERT_TRUE(pulse.isRunning()) << qPrintable(pulse.error());
    KalvexProcess kvx;
    ASSERT_TRUE(kvx.isValid());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Told apart by their pitch: the event's sound is a 440 Hz second, the
    // half-hour chime a 880 Hz 0.6 s.
    const auto writeTone = [&](const QString& name, double hz, int ms) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toneWav(hz, ms));
        return f.fileName();
    };
    const QString eventTone = writeTone(QStringLiteral("event.wav"), 440, 1000);
    const QString chimeTone = writeTone(QStringLiteral("chime.wav"), 880, 600);
    ASSERT_TRUE(kvx.writeSettings([&](Settings& s) {
        s.Sound = true;
        s.Ding30 = true;
        s.Sound30 = true;
        s.v30File = chimeTone;
    }));
    // The clock starts at 11:29:50 UTC: the event is due at 11:29:57, the
    // chime at 11:30:00.
    const QJsonObject event{{"EvName", "Tea"}, {"EvDate", "2027-01-04"}, {"EvTime", "11:29:57"}, {"EvType", 0},
        {"EvCS", eventTone}, {"EvDelete", true}};
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(QJsonArray{event}).toJson()));

    ASSERT_TRUE(pulse.startRecording());
    QProcessEnvironment env;
    useFakeTime(env);
    env.insert(QStringLiteral("FAKETIME_FMT"), QStringLiteral("%s"));
    env.insert(QStringLiteral("FAKETIME"),
        QStringLiteral("@%1").arg(QDateTime::fromString(QStringLiteral("2027-01-04T11:29:50Z"), Qt::ISODate).toSecsSinceEpoch()));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("PULSE_SERVER"), pulse.server());
    env.insert(QStringLiteral("HOME"), dir.path()); // no "no sound server" marker from the user's own
    QProcess* p = kvx.start(env);
    ASSERT_NE(p, nullptr);

    // Done once two stretches are heard and the second has ended.
    QVector<PulseNullSink::Sounded> heard;
    KalvexProcess::waitFor(
        [&] {
            const QVector<qint16> samples = pulse.samples();
            heard = PulseNullSink::soundedStretches(samples);
            return heard.size() >= 2
                && heard.last().startS + heard.last().lengthS < double(samples.size()) / PulseNullSink::kRate - 0.3;
        },
        30000);
    const QByteArray log = p->readAllStandardError();
    ASSERT_TRUE(KalvexProcess::stop(p));

    ASSERT_EQ(heard.size(), 2) << describe(heard) << "\n" << log.constData();
    EXPECT_NEAR(heard[0].hz, 440, 30) << describe(heard);
    EXPECT_NEAR(heard[0].lengthS, 1.0, 0.15) << describe(heard);
    EXPECT_NEAR(heard[1].hz, 880, 50) << describe(heard);
    EXPECT_NEAR(heard[1].lengthS, 0.6, 0.15) << describe(heard);
    // The chime comes three seconds after the event's sound began.
    EXPECT_NEAR(heard[1].startS - heard[0].startS, 3.0, 0.5) << describe(heard);
}

} // namespace
