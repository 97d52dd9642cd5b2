#pragma once

#include <QIcon>
#include <QSystemTrayIcon>

#include <optional>

// The program's icon in the notification area. Its image and hint show
// whether event processing is disabled.
class KvxTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    explicit KvxTrayIcon(QObject* parent = nullptr);

    // "KVX_ICON_DISABLED" and "Kalvex! (disabled)", or "KVX_ICON_ENABLED" and
    // "Kalvex!".
    void showState(bool disabled);

    // The icon of a state: the icon theme's by name, so that a tray that
    // draws it larger than 16 pixels (a large panel, a scaled screen) gets a
    // picture drawn at that size, and a StatusNotifierItem host can look
    // the name up itself; the program's own pictures where the theme lacks
    // it, "KVX_ICON_ENABLED" or "KVX_ICON_DISABLED" at 16 pixels.
    static QIcon stateIcon(bool disabled);

    // Tests decide whether the main window finds a notification area;
    // nothing gives the desktop's answer again.
    static void setTrayAvailableForTests(std::optional<bool> available);
    static std::optional<bool> trayAvailableForTests();
};
