#pragma once

#include <QProcessEnvironment>
#include <QString>

// The user's say over the autostart entry that the program installs for
// every user (/etc/xdg/autostart/org.kalvex.Kalvex.desktop). By the XDG
// autostart rule a file of the same name in the user's own autostart folder
// replaces it; one with Hidden=true turns the start with the session off.
class AutostartEntry {
public:
    static inline const QString kFileName = QStringLiteral("org.kalvex.Kalvex.desktop");

    // folder: the user's autostart folder.
    explicit AutostartEntry(QString folder);

    // "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart".
    static QString userFolder(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

    QString path() const;
    // False while the user's file turns the entry off: Hidden=true, or
    // GNOME's X-GNOME-Autostart-enabled=false.
    bool isEnabled() const;
    // Off writes the user's file with Hidden=true; on removes a user's file
    // that turns the entry off (a copy of the user's own that does not is
    // left alone). False, with the reason, when that failed.
    bool setEnabled(bool enabled, QString* error = nullptr);

private:
    QString m_folder;
};
