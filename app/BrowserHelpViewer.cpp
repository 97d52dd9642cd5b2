#include "app/BrowserHelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>

BrowserHelpViewer::BrowserHelpViewer(QString folder, QString installedPage)
    : m_folder(std::move(folder))
    , m_installedPage(std::move(installedPage))
{
}

QUrl BrowserHelpViewer::contentsUrl()
{
    if (!m_installedPage.isEmpty())
        return QUrl::fromLocalFile(m_installedPage);
    if (!unpack()) {
        qWarning("Kalvex!: cannot unpack the help pages into %s", qUtf8Printable(m_folder));
        return QUrl();
    }
    return QUrl::fromLocalFile(QDir(m_folder).filePath(QStringLiteral("index.html")));
}

bool BrowserHelpViewer::showPage(const QString& anchor)
{
    QUrl page = contentsUrl();
    if (page.isEmpty())
        return false;
    if (!anchor.isEmpty())
        page.setFragment(anchor);
    return QDesktopServices::openUrl(page);
}

// The pages are written afresh each time, so that they always match the
// program that opens them.
bool BrowserHelpViewer::unpack()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    QDirIterator pages(QStringLiteral(":/help"), QDir::Files);
    bool any = false;
    while (pages.hasNext()) {
        const QString source = pages.next();
        const QString target = QDir(m_folder).filePath(pages.fileName());
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return false;
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        any = true;
    }
    return any;
}
