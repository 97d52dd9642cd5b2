#include "clock/ClockPopupMenu.h"

#include "clock/ClockCaptions.h"

ClockPopupMenu::ClockPopupMenu(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("ClockPopupMenu"));
    HideItem = addItem(QStringLiteral("HideItem"), QStringLiteral("&Hide"));
    OnTopItem = addItem(QStringLiteral("OnTopItem"), QStringLiteral("&On top"));
    OnTopItem->setCheckable(true);
    SecItem = addItem(QStringLiteral("SecItem"), ClockCaptions::SecItem(true));
    H24item = addItem(QStringLiteral("H24item"), ClockCaptions::H24item(true));
    Sep2 = addSeparator();
    Sep2->setObjectName(QStringLiteral("Sep2"));
    FontItem = addItem(QStringLiteral("FontItem"), QStringLiteral("&Font..."));
    ColorItem = addItem(QStringLiteral("ColorItem"), QStringLiteral("&Color..."));
}

QAction* ClockPopupMenu::addItem(const QString& name, const QString& caption)
{
    QAction* item = addAction(caption);
    item->setObjectName(name);
    return item;
}

#include "moc_ClockPopupMenu.cpp"
