#include "platform/DefaultBrowser.h"

#include "platform/ExecutableSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QStringList kSchemes{QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https")};

// The value of key in [section] of a desktop-style file ("" section: any),
// or a null string.
QString iniValue(const QString& file, const QString& section, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    QString current;
    const QString prefix = key + QLatin1Char('=');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            current = line;
            continue;
        }
        if ((section.isEmpty() || current == section) && line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

QStringList splitDirs(const QString& value, const QString& fallback)
{
    QStringList dirs = (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// The first word of a desktop entry's Exec line, quotes removed.
QString execProgram(const QString& exec)
{
    const QString text = exec.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? QString() : text.mid(1, end - 1);
    }
    return text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

} // namespace

DefaultBrowser::DefaultBrowser(QProcessEnvironment environment)
    : m_env(std::move(environment))
{
}

QString DefaultBrowser::program() const
{
    for (const QString& scheme : kSchemes) {
        if (QString found = fromMimeApps(scheme); !found.isEmpty())
            return found;
    }
    for (const QString& scheme : kSchemes) {
        if (QString found = fromCaches(scheme); !found.isEmpty())
            return found;
    }
    return fromBrowserVariable();
}

QStringList DefaultBrowser::dataDirs() const
{
    const QString home = m_env.value(QStringLiteral("HOME"));
    const QString dataHome = m_env.value(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    return QStringList{dataHome}
        + splitDirs(m_env.value(QStringLiteral("XDG_DATA_DIRS")), QStringLiteral("/usr/local/share:/usr/share"));
}

QString DefaultBrowser::fromMimeApps(const QString& scheme) const
{
    const QString home = m_env.value(QStringLiteral("HOME"));
    QStringList dirs{m_env.value(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"))};
    dirs += splitDirs(m_env.value(QStringLiteral("XDG_CONFIG_DIRS")), QStringLiteral("/etc/xdg"));
    for (const QString& data : dataDirs())
        dirs.append(data + QStringLiteral("/applications"));

    QStringList names;
    const QStringList desktops =
        m_env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    names.append(QStringLiteral("mimeapps.list"));

    for (const QString& dir : dirs) {
        for (const QString& name : names) {
            const QString entries = iniValue(dir + QLatin1Char('/') + name, QStringLiteral("[Default Applications]"), scheme);
            for (const QString& id : entries.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (QString found = desktopEntryProgram(id.trimmed()); !found.isEmpty())
                    return found;
            }
        }
    }
    return {};
}

QString DefaultBrowser::fromCaches(const QString& scheme) const
{
    for (const QString& data : dataDirs()) {
        for (const char* name : {"defaults.list", "mimeinfo.cache"}) {
            const QString entries =
                iniValue(data + QStringLiteral("/applications/") + QLatin1String(name), QString(), scheme);
            const QString first = entries.section(QLatin1Char(';'), 0, 0).trimmed();
            if (!first.isEmpty())
                return desktopEntryProgram(first);
        }
    }
    return {};
}

QString DefaultBrowser::fromBrowserVariable() const
{
    // $BROWSER: commands separated by colons; the first that exists is used.
    for (const QString& command : m_env.value(QStringLiteral("BROWSER")).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QString found = executable(command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
            !found.isEmpty())
            return found;
    }
    return {};
}

QString DefaultBrowser::desktopEntryProgram(const QString& desktopId) const
{
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return {};
    for (const QString& data : dataDirs()) {
        const QString file = data + QStringLiteral("/applications/") + desktopId;
        if (!QFileInfo(file).isFile())
            continue;
        return executable(execProgram(iniValue(file, QStringLiteral("[Desktop Entry]"), QStringLiteral("Exec"))));
    }
    return {};
}

QString DefaultBrowser::executable(const QString& command) const
{
    // A browser named by a relative path is not one we can trust to exist.
    if (command.contains(QLatin1Char('/')) && !QDir::isAbsolutePath(command))
        return {};
    return ExecutableSearch::find(command, m_env.value(QStringLiteral("PATH")), QDir::rootPath());
}
