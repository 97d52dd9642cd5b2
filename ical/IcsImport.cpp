#include "ical/IcsImport.h"

#include "events/EvJson.h"
#include "events/EventEdits.h"
#include "ical/IcsKalvexProps.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>

#include <libical/ical.h>

#include <optional>

namespace {

// Texts that are not UTF-8 are read as Latin-1, the most common other
// encoding of old calendar files, and said so.
QString decoded(const char* text, bool* notUtf8)
{
    if (!text)
        return QString();
    const QByteArray bytes(text);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString value = utf8.decode(bytes);
    if (!utf8.hasError())
        return value;
    *notUtf8 = true;
    return QString::fromLatin1(bytes);
}

bool hasRulePart(const short* part)
{
    return part[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// The local date and time of an iCalendar time; a date alone is at 09:00.
std::optional<QDateTime> localTime(icaltimetype t, const char* tzid, icalcomponent* calendar, QStringList* notes)
{
    if (icaltime_is_null_time(t) || t.year < 1 || t.year > 9999)
        return std::nullopt;
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid())
        return std::nullopt;
    if (t.is_date)
        return QDateTime(date, QTime(9, 0));
    const QTime time(t.hour, t.minute, t.second);
    if (!time.isValid())
        return std::nullopt;
    if (icaltime_is_utc(t))
        return QDateTime(date, time, Qt::UTC).toLocalTime();
    if (tzid && *tzid) {
        icaltimezone* zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
        if (!zone)
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
        if (!zone)
            zone = icaltimezone_get_builtin_timezone(tzid);
        if (zone) {
            t.zone = zone;
            const icaltimetype u = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
            const QDate d(u.year, u.month, u.day);
            const QTime h(u.hour, u.minute, u.second);
            if (d.isValid() && h.isValid())
                return QDateTime(d, h, Qt::UTC).toLocalTime();
        }
        const QTimeZone known {QByteArray(tzid)};
        if (known.isValid())
            return QDateTime(date, time, known).toLocalTime();
        notes->append(QStringLiteral("time zone \"%1\" is unknown: its time is taken as local time").arg(QString::fromUtf8(tzid)));
    }
    return QDateTime(date, time);
}

const char* tzidOf(icalproperty* property)
{
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return tzid ? icalparameter_get_tzid(tzid) : nullptr;
}

// The step of a rule Kalvex! can follow, as (field, count); nothing for
// any other rule.
std::optional<std::pair<EvField, int>> plainStep(const icalrecurrencetype& rule)
{
    if (rule.count != 0 || rule.interval < 1 || hasRulePart(rule.by_second) || hasRulePart(rule.by_minute)
        || hasRulePart(rule.by_hour) || hasRulePart(rule.by_day) || hasRulePart(rule.by_month_day)
        || hasRulePart(rule.by_year_day) || hasRulePart(rule.by_week_no) || hasRulePart(rule.by_month)
        || hasRulePart(rule.by_set_pos))
        return std::nullopt;
    switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE: return std::pair{EvField::EvRecMonths, rule.interval * 12};
    case ICAL_MONTHLY_RECURRENCE: return std::pair{EvField::EvRecMonths, int(rule.interval)};
    case ICAL_WEEKLY_RECURRENCE: return std::pair{EvField::EvRecDays, rule.interval * 7};
    case ICAL_DAILY_RECURRENCE: return std::pair{EvField::EvRecDays, int(rule.interval)};
    case ICAL_HOURLY_RECURRENCE: return std::pair{EvField::EvRecHours, int(rule.interval)};
    case ICAL_MINUTELY_RECURRENCE: return std::pair{EvField::EvRecMinutes, int(rule.interval)};
    default: return std::nullopt;
    }
}

// An X-KALVEX- value in the JSON form of its field.
std::optional<QJsonValue> jsonValue(EvField field, const QString& text)
{
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Int16:
    case EvFieldType::Int32: {
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok ? std::optional<QJsonValue>(n) : std::nullopt;
    }
    case EvFieldType::Bool:
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return QJsonValue(true);
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return QJsonValue(false);
        return std::nullopt;
    default:
        return QJsonValue(text);
    }
}

QString propertyText(icalproperty* property, bool* notUtf8)
{
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return QString();
    if (icalvalue_isa(value) == ICAL_TEXT_VALUE)
        return decoded(icalvalue_get_text(value), notUtf8);
    return decoded(icalproperty_get_value_as_string(property), notUtf8);
}

