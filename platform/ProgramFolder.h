#pragma once

#include <QString>

// The folder of the running executable, links resolved. An installed
// program finds its shared files from here, whatever the install prefix.
QString programFolder();

// The help page shipped with the program, in the data folder that belongs
// to the program's own folder (installed, or the same layout in a build).
// Empty when there is none, as for a lone copy of the executable; the
// pages compiled into the program stand in then.
QString installedHelpPage();
