#pragma once

#include <QString>

// Captions of the clock menu items that toggle: each names what the item
// will do next.
class ClockCaptions {
public:
    static QString SecItem(bool secondsShown);
    static QString H24item(bool twentyFourHour);
};
