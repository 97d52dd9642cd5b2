#include "scheduler/LongTimeFormat.h"

#include <QLocale>

QString LongTimeFormat::system()
{
    return withoutTimeZone(QLocale::system().timeFormat(QLocale::LongFormat));
}

QString LongTimeFormat::withoutTimeZone(const QString& format)
{
    QString result;
    result.reserve(format.size());
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            continue;
        }
        if (quoted || c != QLatin1Char('t')) {
            result += c;
            continue;
        }
        // A run of t's is one zone token. Drop it with the blanks before it,
        // or after it when it opens the format.
        while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t'))
            ++i;
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        if (result.isEmpty()) {
            while (i + 1 < format.size() && format.at(i + 1).isSpace())
                ++i;
        }
    }
    return result;
}
