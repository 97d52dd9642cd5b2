#include "app/KvxTrayIcon.h"

#include "app/PictureIcon.h"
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

// The program's own pictures only where the theme has none: most trays
// draw the themed one, and the own are read only when drawn.
QIcon KvxTrayIcon::stateIcon(bool disabled)
{
    const QIcon themed = QIcon::fromTheme(TrayCaptions::iconName(disabled));
    if (!themed.isNull() && !themed.availableSizes().isEmpty())
        return themed;
    QList<PictureIcon::Picture> own = PictureIcon::sizesIn(TrayCaptions::iconFolder(disabled), {22, 24, 32, 48, 64, 128, 256});
    own.prepend({16, TrayCaptions::icon(disabled), QByteArrayLiteral("xpm")});
    return PictureIcon::make(own);
}

std::optional<bool> KvxTrayIcon::trayAvailableForTests()
{
    return availableForTests;
}

void KvxTrayIcon::setTrayAvailableForTests(std::optional<bool> available)
{
    availableForTests = available;
}
