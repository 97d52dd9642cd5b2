// The notification window with its Snooze list open beside it: the list is
// a pop-up of its own, so both are drawn into one picture.

#include "actions/StartupPass.h"
#include "actions/TkvxNotifForm.h"
#include "editing/tools/ScreenshotRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace {

// A StartupPass whose every override does nothing, so the form can be built without catching up,
// running or scheduling any events.
class NoPass final : public StartupPass {
public:
    void CatchUpEvents() override { }
    void RunStartupEvents(NotificationSink&) override { }
    void ScheduleNextEvent() override { }
    void kvxCheckDing() override { }
};

std::unique_ptr<QWidget> buildSnooze()
{
    static NoPass pass;
    TkvxNotifForm form(pass);
    form.AddNotification(QStringLiteral("Dentist - 14:30:00"));
    form.AddNotification(QStringLiteral("Mail - 15:00:00 New messages:2"));
    form.AddNotification(QStringLiteral("Water the plants - 15:10:00"));
    form.kvxList->setCurrentRow(0);
    form.ensurePolished();
    form.adjustSize();
    // The window is grabbed first, on its own, because the menu is a separate pop-up that the
    // window's grab does not show.
    const QPixmap window = form.grab();
    form.kvxSnoozeMenu->ensurePolished();
    form.kvxSnoozeMenu->adjustSize();
    // Highlights the second entry, as if the pointer rested on it, so the menu must hold at least
    // two actions.
    form.kvxSnoozeMenu->setActiveAction(form.kvxSnoozeMenu->actions().at(1));
    const QPixmap menu = form.kvxSnoozeMenu->grab();

    // The list hangs from the button, as it opens.
    const QPoint button = form.kvxSnoozeButton->geometry().bottomLeft();
    // The picture grows to hold the menu hung below the button. For example, a 400×300 window, a
    // button corner at (250, 280) and a 200×150 menu give 450×430.
    QPixmap both(qMax(window.width(), button.x() + menu.width()), qMax(window.height(), button.y() + menu.height()));
    // White shows wherever neither the window nor the menu covers the picture.
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, window);
    painter.drawPixmap(qMin(button.x(), both.width() - menu.width()), button.y(), menu);
    painter.end();

    auto* label = new QLabel;
    label->setPixmap(both);
    // Fixed to the picture's size with no margins, so the captured widget is exactly the composed
    // picture.
    label->setFixedSize(both.size());
    label->setContentsMargins(0, 0, 0, 0);
    return std::unique_ptr<QWidget>(label);
}

// Registers the builder under its file name during static initialisation; the flag exists only so
// that the call happens.
const bool notifShotsRegistered = ScreenshotRegistry::add(QStringLiteral("notification-snooze.png"), &buildSnooze);

} // namespace
