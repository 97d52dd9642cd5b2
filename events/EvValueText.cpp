/*
 * Converts dates, times and booleans to and from fixed text: yyyy-MM-dd dates, HH:mm:ss times with
 * .zzz milliseconds only when nonzero, and True/False. Parsing checks length and separators, reads
 * digit runs, then lets QDate and QTime reject impossible values.
 */
#include "events/EvValueText.h"

namespace {

// The value of text[from, from + count) when it is all ASCII digits.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Digits only, with no sign; runs here are at most four digits, so int cannot overflow.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QString EvValueText::formatDate(QDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString EvValueText::formatTime(QTime time)
{
    // A time with zero milliseconds is written without the fraction; parseTime reads both forms.
    return time.toString(time.msec() == 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm:ss.zzz"));
}

QString EvValueText::formatBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<QDate> EvValueText::parseDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto y = digits(text, 0, 4);
    const auto m = digits(text, 5, 2);
    const auto d = digits(text, 8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    const QDate date(*y, *m, *d);
    // Month 13, or day 31 of a 30-day month, passes the digit checks; QDate rejects it here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> EvValueText::parseTime(QStringView text)
{
    if ((text.size() != 8 && text.size() != 12) || text[2] != u':' || text[5] != u':')
        return std::nullopt;
    const auto h = digits(text, 0, 2);
    const auto m = digits(text, 3, 2);
    const auto s = digits(text, 6, 2);
    std::optional<int> ms = 0;
    // Twelve characters need a dot at 8 followed by three digits; eight characters mean zero
    // milliseconds.
    if (text.size() == 12)
        ms = text[8] == u'.' ? digits(text, 9, 3) : std::nullopt;
    if (!h || !m || !s || !ms)
        return std::nullopt;
    const QTime time(*h, *m, *s, *ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<bool> EvValueText::parseBool(QStringView text)
{
    // Case-insensitive, so TRUE and false both parse; any other text, empty included, gives
    // nullopt.
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}
