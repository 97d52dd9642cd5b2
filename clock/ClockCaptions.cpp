#include "clock/ClockCaptions.h"

QString ClockCaptions::SecItem(bool secondsShown)
{
    return secondsShown ? QStringLiteral("Hide &seconds") : QStringLiteral("Show &seconds");
}

QString ClockCaptions::H24item(bool twentyFourHour)
{
    return twentyFourHour ? QStringLiteral("1&2-hour format") : QStringLiteral("&24-hour format");
}
