/*
 * Builds one UID per record: the record's own UID when set, otherwise a SHA-1 of its JSON with
 * date and time cleared, cut to 20 hex digits.
 */
#include "events/EvUids.h"

#include "events/EvJson.h"

#include <QCryptographicHash>
#include <QHash>

QStringList EvUids::of(const std::vector<const EvRecord*>& records)
{
    QStringList uids;
    QHash<QByteArray, int> seen;
    for (const EvRecord* record : records) {
        if (!record->uid().isEmpty()) {
            uids.append(record->uid());
            continue;
        }
        // The next occurrence moves each time the event fires.
        EvRecord what = *record;
        what.clear(EvField::EvDate);
        what.clear(EvField::EvTime);
        const QByteArray hash = QCryptographicHash::hash(EvJson::record(what, 0), QCryptographicHash::Sha1).toHex().left(20);
        // Repeats of the same hash get suffixes by count: the first none, then -1, -2.
        const int n = seen[hash]++;
        uids.append(QStringLiteral("kalvex-%1%2@kalvex").arg(QString::fromLatin1(hash), n == 0 ? QString() : QStringLiteral("-%1").arg(n)));
    }
    return uids;
}