// An X- value as the TEXT it was escaped from.
QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text.at(i);
            continue;
        }
        const QChar next = text.at(++i);
        out += next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char('\n')) : next;
    }
    return out;
}

bool percentEncoded(icalproperty* property)
{
    for (icalparameter* p = icalproperty_get_first_parameter(property, ICAL_X_PARAMETER); p;
         p = icalproperty_get_next_parameter(property, ICAL_X_PARAMETER)) {
        if (qstricmp(icalparameter_get_xname(p), IcsKalvexProps::kEncoding) == 0
            && qstricmp(icalparameter_get_xvalue(p), IcsKalvexProps::kPercent) == 0)
            return true;
    }
    return false;
}

class Reader {
public:
    explicit Reader(IcsImport::Result& result)
        : m_result(result)
    {
    }
    void calendar(icalcomponent* calendar);

private:
    void item(icalcomponent* item, icalcomponent* calendar);
    void warn(const QString& name, const QString& what)
    {
        m_result.warnings << QStringLiteral("\"%1\": %2").arg(name, what);
    }

    IcsImport::Result& m_result;
};

void Reader::calendar(icalcomponent* calendar)
{
    // In the order of the file.
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT || icalcomponent_isa(c) == ICAL_VTODO_COMPONENT)
            item(c, calendar);
    }
}

