#pragma once

#include <QString>

class QWidget;

// Asks the user for one existing file to open. The windows name each of
// their open-file dialogs and describe it as the program always has: a
// filter of "description|pattern" pairs and an extension for names typed
// without one. Tests answer through FakeOpenFileChooser.
class OpenFileChooser {
public:
    struct Request {
        QString dialogName; // WAVOpenDialog, PathOpenDialog, ...
        QString filter;     // "Sound files|*.wav"
        QString defaultExt; // "wav"; empty for none
    };

    virtual ~OpenFileChooser() = default;

    // Shows the dialog with no file name filled in. Returns the chosen
    // file's full path, or an empty string when the user cancelled.
    virtual QString chooseFile(QWidget* parent, const Request& request) = 0;
};
