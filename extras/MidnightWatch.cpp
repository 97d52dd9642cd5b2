#include "extras/MidnightWatch.h"

#include "clock/DingClock.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"

#include <QEvent>
#include <QTime>

MidnightWatch::MidnightWatch(const TimeSource& time, TimeOfDayClock& clock, DingClock* face, QObject* parent)
    : QObject(parent)
    , m_time(time)
    , m_clock(clock)
{
    clock.arm(QTime(0, 0)); // switched off at once while it rides on the face
    connect(&clock, &TimeOfDayClock::alarm, this, &MidnightWatch::dayMayHaveChanged);
    connect(&clock, &TimeOfDayClock::timeJumped, this, &MidnightWatch::dayMayHaveChanged);
    if (face) {
        connect(&face->alarmClock(), &TimeOfDayClock::tick, this, &MidnightWatch::onFaceTick);
        face->installEventFilter(this);
    }
    rideOnFace(face && face->isVisible());
}

bool MidnightWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        rideOnFace(event->type() == QEvent::Show);
    return QObject::eventFilter(watched, event);
}

void MidnightWatch::rideOnFace(bool shown)
{
    m_lastDate = shown ? m_time.now().date() : QDate();
    m_clock.setEnabled(!shown);
}

// A date compared, not a time of day: at a change of the UTC offset at
// midnight the face may go from 23:59:59 straight to 01:00:00.
void MidnightWatch::onFaceTick()
{
    if (!m_lastDate.isValid())
        return;
    const QDate today = m_time.now().date();
    if (today == m_lastDate)
        return;
    m_lastDate = today;
    emit dayMayHaveChanged();
}

#include "moc_MidnightWatch.cpp"
