#include "kvxdat/EventCommands.h"

#include "events/EvFile.h"
#include "events/EvJson.h"
#include "ical/IcsExport.h"
#include "ical/IcsImport.h"
#include "platform/SafeFile.h"
#include "events/EvTable.h"
#include "events/EventEdits.h"
#include "platform/EventFolder.h"
#include "platform/FileHive.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "settings/SettingsStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>

namespace {

constexpr int kExitFailure = 1;

const QString kName = QStringLiteral("org.kalvex.Kalvex");
const QString kPath = QStringLiteral("/org/kalvex/Kalvex");
const QString kInterface = QStringLiteral("org.kalvex.Kalvex1");

// Long enough for a large table to be listed; a copy that hangs must not
// keep a script waiting for ever.
constexpr int kCallTimeoutMs = 60000;

int fail(const QString& message)
{
    std::fprintf(stderr, "kvxdat: %s\n", qUtf8Printable(message));
    return kExitFailure;
}

bool put(const QByteArray& text)
{
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size())
        && std::fflush(stdout) == 0;
}

// One line per event for a person: id, date, time and name.
QByteArray listLines(const QByteArray& json)
{
    QByteArray out;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject event = value.toObject();
        out += QStringLiteral("%1\t%2 %3\t%4\n")
                   .arg(qint64(event.value(QStringLiteral("id")).toDouble()))
                   .arg(event.value(QStringLiteral("EvDate")).toString(), event.value(QStringLiteral("EvTime")).toString(),
                       event.value(QStringLiteral("EvName")).toString())
                   .toUtf8();
    }
    return out;
}

// A held lock means a copy of Kalvex! runs for these files: its bus name
// (the unique one it noted, else the well-known one) answers for them.
class Target {
public:
    explicit Target(const EventCommands::Files& files)
        : m_lock(QStringList{files.hive, files.eventFile})
    {
        m_running = m_lock.acquire() == SingleInstance::Outcome::HeldByAnother;
        if (m_running) {
            const QString noted = QString::fromUtf8(SingleInstance::readNote(files.hive));
            m_service = noted.isEmpty() ? kName : noted;
        }
    }
    bool running() const { return m_running; }

    // The call's reply; on an error, false with the message to show.
    bool call(const QString& method, const QVariantList& args, QDBusMessage* reply, QString* error) const
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            *error = QStringLiteral("Kalvex! is running, but there is no session bus to reach it");
            return false;
        }
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, kPath, kInterface, method);
        message.setArguments(args);
        *reply = bus.call(message, QDBus::Block, kCallTimeoutMs);
        if (reply->type() == QDBusMessage::ReplyMessage)
            return true;
        const QString name = reply->errorName();
        if (name.startsWith(QStringLiteral("org.kalvex.")))
            *error = reply->errorMessage();
        else
            *error = QStringLiteral("Kalvex! is running but did not answer on the session bus: %1").arg(reply->errorMessage());
        return false;
    }

private:
    SingleInstance m_lock;
    bool m_running = false;
    QString m_service;
};

} // namespace

EventCommands::EventCommands(Files files)
    : m_files(std::move(files))
{
}

namespace {

// The event file as a table, for the changes made without a running copy.
// Positions in the file, counting from 1, are the identities: the ones a
// copy starting now would give.
bool loadTable(const EventCommands::Files& files, EvTable& table, QString* error)
{
    if (files.eventFile.isEmpty()) {
        *error = QStringLiteral("there is nowhere to keep events");
        return false;
    }
    EvRecordList records;
    const EvFile::ReadStatus status = EvFile::read(files.eventFile, records, error);
    if (status != EvFile::ReadStatus::Ok && status != EvFile::ReadStatus::Missing)
        return false;
    table.replaceRecords(std::move(records));
    return true;
}

bool saveTable(const EventCommands::Files& files, const EvTable& table, QString* error)
{
    if (!files.besideProgram) {
        const QString problem = EventFolder::prepare(files.eventFolder);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("cannot keep events in %1: %2").arg(files.eventFolder, problem);
            return false;
        }
    }
    return EvFile::write(files.eventFile, table.recordsInStoredOrder(), error);
}

} // namespace

int EventCommands::list(bool asJson)
{
    Target target(m_files);
    QByteArray json;
    QString error;
    if (target.running()) {
        QDBusMessage reply;
        if (!target.call(QStringLiteral("ListEvents"), {}, &reply, &error))
            return fail(error);
        json = reply.arguments().value(0).toString().toUtf8();
    } else {
        EvTable table;
        if (!loadTable(m_files, table, &error))
            return fail(error);
        json = EventEdits::list(table);
    }
    if (!put(asJson ? json : listLines(json)))
        return fail(QStringLiteral("cannot write to standard output"));
    return 0;
}

int EventCommands::add(const QByteArray& json)
{
    Target target(m_files);
    QString error;
    quint64 id = 0;
    if (target.running()) {
        QDBusMessage reply;
        if (!target.call(QStringLiteral("AddEvent"), {QString::fromUtf8(json)}, &reply, &error))
            return fail(error);
        id = reply.arguments().value(0).toULongLong();
    } else {
        EvTable table;
        if (!loadTable(m_files, table, &error))
            return fail(error);
        const std::optional<quint64> added = EventEdits::add(table, json, &error);
        if (!added)
            return fail(error);
        if (!saveTable(m_files, table, &error))
            return fail(error);
        id = *added;
    }
    if (!put(QByteArray::number(id) + '\n'))
        return fail(QStringLiteral("cannot write to standard output"));
    return 0;
}

