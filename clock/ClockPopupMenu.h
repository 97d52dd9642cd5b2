#pragma once

#include <QMenu>

class QAction;

// The pop-up menu of the desktop clock. The items carry their names as
// object names; the main window connects their handlers and sets the
// captions that toggle.
class ClockPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit ClockPopupMenu(QWidget* parent = nullptr);

    QAction* HideItem = nullptr;
    QAction* OnTopItem = nullptr;
    QAction* SecItem = nullptr;
    QAction* H24item = nullptr;
    QAction* Sep2 = nullptr;
    QAction* FontItem = nullptr;
    QAction* ColorItem = nullptr;

private:
    QAction* addItem(const QString& name, const QString& caption);
};
