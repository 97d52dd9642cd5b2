#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <ostream>

// Readable GoogleTest messages for the Qt values the event tests compare.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(QDate date, std::ostream* os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(QTime time, std::ostream* os)
{
    *os << time.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

inline void PrintTo(const QDateTime& dateTime, std::ostream* os)
{
    *os << dateTime.toString(Qt::ISODateWithMs).toStdString();
}
