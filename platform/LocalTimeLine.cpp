#include "platform/LocalTimeLine.h"

#include <QTimeZone>

#include <algorithm>

namespace {

constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;
const qint64 kEpochDay = QDate(1970, 1, 1).toJulianDay();

QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Read afresh each time: the system zone follows TZ and /etc/localtime.
QTimeZone systemZone()
{
    return QTimeZone::systemTimeZone();
}

} // namespace

qint64 LocalTimeLine::localMs(QDate date, QTime time)
{
    return (date.toJulianDay() - kEpochDay) * kMsPerDay + time.msecsSinceStartOfDay();
}

qint64 LocalTimeLine::localMsAt(qint64 utcMs)
{
    return utcMs + qint64(offsetSecondsAt(utcMs)) * 1000;
}

int LocalTimeLine::offsetSecondsAt(qint64 utcMs)
{
    const QTimeZone zone = systemZone();
    return zone.isValid() ? zone.offsetFromUtc(utc(utcMs)) : 0;
}

std::vector<qint64> LocalTimeLine::instantsOf(qint64 local)
{
    // The offsets in force a day either side cover any change near `local`;
    // the one at `local` read as UTC covers two changes within a day.
    std::vector<qint64> found;
    for (const qint64 probe : {local - kMsPerDay, local, local + kMsPerDay}) {
        const qint64 offsetMs = qint64(offsetSecondsAt(probe)) * 1000;
        const qint64 candidate = local - offsetMs;
        if (qint64(offsetSecondsAt(candidate)) * 1000 == offsetMs
            && std::find(found.begin(), found.end(), candidate) == found.end())
            found.push_back(candidate);
    }
    std::sort(found.begin(), found.end());
    return found;
}

qint64 LocalTimeLine::firstInstantReaching(qint64 local)
{
    const std::vector<qint64> instants = instantsOf(local);
    if (!instants.empty())
        return instants.front();
    // In a gap: the readings before the change are all earlier, those after
    // it all later, so the change itself is the first instant that reaches.
    const qint64 before = local - qint64(offsetSecondsAt(local - kMsPerDay)) * 1000;
    const QTimeZone zone = systemZone();
    const QTimeZone::OffsetData change = zone.previousTransition(utc(before + 1));
    return change.atUtc.isValid() ? change.atUtc.toMSecsSinceEpoch() : before;
}

qint64 LocalTimeLine::highestLocalUpTo(qint64 utcMs)
{
    qint64 highest = localMsAt(utcMs);
    const QTimeZone zone = systemZone();
    if (!zone.isValid())
        return highest;
    // Only a change back within the last day can have shown later readings.
    const QTimeZone::OffsetData change = zone.previousTransition(utc(utcMs + 1));
    if (change.atUtc.isValid()) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        if (utcMs - at < kMsPerDay) {
            const qint64 lastBefore = at - 1 + qint64(offsetSecondsAt(at - 1)) * 1000;
            highest = std::max(highest, lastBefore);
        }
    }
    return highest;
}

qint64 LocalTimeLine::nextTransitionAfter(qint64 utcMs)
{
    const QTimeZone zone = systemZone();
    if (!zone.isValid())
        return -1;
    const QTimeZone::OffsetData change = zone.nextTransition(utc(utcMs));
    return change.atUtc.isValid() ? change.atUtc.toMSecsSinceEpoch() : -1;
}
