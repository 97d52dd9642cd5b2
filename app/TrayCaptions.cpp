/*
 * Maps each state to one of two fixed strings and keeps nothing between calls, so any caption can
 * be asked for at any time. The ampersand marks the mnemonic letter Qt underlines in the menu.
 */
#include "app/TrayCaptions.h"

QString TrayCaptions::ClockItem(bool clockShown)
{
    // Both captions mark the same letter, so the item keeps the key c whether the clock is shown
    // or hidden.
    return clockShown ? QStringLiteral("Hide &clock") : QStringLiteral("Show &clock");
}

QString TrayCaptions::StickItem(bool stickerShown)
{
    return stickerShown ? QStringLiteral("Hide stick&er") : QStringLiteral("Show stick&er");
}

QString TrayCaptions::CalItem(bool calendarShown)
{
    return calendarShown ? QStringLiteral("Hide calen&dar") : QStringLiteral("Show calen&dar");
}

QString TrayCaptions::DisItem(bool disabled)
{
    // Both states mark l, so the key for this item never changes when events are switched off or
    // on.
    return disabled ? QStringLiteral("Enab&le") : QStringLiteral("Disab&le");
}

QString TrayCaptions::hint(bool disabled)
{
    return disabled ? QStringLiteral("Kalvex! (disabled)") : QStringLiteral("Kalvex!");
}

QString TrayCaptions::icon(bool disabled)
{
    // A leading colon makes Qt read the file from the program's compiled-in resources, not from
    // disk.
    return disabled ? QStringLiteral(":/icons/KVX_ICON_DISABLED") : QStringLiteral(":/icons/KVX_ICON_ENABLED");
}

QString TrayCaptions::iconName(bool disabled)
{
    return disabled ? QStringLiteral("org.kalvex.Kalvex-disabled") : QStringLiteral("org.kalvex.Kalvex");
}

QString TrayCaptions::iconFolder(bool disabled)
{
    return disabled ? QStringLiteral(":/icons/program-disabled") : QStringLiteral(":/icons/program");
}
