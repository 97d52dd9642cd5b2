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
    // "Kalvex!": the program's own pictures until useIconTheme(), the icon
    // theme's (stateIcon) from then on.
    void showState(bool disabled);

    // From now on the icon comes from the icon theme where it has one. Not
    // done at once at start-up: reading the theme's index takes 8 ms or
    // more, which the clock's first paint need not wait for.
    void useIconTheme();

    // The icon of a state: the icon theme's by name, so that a tray that
    // draws it larger than 16 pixels (a large panel, a scaled screen) gets a
    // picture drawn at that size, and a StatusNotifierItem host can look
    // the name up itself; the program's own pictures where the theme lacks
    // it (ownIcon).
    static QIcon stateIcon(bool disabled);
    // "KVX_ICON_ENABLED" or "KVX_ICON_DISABLED" at 16 pixels, and pictures
    // drawn at their size above it.
    static QIcon ownIcon(bool disabled);

    // Tests decide whether the main window finds a notification area;
    // nothing gives the desktop's answer again.
    static void setTrayAvailableForTests(std::optional<bool> available);
    static std::optional<bool> trayAvailableForTests();

private:
    bool m_disabled = false;
    bool m_themed = false;
};
