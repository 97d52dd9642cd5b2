#include "events/EventEdits.h"

#include "events/EvJson.h"
#include "events/EvTable.h"
#include "events/EvUids.h"
#include "events/EventType.h"

#include <QSet>

namespace {

const QString kId = QStringLiteral("id");

// One JSON object, not too large to read.
std::optional<QJsonObject> parseObject(const QByteArray& json, QString* error)
{
    if (json.size() > EventEdits::kMaxEventJson) {
        *error = QStringLiteral("the event takes more than %1 bytes of JSON").arg(EventEdits::kMaxEventJson);
        return std::nullopt;
    }
    const std::optional<QJsonDocument> document = EvJson::parse(json, error);
    if (!document)
        return std::nullopt;
    if (!document->isObject()) {
        *error = QStringLiteral("expected one JSON object: an event");
        return std::nullopt;
    }
    return document->object();
}

// The table's cursor goes back where it was once the change is made.
class KeepCursor {
public:
    explicit KeepCursor(EvTable& table)
        : m_table(table)
        , m_id(table.currentId())
    {
    }
    ~KeepCursor()
    {
        if (m_id != 0 && m_table.currentId() != m_id)
            m_table.locateId(m_id);
    }

private:
    EvTable& m_table;
    quint64 m_id;
};

} // namespace

QByteArray EventEdits::list(const EvTable& table)
{
    const std::vector<const EvRecord*> records = table.recordsInStoredOrder();
    QByteArray out = EvJson::begin();
    for (size_t i = 0; i < records.size(); ++i)
        out.append(EvJson::record(*records[i], i, records[i]->id()));
    return out + EvJson::end(records.size());
}

QString EventEdits::problemWith(const EvRecord& record)
{
    if (record.isNull(EvField::EvDate))
        return QStringLiteral("EvDate is missing: an event needs a date");
    if (record.isNull(EvField::EvTime))
        return QStringLiteral("EvTime is missing: an event needs a time");
    if (record.isNull(EvField::EvType) || EventTypes::caption(record.number(EvField::EvType)).isEmpty())
        return QStringLiteral("EvType must be one of 0 to %1").arg(EventTypes::kCount - 1);
    return QString();
}

std::optional<quint64> EventEdits::add(EvTable& table, const QByteArray& json, QString* error)
{
    const std::optional<QJsonObject> object = parseObject(json, error);
    if (!object)
        return std::nullopt;
    if (object->contains(kId)) {
        *error = QStringLiteral("a new event has no id: the program gives it one");
        return std::nullopt;
    }
    EvRecord record;
    if (!EvJson::applyFields(*object, record, error))
        return std::nullopt;
    *error = problemWith(record);
    if (!error->isEmpty())
        return std::nullopt;
    KeepCursor keep(table);
    table.append();
    const quint64 id = table.currentId();
    storeInto(table, record);
    table.post();
    return id;
}

bool EventEdits::update(EvTable& table, quint64 id, const QByteArray& json, QString* error)
{
    const int position = table.positionOf(id);
    if (position < 0) {
        *error = QStringLiteral("no event has the id %1").arg(id);
        return false;
    }
    std::optional<QJsonObject> object = parseObject(json, error);
    if (!object)
        return false;
    if (object->contains(kId)) {
        const QJsonValue given = object->value(kId);
        if (!given.isDouble() || given.toDouble() != double(id)) {
            *error = QStringLiteral("the id in the event is not %1; an event keeps its id").arg(id);
            return false;
        }
        object->remove(kId);
    }
    EvRecord record = table.recordAt(position);
    if (!EvJson::applyFields(*object, record, error))
        return false;
    *error = problemWith(record);
    if (!error->isEmpty())
        return false;
    KeepCursor keep(table);
    table.locateId(id);
    table.edit();
    storeInto(table, record);
    table.post();
    return true;
}

bool EventEdits::remove(EvTable& table, quint64 id, QString* error)
{
    if (table.positionOf(id) < 0) {
        *error = QStringLiteral("no event has the id %1").arg(id);
        return false;
    }
    const quint64 cursor = table.currentId();
    table.locateId(id);
    table.deleteRecord();
    if (cursor != id)
        table.locateId(cursor);
    return true;
}

std::optional<std::vector<quint64>> EventEdits::addAll(EvTable& table, const QByteArray& json, QString* error)
{
    if (json.size() > kMaxEventsJson) {
        *error = QStringLiteral("the events take more than %1 bytes of JSON").arg(kMaxEventsJson);
        return std::nullopt;
    }
    const std::optional<QJsonArray> array = EvJson::parseArray(json, error);
    if (!array)
        return std::nullopt;
    const QStringList present = EvUids::of(table.recordsInStoredOrder());
    QSet<QString> known(present.begin(), present.end());
    std::vector<EvRecord> records;
    for (qsizetype i = 0; i < array->size(); ++i) {
        EvRecord record;
        QString why = array->at(i).toObject().contains(kId)
            ? QStringLiteral("a new event has no id: the program gives it one")
            : EvJson::readElement(array->at(i), record);
        if (why.isEmpty())
            why = problemWith(record);
        if (!why.isEmpty()) {
            *error = QStringLiteral("event %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        }
        if (!record.uid().isEmpty()) {
            if (known.contains(record.uid()))
                continue;
            known.insert(record.uid());
        }
        records.push_back(std::move(record));
    }
    KeepCursor keep(table);
    std::vector<quint64> ids;
    ids.reserve(records.size());
    for (const EvRecord& record : records) {
        table.append();
        ids.push_back(table.currentId());
        storeInto(table, record);
        table.post();
    }
    return ids;
}

void EventEdits::storeInto(EvTable& table, const EvRecord& record)
{
    table.setUid(record.uid());
    for (EvField field : EvFieldCatalog::all()) {
        if (record.isNull(field)) {
            table.clear(field);
            continue;
        }
        switch (EvFieldCatalog::type(field)) {
        case EvFieldType::Text:
        case EvFieldType::Memo:
            table.setString(field, record.text(field));
            break;
        case EvFieldType::Int16:
        case EvFieldType::Int32:
            table.setInteger(field, record.number(field));
            break;
        case EvFieldType::Bool:
            table.setBool(field, record.flag(field));
            break;
        case EvFieldType::Date:
            table.setDate(field, record.asDate(field));
            break;
        case EvFieldType::Time:
            table.setTime(field, record.asTime(field));
            break;
        }
    }
}
