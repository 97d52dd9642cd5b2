#include "platform/DefaultBrowser.h"

#include "platform/ExecutableSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QStringList kSchemes{QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https")};

// The value of each key in [section] of a desktop-style file ("" section:
// any), the first one found, or a null string; read in one pass.
QStringList iniValues(const QString& file, const QString& section, const QStringList& keys)
{
    QStringList values(keys.size());
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QStringList prefixes;
    for (const QString& key : keys)
        prefixes.append(key + QLatin1Char('='));
    QList<bool> found(keys.size(), false);
    QTextStream in(&f);
    QString current;
    qsizetype missing = keys.size();
    while (missing > 0 && !in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            current = line;
            continue;
        }
        if (!section.isEmpty() && current != section)
            continue;
        for (qsizetype i = 0; i < prefixes.size(); ++i) {
            if (!found.at(i) && line.startsWith(prefixes.at(i))) {
                values[i] = line.mid(prefixes.at(i).size()).trimmed();
                found[i] = true;
                --missing;
            }
        }
    }
    return values;
}

QString iniValue(const QString& file, const QString& section, const QString& key)
{
    return iniValues(file, section, {key}).constFirst();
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

// The files are read in order as a lookup reaches them, each once for
// both schemes: all of them may be asked for http before any for https.
class DefaultBrowser::SchemeDefaults {
public:
    SchemeDefaults(QStringList files, QString section)
        : m_files(std::move(files))
        , m_section(std::move(section))
    {
    }

    qsizetype fileCount() const { return m_files.size(); }

    // The value for kSchemes[scheme] in the file at index file, or a null string.
    QString value(qsizetype file, qsizetype scheme)
    {
        while (m_read.size() <= file)
            m_read.append(iniValues(m_files.at(m_read.size()), m_section, kSchemes));
        return m_read.at(file).at(scheme);
    }

private:
    QStringList m_files;
    QString m_section;
    QList<QStringList> m_read;
};

DefaultBrowser::DefaultBrowser(QProcessEnvironment environment)
    : m_env(std::move(environment))
{
    const QString home = m_env.value(QStringLiteral("HOME"));
    m_dataDirs = QStringList{m_env.value(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"))}
        + splitDirs(m_env.value(QStringLiteral("XDG_DATA_DIRS")), QStringLiteral("/usr/local/share:/usr/share"));
}

QString DefaultBrowser::program() const
{
    SchemeDefaults mimeApps(mimeAppsFiles(), QStringLiteral("[Default Applications]"));
    for (qsizetype scheme = 0; scheme < kSchemes.size(); ++scheme) {
        if (QString found = fromMimeApps(mimeApps, scheme); !found.isEmpty())
            return found;
    }
    SchemeDefaults caches(cacheFiles(), QString());
    for (qsizetype scheme = 0; scheme < kSchemes.size(); ++scheme) {
        if (QString found = fromCaches(caches, scheme); !found.isEmpty())
            return found;
    }
    return fromBrowserVariable();
}

QStringList DefaultBrowser::mimeAppsFiles() const
{
    const QString home = m_env.value(QStringLiteral("HOME"));
    QStringList dirs{m_env.value(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"))};
    dirs += splitDirs(m_env.value(QStringLiteral("XDG_CONFIG_DIRS")), QStringLiteral("/etc/xdg"));
    for (const QString& data : m_dataDirs)
        dirs.append(data + QStringLiteral("/applications"));

    // The desktop's own lists come before the common one in each folder.
    QStringList names;
    const QStringList desktops =
        m_env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    names.append(QStringLiteral("mimeapps.list"));

    QStringList files;
    for (const QString& dir : dirs) {
        for (const QString& name : names)
            files.append(dir + QLatin1Char('/') + name);
    }
    return files;
}

QStringList DefaultBrowser::cacheFiles() const
{
    QStringList files;
    for (const QString& data : m_dataDirs) {
        for (const char* name : {"defaults.list", "mimeinfo.cache"})
            files.append(data + QStringLiteral("/applications/") + QLatin1String(name));
    }
    return files;
}

QString DefaultBrowser::fromMimeApps(SchemeDefaults& files, qsizetype scheme) const
{
    for (qsizetype file = 0; file < files.fileCount(); ++file) {
        const QString entries = files.value(file, scheme);
        for (const QString& id : entries.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (QString found = desktopEntryProgram(id.trimmed()); !found.isEmpty())
                return found;
        }
    }
    return {};
}

QString DefaultBrowser::fromCaches(SchemeDefaults& files, qsizetype scheme) const
{
    // The first file that names a handler decides, even when its program is gone.
    for (qsizetype file = 0; file < files.fileCount(); ++file) {
        const QString first = files.value(file, scheme).section(QLatin1Char(';'), 0, 0).trimmed();
        if (!first.isEmpty())
            return desktopEntryProgram(first);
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
    for (const QString& data : m_dataDirs) {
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
