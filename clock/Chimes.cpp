#include "clock/Chimes.h"

#include "platform/LocalTimeLine.h"
#include "platform/SoundPlayer.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <QTime>

#include <array>
#include <optional>

namespace {

struct Candidate {
    int kind;
    bool nextHour;
    int minute;
};

using CandidateRow = std::array<Candidate, 3>;

// The chime points that can come next, earliest first, for each quarter of
// the hour the current minute lies in. A point in the current minute is
// already past, so each row starts with the following point.
constexpr std::array<CandidateRow, 4> kCandidates = {{
    {{{Chimes::Quarter, false, 15}, {Chimes::HalfHour, false, 30}, {Chimes::FullHour, true, 0}}},
    {{{Chimes::HalfHour, false, 30}, {Chimes::Quarter, false, 45}, {Chimes::FullHour, true, 0}}},
    {{{Chimes::Quarter, false, 45}, {Chimes::FullHour, true, 0}, {Chimes::HalfHour, true, 30}}},
    {{{Chimes::FullHour, true, 0}, {Chimes::Quarter, true, 15}, {Chimes::HalfHour, true, 30}}},
}};

} // namespace

Chimes::Chimes(const Settings& settings, SoundPlayer& sound, TimeOfDayClock& dingAlarm,
               const TimeSource& time, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_sound(sound)
    , m_dingAlarm(dingAlarm)
    , m_time(time)
{
    connect(&m_dingAlarm, &TimeOfDayClock::alarm, this, &Chimes::DingClockAlarm);
    connect(&m_dingAlarm, &TimeOfDayClock::timeJumped, this, &Chimes::kvxCheckDing);
}

void Chimes::kvxCheckDing()
{
    const QTime now = m_time.now().time();
    const int hour = now.hour();
    const int nextHour = (hour + 1) % 24;

    const std::array<bool, 3> enabled = {m_settings.Ding15, m_settings.Ding30, m_settings.Ding1h};
    // Each row holds every kind, so any chime switched on finds its point.
    if (!m_settings.Ding15 && !m_settings.Ding30 && !m_settings.Ding1h) {
        m_dingAlarm.setEnabled(false);
        return;
    }

    for (const Candidate& candidate : kCandidates[now.minute() / 15]) {
        if (enabled[candidate.kind]) {
            armAlarm(candidate.nextHour ? nextHour : hour, candidate.minute, candidate.kind);
            return;
        }
    }
}

void Chimes::DingClockAlarm()
{
    QTime alarm = m_dingAlarm.alarmTime();
    const QDateTime now = m_time.now();
    if (LocalTimeLine::instantsOf(LocalTimeLine::localMs(now.date(), alarm)).empty()) {
        // The clocks went forward over the armed point; the alarm goes off
        // at the change. The skipped point is not sounded, but the point
        // the change lands on (03:00 after 02:00) is.
        const std::optional<int> kind = pointAt(now.time());
        if (!kind) {
            kvxCheckDing();
            return;
        }
        m_chimeKind = *kind;
        alarm = QTime(now.time().hour(), now.time().minute());
    }
    const int hour = alarm.hour();
    const int minute = alarm.minute();

    switch (m_chimeKind) {
    case Quarter:
        if (m_settings.Sound15)
            m_sound.playAsync(m_settings.v15File);
        else
            SayTime(hour, minute);
        break;
    case HalfHour:
        if (m_settings.Sound30)
            m_sound.playAsync(m_settings.v30File);
        else
            SayTime(hour, minute);
        break;
    case FullHour:
        if (!m_settings.Sound1h)
            SayTime(hour, minute);
        else if (m_settings.Repeat)
            StrikeHours(hour);
        else
            m_sound.playAsync(m_settings.v1hFile);
        break;
    }
    // The chimed minute is the current one, so this arms the point after it.
    kvxCheckDing();
}

void Chimes::SayTime(int hour, int minute)
{
    // The opening words and the hour play to their end so that the words
    // follow each other; the minute, last, need not hold anything up.
    m_sound.playSync(wordResource(QStringLiteral("TIS")));
    m_sound.playSync(wordResource(QString::number(hour)));
    if (minute != 0)
        m_sound.playAsync(wordResource(QString::number(minute) + QLatin1Char('M')));
}

void Chimes::StrikeHours(int hour)
{
    const int count = hour > 12 ? hour - 12 : hour == 0 ? 12 : hour;
    for (int i = 0; i < count; ++i)
        m_sound.playSync(m_settings.v1hFile);
}

// The enabled chime point at this very minute, if any.
std::optional<int> Chimes::pointAt(QTime time) const
{
    const std::array<bool, 3> enabled = {m_settings.Ding15, m_settings.Ding30, m_settings.Ding1h};
    const int minute = time.minute();
    const int kind = minute == 0 ? FullHour : minute == 30 ? HalfHour : (minute == 15 || minute == 45) ? Quarter : -1;
    if (kind < 0 || !enabled[kind])
        return std::nullopt;
    return kind;
}

void Chimes::armAlarm(int hour, int minute, int kind)
{
    m_dingAlarm.arm(QTime(hour, minute));
    m_chimeKind = kind;
}

// The words are compiled into the program as Qt resources.
QString Chimes::wordResource(const QString& word)
{
    return QStringLiteral(":/sounds/KVXW") + word + QStringLiteral(".wav");
}

#include "moc_Chimes.cpp"
