#include "extras/MidnightWatch.h"

#include "platform/TimeOfDayClock.h"

#include <QTime>

MidnightWatch::MidnightWatch(TimeOfDayClock& clock, QObject* parent)
    : QObject(parent)
{
    clock.arm(QTime(0, 0));
    connect(&clock, &TimeOfDayClock::alarm, this, &MidnightWatch::dayMayHaveChanged);
    connect(&clock, &TimeOfDayClock::timeJumped, this, &MidnightWatch::dayMayHaveChanged);
}
