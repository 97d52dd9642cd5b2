#include "ical/IcsExport.h"

#include "events/EvUids.h"
#include "events/EvValueText.h"
#include "events/EventType.h"
#include "ical/IcsKalvexProps.h"
#include "scheduler/ZonedRecurrence.h"

#include <QUrl>

#include <libical/ical.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <set>

namespace {

// ICAL_NO_RECURRENCE: no step an RRULE can say.
struct Step {
    icalrecurrencetype_frequency freq = ICAL_NO_RECURRENCE;
    int interval = 0;
    explicit operator bool() const { return freq != ICAL_NO_RECURRENCE; }
    const Step* operator->() const { return this; }
};

// A step in one unit is an RRULE; one that mixes units, or none, is not.
Step singleStep(const EvRecord& record)
{
    const struct {
        EvField field;
        icalrecurrencetype_frequency freq;
    } units[] = {
        {EvField::EvRecMonths, ICAL_MONTHLY_RECURRENCE},
        {EvField::EvRecDays, ICAL_DAILY_RECURRENCE},
        {EvField::EvRecHours, ICAL_HOURLY_RECURRENCE},
        {EvField::EvRecMinutes, ICAL_MINUTELY_RECURRENCE},
    };
    Step step;
    for (const auto& unit : units) {
        const qint32 n = record.number(unit.field);
        if (n == 0)
            continue;
        if (n < 0 || n > SHRT_MAX || step)
            return Step();
        step = Step{unit.freq, n};
    }
    return step;
}

icaltimetype timeIn(QDate date, QTime time, icaltimezone* zone)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    t.zone = zone;
    return t;
}

// A date-time property in the zone: TZID names it, except for UTC (a "Z")
// and for floating local times (no zone).
icalproperty* withZone(icalproperty* property, const icaltimezone* zone, const QByteArray& zoneId)
{
    if (zone && zone != icaltimezone_get_utc_timezone())
        icalproperty_add_parameter(property, icalparameter_new_tzid(zoneId.constData()));
    return property;
}

// libical escapes line breaks and backslashes in X- values, and leaves
// their commas alone (it would split a TEXT value at them). It drops
// carriage returns and other control characters, so a value holding any is
// written percent-encoded, and says so in a parameter.
void addKalvexProperty(icalcomponent* event, EvField field, const QString& value)
{
    const bool plain = std::none_of(value.begin(), value.end(),
        [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); });
    icalproperty* property
        = icalproperty_new_x(plain ? value.toUtf8().constData() : QUrl::toPercentEncoding(value).constData());
    icalproperty_set_x_name(property, IcsKalvexProps::propertyName(field).constData());
    if (!plain) {
        icalparameter* encoding = icalparameter_new_x(IcsKalvexProps::kPercent);
        icalparameter_set_xname(encoding, IcsKalvexProps::kEncoding);
        icalproperty_add_parameter(property, encoding);
    }
    icalcomponent_add_property(event, property);
}

QString valueText(const EvRecord& record, EvField field)
{
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo: return record.text(field);
    case EvFieldType::Int16:
    case EvFieldType::Int32: return QString::number(record.number(field));
    case EvFieldType::Bool: return record.flag(field) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case EvFieldType::Date: return EvValueText::formatDate(record.asDate(field));
    case EvFieldType::Time: return EvValueText::formatTime(record.asTime(field));
    }
    return QString();
}

icalcomponent* alarm(icalproperty_action action, const QString& name)
{
    icaltriggertype trigger = icaltriggertype_from_int(0);
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(action));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    if (action == ICAL_ACTION_DISPLAY)
        icalcomponent_add_property(alarm, icalproperty_new_description(name.toUtf8().constData()));
    return alarm;
}

icaltimezone* zoneFor(const QByteArray& zoneId)
{
    if (zoneId == "UTC" || zoneId == "Etc/UTC")
        return icaltimezone_get_utc_timezone();
    return zoneId.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(zoneId.constData());
}

} // namespace

