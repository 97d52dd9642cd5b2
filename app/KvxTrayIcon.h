#pragma once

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

    // Tests decide whether the main window finds a notification area;
    // nothing gives the desktop's answer again.
    static void setTrayAvailableForTests(std::optional<bool> available);
    static std::optional<bool> trayAvailableForTests();
};
