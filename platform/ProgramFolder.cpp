#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString installedHelpPage()
{
    // KALVEX_BIN_TO_DATA is the path from the program folder to the data
    // folder, the same in the build and in every install.
    const QString page = QDir::cleanPath(programFolder() + QStringLiteral("/" KALVEX_BIN_TO_DATA "/kalvex/help/index.html"));
    return QFileInfo(page).isFile() ? page : QString();
}
