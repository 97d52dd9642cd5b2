#pragma once

#include <QString>

class Shell;

// An Open URL event: the address goes, as one argument, to the default web
// browser when the desktop names one; one without a scheme is taken as
// https. An empty address, or one
// beginning with '-' (the opener would read it as an option), is not handed
// over. Nothing is reported either way.
class UrlAction {
public:
    explicit UrlAction(Shell& shell);
    void run(const QString& Target);
    // What run hands to the browser: Target, with "https://" before an
    // address without a scheme that is no file (relative to home).
    static QString address(const QString& Target, const QString& home);

private:
    Shell& m_shell;
};
