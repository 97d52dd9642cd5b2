#pragma once

#include "platform/Shell.h"

// Starts programs with posix_spawn, detached: each runs in a session of its
// own with the home folder as working folder, standard input from
// /dev/null, default signal handling and an empty signal mask, and none of
// our open files but standard output and error. One clone and exec, no
// middle process: the program is reaped when it ends, without waiting for it.
// Documents and web addresses go to xdg-open as one argument.
class LinuxShell final : public Shell {
public:
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openDocument(const QString& path) override;
    bool isAnyBrowser() override;
    bool openUrl(const QString& url) override;

private:
    bool openWithXdgOpen(const QString& target);
};
