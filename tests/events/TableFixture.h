#pragma once

#include "events/EvTable.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

// Small helpers that fill and read an event table the way callers do.
namespace tablefixture {

// Appends and posts one event; returns its identity.
inline quint64 addEvent(EvTable& table, const QString& name, QDate date = QDate(2024, 1, 1), QTime time = QTime(12, 0))
{
    table.append();
    const quint64 id = table.currentId();
    if (!name.isNull())
        table.setString(EvField::EvName, name);
    table.setDate(EvField::EvDate, date);
    table.setTime(EvField::EvTime, time);
    table.post();
    return id;
}

// Names in active index order, read through the scan accessors.
inline std::vector<QString> names(const EvTable& table)
{
    std::vector<QString> result;
    for (int pos = 0; pos < table.recordCount(); ++pos)
        result.push_back(table.recordAt(pos).text(EvField::EvName));
    return result;
}

// Names in active index order, read by moving the cursor.
inline std::vector<QString> scannedNames(EvTable& table)
{
    std::vector<QString> result;
    for (table.first(); !table.eof(); table.next())
        result.push_back(table.asString(EvField::EvName));
    return result;
}

} // namespace tablefixture
