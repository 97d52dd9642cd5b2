#include "platform/ExecutableSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool ExecutableSearch::isProgramFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString ExecutableSearch::find(const QString& command, const QString& pathVariable, const QString& base)
{
    if (command.isEmpty())
        return {};
    if (command.contains(QLatin1Char('/'))) {
        const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(command));
        return isProgramFile(path) ? path : QString();
    }
    for (const QString& dir : pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative folder in PATH would depend on where the program runs.
        if (!QDir::isAbsolutePath(dir))
            continue;
        const QString candidate = dir + QLatin1Char('/') + command;
        if (isProgramFile(candidate))
            return candidate;
    }
    return {};
}
