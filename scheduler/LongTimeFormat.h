#pragma once

#include <QString>

// The time format of the line a notification shows: the user's long time
// format without its time-zone part, since an event's time is a plain time
// of day on the local clock.
class LongTimeFormat {
public:
    // QLocale::system()'s long time format, time zone removed.
    static QString system();
    // `format` (a QTime format string) with every time-zone token ("t",
    // "tt", ... outside quotes) and the blanks next to it removed.
    static QString withoutTimeZone(const QString& format);
};
