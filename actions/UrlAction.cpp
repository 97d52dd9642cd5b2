#include "actions/UrlAction.h"

#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

UrlAction::UrlAction(Shell& shell)
    : m_shell(shell)
{
}

void UrlAction::run(const QString& Target)
{
    if (Target.isEmpty())
        return;
    if (Target.startsWith(QLatin1Char('-'))) {
        qWarning("Not opened: the address %s would read as an option", qPrintable(Target));
        return;
    }
    if (!m_shell.isAnyBrowser()) {
        qWarning("Not opened: no web browser for %s", qPrintable(Target));
        return;
    }
    m_shell.openUrl(address(Target, QDir::homePath()));
}

// "www.example.org/x" names a web page, not a file: without a scheme the
// address is taken as https, unless it is the name of a file that exists.
// A host with a port ("localhost:8080/") has no scheme either.
QString UrlAction::address(const QString& Target, const QString& home)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"));
    if (scheme.match(Target).hasMatch())
        return Target;
    if (QFileInfo::exists(QDir(home).absoluteFilePath(Target)))
        return Target;
    return QStringLiteral("https://") + Target;
}
