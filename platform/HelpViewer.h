#pragma once

// Opens the program's help. The help pages are reached by the context
// numbers the windows carry (the Properties dialog's pages, the schedule
// dialog, the wizard); the main window supplies the viewer that shows them.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;

    // The table of contents.
    virtual void showHelpContents() = 0;
    // The topic of one help context.
    virtual void showHelpContext(int context) = 0;
};
