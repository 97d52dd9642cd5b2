#include "app/KvxTrayIcon.h"

#include "app/TrayCaptions.h"

namespace {

std::optional<bool> availableForTests;

} // namespace

KvxTrayIcon::KvxTrayIcon(QObject* parent)
    : QSystemTrayIcon(parent)
{
    setObjectName(QStringLiteral("KvxTrayIcon"));
}

void KvxTrayIcon::showState(bool disabled)
{
    setIcon(stateIcon(disabled));
    setToolTip(TrayCaptions::hint(disabled));
}

QIcon KvxTrayIcon::stateIcon(bool disabled)
{
    QIcon own;
    own.addFile(TrayCaptions::icon(disabled), QSize(16, 16));
    for (const int size : {22, 24, 32, 48, 64, 128, 256})
        own.addFile(QStringLiteral("%1/%2.png").arg(TrayCaptions::iconFolder(disabled)).arg(size), QSize(size, size));
    return QIcon::fromTheme(TrayCaptions::iconName(disabled), own);
}

std::optional<bool> KvxTrayIcon::trayAvailableForTests()
{
    return availableForTests;
}

void KvxTrayIcon::setTrayAvailableForTests(std::optional<bool> available)
{
    availableForTests = available;
}
