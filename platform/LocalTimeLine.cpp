#include "platform/LocalTimeLine.h"

#include <algorithm>

namespace {

constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;
const qint64 kEpochDay = QDate(1970, 1, 1).toJulianDay();

QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 offsetMsAt(qint64 utcMs, const QTimeZone& zone)
{
    return qint64(LocalTimeLine::offsetSecondsAt(utcMs, zone)) * 1000;
}

} // namespace

qint64 LocalTimeLine::localMs(QDate date, QTime time)
{
    return (date.toJulianDay() - kEpochDay) * kMsPerDay + time.msecsSinceStartOfDay();
}

int LocalTimeLine::offsetSecondsAt(qint64 utcMs)
{
    return offsetSecondsAt(utcMs, systemZone());
}

int LocalTimeLine::offsetSecondsAt(qint64 utcMs, const QTimeZone& zone)
{
    return zone.isValid() ? zone.offsetFromUtc(utc(utcMs)) : 0;
}

std::vector<qint64> LocalTimeLine::instantsOf(qint64 local)
{
    return instantsOf(local, systemZone());
}

std::vector<qint64> LocalTimeLine::instantsOf(qint64 local, const QTimeZone& zone)
{
    // The offsets in force a day either side cover any change near `local`;
    // the one at `local` read as UTC covers two changes within a day.
    std::vector<qint64> found;
    for (const qint64 probe : {local - kMsPerDay, local, local + kMsPerDay}) {
        const qint64 offsetMs = offsetMsAt(probe, zone);
        const qint64 candidate = local - offsetMs;
        if (offsetMsAt(candidate, zone) == offsetMs
            && std::find(found.begin(), found.end(), candidate) == found.end())
            found.push_back(candidate);
    }
    std::sort(found.begin(), found.end());
    return found;
}

qint64 LocalTimeLine::firstInstantReaching(qint64 local)
{
    return firstInstantReaching(local, systemZone());
}

qint64 LocalTimeLine::firstInstantReaching(qint64 local, const QTimeZone& zone)
{
    const std::vector<qint64> instants = instantsOf(local, zone);
    if (!instants.empty())
        return instants.front();
    // In a gap: the readings before the change are all earlier, those after
    // it all later, so the change itself is the first instant that reaches.
    const qint64 before = local - offsetMsAt(local - kMsPerDay, zone);
    const QTimeZone::OffsetData change = zone.previousTransition(utc(before + 1));
    return change.atUtc.isValid() ? change.atUtc.toMSecsSinceEpoch() : before;
}

qint64 LocalTimeLine::highestLocalUpTo(qint64 utcMs)
{
    const QTimeZone zone = systemZone();
    qint64 highest = utcMs + offsetMsAt(utcMs, zone);
    if (!zone.isValid())
        return highest;
    // Only a change back within the last day can have shown later readings.
    const QTimeZone::OffsetData change = zone.previousTransition(utc(utcMs + 1));
    if (change.atUtc.isValid()) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        if (utcMs - at < kMsPerDay) {
            const qint64 lastBefore = at - 1 + offsetMsAt(at - 1, zone);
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
