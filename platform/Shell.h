#pragma once

#include <QString>
#include <QStringList>

// Starting programs and handing documents and web addresses to the
// desktop's default applications. Nothing ever goes through a command
// shell: a program gets its argument vector as given.
//
// Whatever is started is on its own: it outlives the program, and the
// program neither waits for it nor hears of it again.
class Shell {
public:
    virtual ~Shell() = default;

    // Starts the executable file at program (an absolute path) with the
    // arguments. False when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    // Opens the file or folder at path (absolute) with the application the
    // desktop associates with its type.
    virtual bool openDocument(const QString& path) = 0;

    // Whether the desktop names a web browser that exists.
    virtual bool isAnyBrowser() = 0;
    // Hands the address, unchanged, to the default web browser.
    virtual bool openUrl(const QString& url) = 0;
};
