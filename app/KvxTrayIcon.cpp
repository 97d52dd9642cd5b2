#include "app/KvxTrayIcon.h"

#include "app/TrayCaptions.h"

#include <QIcon>
#include <QPixmap>

namespace {

std::optional<bool> availableForTests;

} // namespace

KvxTrayIcon::KvxTrayIcon(QObject* parent)
    : QSystemTrayIcon(parent)
{
    setObjectName(QStringLiteral("KvxTrayIcon"));
}

// The icons are drawn for 16 by 16 pixels; a larger tray scales them.
void KvxTrayIcon::showState(bool disabled)
{
    setIcon(QIcon(QPixmap(TrayCaptions::icon(disabled))));
    setToolTip(TrayCaptions::hint(disabled));
}

std::optional<bool> KvxTrayIcon::trayAvailableForTests()
{
    return availableForTests;
}

void KvxTrayIcon::setTrayAvailableForTests(std::optional<bool> available)
{
    availableForTests = available;
}
