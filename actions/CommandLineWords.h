#pragma once

#include <QString>
#include <QStringList>

// Splits parameters into words the way a command line is split, and does
// nothing else: blanks (spaces, tabs, line breaks) separate words; '...'
// keeps everything inside as it is; "..." groups, and a backslash in it
// escapes only " \ $ and `; a backslash outside quotes makes the next
// character an ordinary one. There are no variables, globs, redirections,
// pipes or command substitutions: $, *, ;, |, > and the like stay literal.
class CommandLineWords {
public:
    struct Result {
        QStringList words;
        // False when a quote was left open; it then runs to the end of the
        // text, which forms the last word.
        bool complete = true;
    };

    static Result split(const QString& text);
};
