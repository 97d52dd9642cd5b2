#pragma once

#include <QMenu>

class QAction;

// The tray icon's menu, from which every command of the program starts.
// The items carry their names as object names; "&Properties..." is the
// default item, drawn bold and run by a double click on the icon. The main
// window connects the handlers and sets the captions that toggle.
class TrayPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TrayPopupMenu(QWidget* parent = nullptr);

    QAction* PropItem = nullptr;
    QAction* WizItem = nullptr;
    QAction* Sep1 = nullptr;
    QAction* ClockItem = nullptr;
    QAction* StickItem = nullptr;
    QAction* CalItem = nullptr;
    QAction* Sep4 = nullptr;
    QAction* HelpItem = nullptr;
    QAction* AboutItem = nullptr;
    QAction* Sep3 = nullptr;
    QAction* DisItem = nullptr;
    QAction* ShutItem = nullptr;

private:
    QAction* addItem(const QString& name, const QString& caption);
    QAction* addNamedSeparator(const QString& name);
};
