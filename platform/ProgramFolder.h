#pragma once

#include <QCoreApplication>
#include <QString>

// The folder of the running executable, links resolved: the event file and
// its snapshot live beside the program.
inline QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}