int EventCommands::remove(const QString& idText)
{
    bool ok = false;
    const quint64 id = idText.toULongLong(&ok);
    if (!ok || id == 0)
        return fail(QStringLiteral("\"%1\" is not an event id: `kvxdat list` shows them").arg(idText));
    Target target(m_files);
    QString error;
    if (target.running()) {
        QDBusMessage reply;
        return target.call(QStringLiteral("RemoveEvent"), {QVariant::fromValue(qulonglong(id))}, &reply, &error)
            ? 0
            : fail(error);
    }
    EvTable table;
    if (!loadTable(m_files, table, &error) || !EventEdits::remove(table, id, &error) || !saveTable(m_files, table, &error))
        return fail(error);
    return 0;
}

int EventCommands::setEnabled(bool enabled)
{
    Target target(m_files);
    QString error;
    if (target.running()) {
        QDBusMessage reply;
        return target.call(QStringLiteral("SetEnabled"), {enabled}, &reply, &error) ? 0 : fail(error);
    }
    // The tray's Disable item is kept with the clock's settings.
    FileHive hive(m_files.hive);
    Registry registry(hive);
    if (!registry.openKey(SettingsStore::KeyPath, false))
        return fail(QStringLiteral("Kalvex! has no settings yet in %1: start it once first").arg(m_files.hive));
    if (!registry.writeBool(QStringLiteral("Disable"), !enabled) || !registry.closeKey() || !hive.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_files.hive, hive.errorString()));
    return 0;
}

int EventCommands::exportIcs(const QString& path)
{
    QString error;
    const bool toStdout = path == QLatin1String("-");
    if (!toStdout && SafeFile::writeTarget(path, &error).isEmpty())
        return fail(error);
    std::vector<EvRecord> records;
    {
        Target target(m_files);
        if (target.running()) {
            QDBusMessage reply;
            if (!target.call(QStringLiteral("ListEvents"), {}, &reply, &error))
                return fail(error);
            // The identities are the running copy's; the file has UIDs.
            QJsonArray events = QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).array();
            for (QJsonValueRef event : events) {
                QJsonObject object = event.toObject();
                object.remove(QStringLiteral("id"));
                event = object;
            }
            if (!EvJson::read(QJsonDocument(events).toJson(), records, &error))
                return fail(error);
        } else {
            EvTable table;
            if (!loadTable(m_files, table, &error))
                return fail(error);
            for (const EvRecord* record : table.recordsInStoredOrder())
                records.push_back(*record);
        }
    }
    std::vector<const EvRecord*> rows;
    for (const EvRecord& record : records)
        rows.push_back(&record);
    const IcsExport::Result ics
        = IcsExport::write(rows, QTimeZone::systemTimeZoneId(), QDateTime::currentDateTimeUtc());
    for (const QString& line : ics.partial)
        std::fprintf(stderr, "kvxdat: other programs will see only part of %s\n", qUtf8Printable(line));
    if (toStdout)
        return put(ics.text) ? 0 : fail(QStringLiteral("cannot write to standard output"));
    if (!SafeFile::write(path, ics.text, &error))
        return fail(error);
    return 0;
}

int EventCommands::importIcs(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (path == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read standard input"));
        bytes = in.read(IcsImport::kMaxBytes + 1);
    } else if (SafeFile::read(path, IcsImport::kMaxBytes, bytes, &error) != SafeFile::ReadStatus::Ok) {
        return fail(error);
    }
    const IcsImport::Result ics = IcsImport::read(bytes);
    if (!ics.ok)
        return fail(QStringLiteral("%1: %2").arg(path, ics.error));
    for (const QString& line : ics.warnings)
        std::fprintf(stderr, "kvxdat: %s\n", qUtf8Printable(line));
    const QByteArray json = EvJson::write(ics.records);

    Target target(m_files);
    std::vector<quint64> ids;
    if (target.running()) {
        QDBusMessage reply;
        if (!target.call(QStringLiteral("AddEvents"), {QString::fromUtf8(json)}, &reply, &error))
            return fail(error);
        for (qulonglong id : qdbus_cast<QList<qulonglong>>(reply.arguments().value(0)))
            ids.push_back(id);
    } else {
        EvTable table;
        if (!loadTable(m_files, table, &error))
            return fail(error);
        const std::optional<std::vector<quint64>> added = EventEdits::addAll(table, json, &error);
        if (!added)
            return fail(error);
        if (!added->empty() && !saveTable(m_files, table, &error))
            return fail(error);
        ids = *added;
    }
    const size_t known = ics.records.size() - ids.size();
    std::fprintf(stderr, "kvxdat: %zu events added%s\n", ids.size(),
        known ? qPrintable(QStringLiteral(", %1 imported before").arg(known)) : "");
    QByteArray out;
    for (quint64 id : ids)
        out += QByteArray::number(id) + '\n';
    return put(out) ? 0 : fail(QStringLiteral("cannot write to standard output"));
}

QString EventCommands::refuseLiveFile(const QString& path)
{
    // Only a file a copy has locked has a lock beside it; no lock file is
    // made beside any other.
    if (!QFileInfo::exists(SingleInstance::lockPathFor(path)))
        return QString();
    static SingleInstance lock(QStringList{path});
    if (lock.acquire() == SingleInstance::Outcome::Acquired)
        return QString();
    return QStringLiteral("Kalvex! is running with %1 and would write over it at its next save; "
                          "change its events with `kvxdat add` and `kvxdat remove` instead")
        .arg(path);
}
