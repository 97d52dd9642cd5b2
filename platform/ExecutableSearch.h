#pragma once

#include <QString>

// Finds a program the way a command shell does: a name with a slash is a
// path, a bare name is looked up in the folders of pathVariable (PATH) in
// order. Only an executable regular file counts.
class ExecutableSearch {
public:
    static bool isProgramFile(const QString& path);
    // The program's absolute path, or an empty string. A relative path with
    // a slash is taken from base.
    static QString find(const QString& command, const QString& pathVariable, const QString& base);
};