IcsExport::Result IcsExport::write(const std::vector<const EvRecord*>& records, const QByteArray& zoneId, const QDateTime& stamp)
{
    icaltimezone* const zone = zoneFor(zoneId);
    Result result;
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Kalvex//Kalvex! " KALVEX_VERSION "//EN"));
    if (zone && zone != icaltimezone_get_utc_timezone()) {
        // Named by the zone's own name, as other calendars write it, not by
        // libical's prefixed one.
        icalcomponent* rules = icalcomponent_new_clone(icaltimezone_get_component(zone));
        icalproperty* tzid = icalcomponent_get_first_property(rules, ICAL_TZID_PROPERTY);
        if (tzid)
            icalproperty_set_tzid(tzid, zoneId.constData());
        icalcomponent_add_component(calendar, rules);
    }

    const QDateTime utcStamp = stamp.toUTC();
    icaltimetype dtstamp = timeIn(utcStamp.date(), utcStamp.time(), icaltimezone_get_utc_timezone());
    const QStringList uids = EvUids::of(records);
    for (size_t i = 0; i < records.size(); ++i) {
        const EvRecord& record = *records[i];
        const QString name = record.text(EvField::EvName);
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid(uids.at(qsizetype(i)).toUtf8().constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        const QDate date = record.asDate(EvField::EvDate);
        const QTime time = record.asTime(EvField::EvTime);
        const Step step = record.flag(EvField::EvRec) ? singleStep(record) : Step();
        // Kalvex! counts a step of hours or minutes in elapsed time, through
        // a change of the clock; a rule does so only in UTC. Days and months
        // keep the local time of day, as a rule in the local zone does.
        const bool elapsed
            = step && (step->freq == ICAL_HOURLY_RECURRENCE || step->freq == ICAL_MINUTELY_RECURRENCE) && zone;
        icaltimetype dtstart = timeIn(date, time, zone);
        if (elapsed)
            dtstart = icaltime_convert_to_zone(dtstart, icaltimezone_get_utc_timezone());
        icalcomponent_add_property(event, withZone(icalproperty_new_dtstart(dtstart), elapsed ? icaltimezone_get_utc_timezone() : zone, zoneId));
        icalcomponent_add_property(event, icalproperty_new_summary(name.toUtf8().constData()));

        std::set<EvField> said {EvField::EvName, EvField::EvDate};
        if (time.msec() == 0)
            said.insert(EvField::EvTime);
        QStringList missed;
        const int type = record.number(EvField::EvType);
        if (type != int(EventType::Notification))
            missed << QStringLiteral("what it does (%1) is known to Kalvex! only").arg(EventTypes::caption(type));
        if (record.flag(EvField::EvInactive))
            missed << QStringLiteral("it is switched off");

        if (step) {
            icalrecurrencetype rule;
            icalrecurrencetype_clear(&rule);
            rule.freq = step->freq;
            rule.interval = short(step->interval);
            said.insert({EvField::EvRec, EvField::EvRecMonths, EvField::EvRecDays, EvField::EvRecHours, EvField::EvRecMinutes});
            if (record.flag(EvField::EVRecUseFinDate)) {
                // UNTIL falls just before the first occurrence that Kalvex!
                // does not place, the first after the end date, rather than
                // at the end of that day: readers that misplace UNTIL by an
                // hour of summer time still end the series where we do.
                const QDate end = record.asDate(EvField::EvRecFinDate);
                const ZonedRecurrence::Placed next = ZonedRecurrence::nextAfter(ZonedRecurrence::place({date, time}),
                    RecurrenceStep::of(record.number(EvField::EvRecMonths), record.number(EvField::EvRecDays),
                        record.number(EvField::EvRecHours), record.number(EvField::EvRecMinutes)),
                    ZonedRecurrence::instantOf({end.addDays(1), QTime(0, 0)}) - 1);
                const QDateTime last = next.isValid() ? QDateTime::fromMSecsSinceEpoch(next.utc - 1000)
                                                      : QDateTime(end, QTime(23, 59, 59));
                const QDateTime until = zone ? last.toUTC() : last.toLocalTime();
                rule.until = timeIn(until.date(), until.time(), zone ? icaltimezone_get_utc_timezone() : nullptr);
                // The end date itself travels as X-KALVEX-EVRECFINDATE.
                said.insert(EvField::EVRecUseFinDate);
            }
            icalcomponent_add_property(event, icalproperty_new_rrule(rule));
            if (step->freq == ICAL_MONTHLY_RECURRENCE && date.day() > 28)
                missed << QStringLiteral("after a month without day %1 other programs skip the month, Kalvex! "
                                         "takes its last day").arg(date.day());
        } else if (record.flag(EvField::EvRec)
            && (record.number(EvField::EvRecMonths) || record.number(EvField::EvRecDays) || record.number(EvField::EvRecHours)
                || record.number(EvField::EvRecMinutes))) {
            missed << QStringLiteral("its step mixes months, days, hours and minutes: other programs see one occurrence");
        }

        if (type == int(EventType::Notification)) {
            icalcomponent_add_component(event, alarm(ICAL_ACTION_DISPLAY, name));
            icalcomponent* sound = alarm(ICAL_ACTION_AUDIO, name);
            // Without a file of its own it plays the default sound.
            const QString file = record.text(EvField::EvCS);
            if (!file.isEmpty()) {
                icalattach* attach = icalattach_new_from_url(QUrl::fromLocalFile(file).toEncoded().constData());
                icalcomponent_add_property(sound, icalproperty_new_attach(attach));
                icalattach_unref(attach);
            }
            icalcomponent_add_component(event, sound);
        }
        if (type == int(EventType::OpenUrl) && !record.text(EvField::EvURL).isEmpty())
            icalcomponent_add_property(event, icalproperty_new_url(record.text(EvField::EvURL).toUtf8().constData()));

        for (EvField field : EvFieldCatalog::all()) {
            if (!record.isNull(field) && !said.count(field))
                addKalvexProperty(event, field, valueText(record, field));
        }
        if (!missed.isEmpty())
            result.partial << QStringLiteral("\"%1\": %2").arg(name, missed.join(QStringLiteral("; ")));
        icalcomponent_add_component(calendar, event);
    }
    char* text = icalcomponent_as_ical_string_r(calendar);
    result.text = QByteArray(text);
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);
    return result;
}
