/*
 * Builds the tray menu top to bottom in the order it is drawn: the two editor items, the three
 * show and hide toggles, help and about, then enable and exit, with three named separators between
 * the groups. Each toggle starts with the caption for a hidden window or for events enabled, until
 * the main window sets it.
 */
#include "app/TrayPopupMenu.h"

#include "app/TrayCaptions.h"

TrayPopupMenu::TrayPopupMenu(QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("TrayPopupMenu"));
    PropItem = addItem(QStringLiteral("PropItem"), QStringLiteral("&Properties..."));
    setDefaultAction(PropItem);
    WizItem = addItem(QStringLiteral("WizItem"), QStringLiteral("&Wizard..."));
    Sep1 = addNamedSeparator(QStringLiteral("Sep1"));
    // False means hidden, so this reads Show &clock at first.
    ClockItem = addItem(QStringLiteral("ClockItem"), TrayCaptions::ClockItem(false));
    StickItem = addItem(QStringLiteral("StickItem"), TrayCaptions::StickItem(false));
    CalItem = addItem(QStringLiteral("CalItem"), TrayCaptions::CalItem(false));
    Sep4 = addNamedSeparator(QStringLiteral("Sep4"));
    HelpItem = addItem(QStringLiteral("HelpItem"), QStringLiteral("&Help"));
    AboutItem = addItem(QStringLiteral("AboutItem"), QStringLiteral("&About..."));
    Sep3 = addNamedSeparator(QStringLiteral("Sep3"));
    // False means not disabled, so this reads Disab&le at first.
    DisItem = addItem(QStringLiteral("DisItem"), TrayCaptions::DisItem(false));
    ShutItem = addItem(QStringLiteral("ShutItem"), QStringLiteral("E&xit"));
}

QAction* TrayPopupMenu::addItem(const QString& name, const QString& caption)
{
    // QMenu::addAction with a text creates the action with the menu as its parent, so the menu
    // deletes it.
    QAction* item = addAction(caption);
    item->setObjectName(name);
    return item;
}

QAction* TrayPopupMenu::addNamedSeparator(const QString& name)
{
    QAction* separator = addSeparator();
    // A separator is an action too, so it can carry an object name like the items.
    separator->setObjectName(name);
    return separator;
}

#include "moc_TrayPopupMenu.cpp"
