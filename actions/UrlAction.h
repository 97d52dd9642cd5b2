#pragma once

#include <QString>

class Shell;

// An Open URL event: the address goes unchanged, as one argument, to the
// default web browser when the desktop names one. An empty address, or one
// beginning with '-' (the opener would read it as an option), is not handed
// over. Nothing is reported either way.
class UrlAction {
public:
    explicit UrlAction(Shell& shell);
    void run(const QString& Target);

private:
    Shell& m_shell;
};
