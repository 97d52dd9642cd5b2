#pragma once

#include <QObject>
#include <QString>
#include <QTime>

#include <optional>

class SoundPlayer;
class TimeOfDayClock;
class TimeSource;
struct Settings;

// The desktop clock's chimes: at the quarter hours (minutes 15 and 45), the
// half hour and the full hour, each as the settings choose. A chime plays a
// sound file or has the talking clock speak the time; the full hour may
// instead strike its file once per hour of a 12-hour dial.
//
// The chimes are a chain on the clock's alarm: kvxCheckDing() arms it for
// the next enabled chime point, and DingClockAlarm() sounds that point and
// arms the one after it. The settings are read at each call, so changed
// settings apply from the next kvxCheckDing() on.
class Chimes : public QObject {
    Q_OBJECT

public:
    // What ChimeKind() holds: the kind of chime point the alarm is armed for.
    enum Kind { Quarter = 0, HalfHour = 1, FullHour = 2 };

    // Sounds the chimes on dingAlarm's alarm, and re-arms from the new time
    // whenever dingAlarm reports that the clock jumped: after a resume or a
    // change of the system time the chain goes on from the new time, and a
    // chime whose minute was skipped is not sounded late.
    Chimes(const Settings& settings, SoundPlayer& sound, TimeOfDayClock& dingAlarm,
           const TimeSource& time, QObject* parent = nullptr);

    // Arms the alarm for the next enabled chime point after the current
    // minute and sets ChimeKind(); with no chime enabled, only switches the
    // alarm off.
    void kvxCheckDing();

    // Sounds the chime the alarm was armed for, speaking the alarm's hour and
    // minute rather than the present time, then arms the next one.
    void DingClockAlarm();

    // Speaks "The time is", the hour (0 to 23, as given) and, unless the
    // minute is 0, the minute (15, 30 or 45; there are no other words).
    // Returns once the minute word has started.
    void SayTime(int hour, int minute);

    // Plays the full-hour file once per hour of a 12-hour dial, each play to
    // its end before the next.
    void StrikeHours(int hour);

    int ChimeKind() const { return m_chimeKind; }

private:
    void armAlarm(int hour, int minute, int kind);
    std::optional<int> pointAt(QTime time) const;
    static QString wordResource(const QString& word);

    const Settings& m_settings;
    SoundPlayer& m_sound;
    TimeOfDayClock& m_dingAlarm;
    const TimeSource& m_time;
    int m_chimeKind = Quarter;
};
