#pragma once

#include "platform/HelpViewer.h"

#include <QString>
#include <QUrl>

// The program's help, opened in the desktop's web browser: the installed
// page when there is one, else the HTML pages compiled into the program,
// unpacked into a folder of their own. A help context is an anchor on the
// page ("#context-15").
class BrowserHelpViewer : public HelpViewer {
public:
    // folder receives the compiled-in pages when installedPage is empty; it
    // is made when missing.
    explicit BrowserHelpViewer(QString folder, QString installedPage = QString());

    void showHelpContents() override { showContents(); }
    void showHelpContext(int context) override { showPage(QStringLiteral("context-%1").arg(context)); }

    // False when the pages could not be unpacked or the desktop could not
    // open them; the browser reports the rest.
    bool showContents() { return showPage(QString()); }
    QString folder() const { return m_folder; }

    // Where the help page is: the one place that says so, for the viewer
    // and for the About box's link: the installed page, or else the
    // compiled-in pages, unpacked first; empty when they cannot be.
    QUrl contentsUrl();

private:
    bool showPage(const QString& anchor);
    bool unpack();

    QString m_folder;
    QString m_installedPage;
};
