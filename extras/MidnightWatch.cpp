#include "extras/MidnightWatch.h"

#include "platform/TimeOfDayClock.h"

MidnightWatch::MidnightWatch(TimeOfDayClock& clock, QObject* parent)
    : QObject(parent)
{
    clock.setHour(0);
    clock.setMinute(0);
    clock.setSecond(0);
    clock.setEnabled(true);
    connect(&clock, &TimeOfDayClock::alarm, this, &MidnightWatch::dayMayHaveChanged);
    connect(&clock, &TimeOfDayClock::timeJumped, this, &MidnightWatch::dayMayHaveChanged);
}
