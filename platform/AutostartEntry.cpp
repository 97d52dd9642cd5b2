#include "platform/AutostartEntry.h"

#include "platform/EventFolder.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QStringList>

namespace {

constexpr qint64 kMaxEntrySize = 64 * 1024;

// Keys of the [Desktop Entry] group that switch the entry off.
bool turnsOff(const QByteArray& text)
{
    bool inMainGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
}

} // namespace

AutostartEntry::AutostartEntry(QString folder)
    : m_folder(std::move(folder))
{
}

QString AutostartEntry::userFolder(const QProcessEnvironment& env)
{
    const QString config = EventFolder::xdgFolder(env, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/.config"));
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

QString AutostartEntry::path() const
{
    return m_folder + QLatin1Char('/') + kFileName;
}

bool AutostartEntry::isEnabled() const
{
    QByteArray text;
    if (m_folder.isEmpty() || SafeFile::read(path(), kMaxEntrySize, text) != SafeFile::ReadStatus::Ok)
        return true;
    return !turnsOff(text);
}

bool AutostartEntry::setEnabled(bool enabled, QString* error)
{
    if (m_folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no home folder for the autostart entry");
        return false;
    }
    if (enabled) {
        if (isEnabled())
            return true;
        QFile file(path());
        if (file.remove())
            return true;
        if (error)
            *error = QStringLiteral("cannot remove %1: %2").arg(path(), file.errorString());
        return false;
    }
    if (!SafeFile::makePrivateFolders(m_folder, error))
        return false;
    const QByteArray entry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Kalvex!\n"
                             "Exec=kalvex\n"
                             "Hidden=true\n";
    return SafeFile::write(path(), entry, error);
}
