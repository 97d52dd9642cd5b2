#pragma once

#include <QString>

// The program's help: HTML pages compiled into the program, unpacked into a
// folder of their own and opened in the desktop's web browser.
class HelpViewer {
public:
    // folder receives the pages; it is made when missing.
    explicit HelpViewer(QString folder);

    // Opens the contents page. False when the pages could not be unpacked
    // or the desktop could not open them; the browser reports the rest.
    bool showContents();

    QString folder() const { return m_folder; }

private:
    bool unpack();

    QString m_folder;
};
