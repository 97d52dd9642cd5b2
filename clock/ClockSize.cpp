#include "clock/ClockSize.h"

#include <algorithm>

int ClockSize::width(int fontSize, bool seconds, bool twelveHour, int designatorLength)
{
    int characters = seconds ? 7 : 5;
    if (twelveHour)
        characters += designatorLength + (seconds ? 1 : 0);
    return characters * fontSize;
}

int ClockSize::height(int fontSize)
{
    return fontSize + 4;
}

QSize ClockSize::size(int fontSize, bool seconds, bool twelveHour, int designatorLength)
{
    return QSize(width(fontSize, seconds, twelveHour, designatorLength), height(fontSize));
}

int ClockSize::designatorLength(const QString& am, const QString& pm)
{
    return int(std::max(am.size(), pm.size()));
}

int ClockSize::saneFontSize(int fontSize)
{
    return std::clamp(fontSize, kMinFontSize, kMaxFontSize);
}
