#pragma once

#include <QDate>
#include <QObject>

class DingClock;
class TimeOfDayClock;
class TimeSource;

// Tells when the date may have changed: at midnight, and whenever the
// clock it watches notices a jump (a resume, a change of the system time
// or of the UTC offset), which may cross midnight either way.
//
// While the desktop clock (`face`, when given) is shown, the watch rides on
// its ticks, which wake the program at each change of the face anyway: the
// date is compared at each tick, and the watch's own clock has nothing
// armed, so it adds no wake-up of its own. While the face is hidden, or
// without one, the own clock's alarm at 00:00:00 does it. Nothing polls.
class MidnightWatch : public QObject {
    Q_OBJECT
public:
    MidnightWatch(const TimeSource& time, TimeOfDayClock& clock, DingClock* face = nullptr, QObject* parent = nullptr);

signals:
    void dayMayHaveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rideOnFace(bool shown);
    void onFaceTick();

    const TimeSource& m_time;
    TimeOfDayClock& m_clock;
    QDate m_lastDate; // as the face's last tick saw it
};
