#include "actions/TkvxNotifForm.h"

#include "actions/StartupPass.h"
#include "platform/ScreenCentring.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

// Every line shown, for a person (or a test) watching the program from
// outside; off unless QT_LOGGING_RULES="kalvex.notifications.info=true".
Q_LOGGING_CATEGORY(lcNotifications, "kalvex.notifications", QtWarningMsg)

namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 173;
constexpr int kItemHeight = 16;
// Between the notification window's frame and a dialog's it stays clear of.
constexpr int kGapToDialog = 8;

} // namespace

TkvxNotifForm::TkvxNotifForm(StartupPass& startupPass, QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                  | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("kvxNotifForm"));
    setWindowTitle(QStringLiteral("Notifications"));
    // The window is only ever hidden; closing it must not end a program that
    // lives in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    // It opens while the user types elsewhere, in a dialog of this program
    // or in another program: the window manager is told not to give it the
    // keyboard (on X11 a user time of 0); a click still does.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFixedSize(kClientWidth, kClientHeight);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    setFont(font);

    kvxList = new QListWidget(this);
    kvxList->setObjectName(QStringLiteral("kvxList"));
    kvxList->setSelectionMode(QAbstractItemView::SingleSelection);
    kvxList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kvxList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    kvxList->setTextElideMode(Qt::ElideNone);
    kvxList->setWordWrap(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(kvxList);

    startupPass.CatchUpEvents();
    startupPass.RunStartupEvents(*this);
    startupPass.ScheduleNextEvent();
    startupPass.kvxCheckDing();
}

void TkvxNotifForm::AddNotification(const QString& line)
{
    qCInfo(lcNotifications).noquote() << "notification:" << line;
    // An event may fire while the Properties dialog, the schedule dialog or
    // the wizard is open: the window then opens beside the dialog, usable,
    // and leaves the keyboard where the user is typing.
    const bool opening = !isVisible();
    // A window that opens shows only what happened since it was last closed.
    if (opening)
        kvxList->clear();
    appendLine(line);
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        openBeside(dialog);
    } else if (opening) {
        show();
        raise();
    }
}

void TkvxNotifForm::setVisible(bool visible)
{
    // Later openings keep the place where the user left the window.
    if (visible && !m_placed) {
        ::centreOnScreen(this);
        m_placed = true;
    }
    QWidget::setVisible(visible);
    if (!visible)
        detachFromDialog();
}

// A window whose transient parent is the modal dialog is not blocked by it,
// so the list and the close box work while the dialog is open; the link is
// dropped when the dialog goes away.
void TkvxNotifForm::openBeside(QWidget* dialog)
{
    QWidget* dialogWindow = dialog->window();
    if (m_dialog != dialogWindow) {
        detachFromDialog();
        m_dialog = dialogWindow;
        dialogWindow->installEventFilter(this);
    }
    winId(); // creates the native window
    windowHandle()->setTransientParent(dialogWindow->windowHandle());
    keepClearOf(dialogWindow);
    if (isVisible())
        return;
    show();
    raise();
    // Some platforms activate every window they show: hand the keyboard back.
    if (QApplication::activeWindow() != dialogWindow)
        dialogWindow->activateWindow();
}

// Moves the window beside the dialog unless it already stands clear of it,
// where the user may have put it.
void TkvxNotifForm::keepClearOf(const QWidget* dialog)
{
    const QRect dialogFrame = dialog->frameGeometry();
    QRect frame = frameGeometry();
    if (m_placed && !frame.intersects(dialogFrame))
        return;
    // A window never mapped yet may not know its frame: assume it is as thick
    // as the dialog's.
    if (frame == geometry()) {
        const QRect client = dialog->geometry();
        frame = QRect(QPoint(0, 0), size())
                    .adjusted(dialogFrame.left() - client.left(), dialogFrame.top() - client.top(),
                              dialogFrame.right() - client.right(), dialogFrame.bottom() - client.bottom());
    }
    // Where the dialog is too large to stand beside, the window still leaves
    // the field being typed in and the dialog's buttons uncovered.
    QList<QRect> keepVisible;
    const auto keep = [&keepVisible](const QWidget* widget) {
        keepVisible.append(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    };
    if (const QWidget* focus = dialog->focusWidget())
        keep(focus);
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible())
            keep(button);
    }
    move(::besideFrame(frame.size(), dialogFrame, ::availableScreenAreas(), kGapToDialog, keepVisible));
    m_placed = true;
}

void TkvxNotifForm::detachFromDialog()
{
    if (!m_dialog)
        return;
    m_dialog->removeEventFilter(this);
    m_dialog = nullptr;
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(nullptr);
}

// Stays usable beside whichever modal dialog is open: one opened while the
// window shows, and the one below when a dialog opened from another (the
// schedule dialog from the Properties dialog) closes.
void TkvxNotifForm::followTheModalDialog()
{
    QTimer::singleShot(0, this, [this] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog && dialog != this && isVisible() && (!m_dialog || m_dialog != dialog->window()))
            openBeside(dialog);
    });
}

bool TkvxNotifForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked)
        followTheModalDialog();
    return QWidget::event(event);
}

bool TkvxNotifForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && event->type() == QEvent::Hide) {
        detachFromDialog();
        followTheModalDialog();
    }
    return QWidget::eventFilter(watched, event);
}

// Each item is as wide as its text plus one letter "x", so the list's
// horizontal scroll range follows the widest line and clearing resets it.
void TkvxNotifForm::appendLine(const QString& line)
{
    const QFontMetrics metrics(kvxList->font());
    const int width = metrics.horizontalAdvance(line) + metrics.horizontalAdvance(QLatin1Char('x'));
    auto* item = new QListWidgetItem(line);
    item->setSizeHint(QSize(width, kItemHeight));
    kvxList->addItem(item);
}

