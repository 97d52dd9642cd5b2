#pragma once

#include <QString>

// What the tray shows of the program's state: the captions of the tray menu
// items that toggle (each names what the item will do next), and the icon
// and hint of the two states of event processing.
class TrayCaptions {
public:
    static QString ClockItem(bool clockShown);
    static QString StickItem(bool stickerShown);
    static QString CalItem(bool calendarShown);
    static QString DisItem(bool disabled);
    static QString hint(bool disabled);
    // The resource path of the icon, 16 by 16 pixels.
    static QString icon(bool disabled);
    // The icon's name in the desktop's icon theme, and the resource folder
    // of the same picture at every size the theme is installed in.
    static QString iconName(bool disabled);
    static QString iconFolder(bool disabled);
};
