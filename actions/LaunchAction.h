#pragma once

#include <QString>
#include <QStringList>

class Shell;

// A Launch/Open event: a program is started with its parameters split into
// words; anything else (a document, a folder, a file without the execute
// bit) is opened with the desktop's application for its type, which takes
// no parameters. An empty target does nothing.
class LaunchAction {
public:
    enum class Kind { Nothing, Program, Document };
    struct Plan {
        Kind kind = Kind::Nothing;
        QString file;          // absolute
        QStringList arguments; // for a program
        bool operator==(const Plan&) const = default;
    };

    explicit LaunchAction(Shell& shell);

    void run(const QString& Target, const QString& EvParam);

    // What run does. Blanks (spaces, tabs) around Target are dropped and a
    // leading "~/" means home. A Target with a slash is a path (a relative
    // one from home); a bare name is a program on pathVariable, or else a
    // file in home, started when it is an executable regular file. A
    // document that does not exist is not opened.
    static Plan plan(const QString& Target, const QString& EvParam, const QString& home, const QString& pathVariable);

private:
    Shell& m_shell;
};
