#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Read from the kernel, as Qt does, so that the answer is there before the
// application object is: the single-instance lock needs the event folder
// first.
QString programFolder()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString installedHelpPage()
{
    // KALVEX_BIN_TO_DATA is the path from the program folder to the data
    // folder, the same in the build and in every install.
    const QString page = QDir::cleanPath(programFolder() + QStringLiteral("/" KALVEX_BIN_TO_DATA "/kalvex/help/index.html"));
    return QFileInfo(page).isFile() ? page : QString();
}
