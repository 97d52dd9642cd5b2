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
    m_disabled = disabled;
    setIcon(m_themed ? stateIcon(disabled) : ownIcon(disabled));
    setToolTip(TrayCaptions::hint(disabled));
}

void KvxTrayIcon::useIconTheme()
{
    if (m_themed)
        return;
    m_themed = true;
    if (!icon().isNull())
        setIcon(stateIcon(m_disabled));
}

QIcon KvxTrayIcon::stateIcon(bool disabled)
{
    const QIcon themed = QIcon::fromTheme(TrayCaptions::iconName(disabled));
    if (!themed.isNull() && !themed.availableSizes().isEmpty())
        return themed;
    return ownIcon(disabled);
}

// Each picture is read when the tray first draws it at its size.
QIcon KvxTrayIcon::ownIcon(bool disabled)
{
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

#include "moc_KvxTrayIcon.cpp"