void Reader::item(icalcomponent* item, icalcomponent* calendar)
{
    bool notUtf8 = false;
    QStringList notes;
    icalproperty* summary = icalcomponent_get_first_property(item, ICAL_SUMMARY_PROPERTY);
    const QString name = summary ? propertyText(summary, &notUtf8) : QString();
    if (icalcomponent_get_first_property(item, ICAL_RECURRENCEID_PROPERTY)) {
        warn(name, QStringLiteral("skipped: a changed occurrence of a recurring event (RECURRENCE-ID)"));
        return;
    }
    icalproperty* start = icalcomponent_get_first_property(item, ICAL_DTSTART_PROPERTY);
    if (!start) {
        warn(name, QStringLiteral("skipped: it has no start (DTSTART)"));
        return;
    }
    const std::optional<QDateTime> due = localTime(icalproperty_get_dtstart(start), tzidOf(start), calendar, &notes);
    if (!due || !due->isValid()) {
        warn(name, QStringLiteral("skipped: its start is not a date from the year 1 to 9999"));
        return;
    }

    EvRecord record;
    record.setString(EvField::EvName, name);
    record.setDate(EvField::EvDate, due->date());
    record.setTime(EvField::EvTime, due->time());
    record.setInteger(EvField::EvType, 0);
    record.setBool(EvField::EvRec, false);
    icalproperty* uid = icalcomponent_get_first_property(item, ICAL_UID_PROPERTY);
    if (uid && icalproperty_get_uid(uid) && *icalproperty_get_uid(uid)) {
        record.setUid(decoded(icalproperty_get_uid(uid), &notUtf8));
    } else {
        // Without a UID the item's own text names it, so that a second
        // import still finds it.
        char* text = icalcomponent_as_ical_string_r(item);
        record.setUid(QStringLiteral("sha1-%1").arg(
            QString::fromLatin1(QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Sha1).toHex())));
        icalmemory_free_buffer(text);
    }

    icalproperty* rrule = icalcomponent_get_first_property(item, ICAL_RRULE_PROPERTY);
    if (rrule) {
        const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        const auto step = icalcomponent_get_next_property(item, ICAL_RRULE_PROPERTY) ? std::nullopt : plainStep(rule);
        if (!step) {
            notes << QStringLiteral("its rule (%1) has no Kalvex! step: only the first occurrence is taken")
                         .arg(decoded(icalproperty_get_value_as_string(rrule), &notUtf8));
        } else {
            record.setBool(EvField::EvRec, true);
            for (EvField f : {EvField::EvRecMonths, EvField::EvRecDays, EvField::EvRecHours, EvField::EvRecMinutes})
                record.setInteger(f, f == step->first ? step->second : 0);
            if (!icaltime_is_null_time(rule.until)) {
                const std::optional<QDateTime> until = localTime(rule.until, tzidOf(start), calendar, &notes);
                if (until) {
                    // Kalvex! ends at a date: the last one on which the rule
                    // still places the event's time.
                    QDate end = until->date();
                    if (!rule.until.is_date && step->first != EvField::EvRecHours && step->first != EvField::EvRecMinutes
                        && until->time() < due->time())
                        end = end.addDays(-1);
                    record.setBool(EvField::EVRecUseFinDate, true);
                    record.setDate(EvField::EvRecFinDate, end);
                }
            }
            if (step->first == EvField::EvRecMonths && due->date().day() > 28)
                notes << QStringLiteral("after a month without day %1 Kalvex! takes the month's last day and keeps it")
                             .arg(due->date().day());
            if (icalcomponent_get_first_property(item, ICAL_EXDATE_PROPERTY)
                || icalcomponent_get_first_property(item, ICAL_RDATE_PROPERTY))
                notes << QStringLiteral("its added and left-out dates (RDATE, EXDATE) are not taken");
        }
    }

    for (icalcomponent* alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(item, ICAL_VALARM_COMPONENT)) {
        icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        icalproperty* attach = icalcomponent_get_first_property(alarm, ICAL_ATTACH_PROPERTY);
        if (!action || icalproperty_get_action(action) != ICAL_ACTION_AUDIO || !attach)
            continue;
        icalattach* a = icalproperty_get_attach(attach);
        if (a && icalattach_get_is_url(a)) {
            const QUrl url(decoded(icalattach_get_url(a), &notUtf8));
            if (url.isLocalFile())
                record.setString(EvField::EvCS, url.toLocalFile());
        }
    }

    QJsonObject fields;
    for (icalproperty* p = icalcomponent_get_first_property(item, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(item, ICAL_X_PROPERTY)) {
        const QByteArray xname(icalproperty_get_x_name(p));
        if (!xname.toUpper().startsWith(IcsKalvexProps::kPrefix))
            continue;
        const auto field = EvFieldCatalog::find(QString::fromLatin1(xname.mid(qsizetype(sizeof IcsKalvexProps::kPrefix) - 1)));
        if (!field) {
            notes << QStringLiteral("%1 is not known and left out").arg(QString::fromLatin1(xname));
            continue;
        }
        QString text = unescaped(propertyText(p, &notUtf8));
        if (percentEncoded(p))
            text = QUrl::fromPercentEncoding(text.toLatin1());
        const std::optional<QJsonValue> value = jsonValue(*field, text);
        if (!value) {
            warn(name, QStringLiteral("skipped: %1 has a bad value").arg(QString::fromLatin1(xname)));
            return;
        }
        fields.insert(EvFieldCatalog::name(*field), *value);
    }
    QString error;
    if (!EvJson::applyFields(fields, record, &error)) {
        warn(name, QStringLiteral("skipped: %1").arg(error));
        return;
    }
    error = EventEdits::problemWith(record);
    if (!error.isEmpty()) {
        warn(name, QStringLiteral("skipped: %1").arg(error));
        return;
    }
    if (notUtf8)
        notes << QStringLiteral("its text is not UTF-8 and was read as Latin-1");
    for (const QString& note : notes)
        warn(record.text(EvField::EvName), note);
    m_result.records.push_back(std::move(record));
}

bool looksLikeICalendar(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r' || bytes.at(i) == '\n'))
        ++i;
    return bytes.mid(i, 15).compare("BEGIN:VCALENDAR", Qt::CaseInsensitive) == 0;
}

} // namespace

IcsImport::Result IcsImport::read(const QByteArray& bytes)
{
    Result result;
    if (bytes.size() > kMaxBytes) {
        result.error = QStringLiteral("the file is larger than %1 MiB").arg(kMaxBytes >> 20);
        return result;
    }
    if (!looksLikeICalendar(bytes)) {
        result.error = QStringLiteral("not an iCalendar file: it does not begin with BEGIN:VCALENDAR");
        return result;
    }
    icalerror_set_errors_are_fatal(0);
    // Only the bytes before a NUL reach the parser, as with any C string.
    icalcomponent* root = icalparser_parse_string(bytes.constData());
    if (!root) {
        result.error = QStringLiteral("not an iCalendar file: it cannot be parsed");
        return result;
    }
    Reader reader(result);
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        reader.calendar(root);
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            reader.calendar(c);
    }
    icalcomponent_free(root);
    result.ok = true;
    return result;
}
