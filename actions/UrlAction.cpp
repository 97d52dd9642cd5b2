#include "actions/UrlAction.h"

#include "platform/Shell.h"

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
    m_shell.openUrl(Target);
}
