#pragma once

#include "platform/Shell.h"

// Starts programs with fork and exec, detached: each runs in a session of its
// own with the home folder as working folder, standard input from
// /dev/null, default signal handling and an empty signal mask, and none of
// our open files but standard output and error. A middle process that ends
// at once leaves the program to the system, so no zombie stays behind.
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
