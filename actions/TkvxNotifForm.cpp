#include "actions/TkvxNotifForm.h"

#include "actions/StartupPass.h"
#include "platform/ScreenCentring.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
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
// Below the list, which keeps its own size: the row of the Snooze button.
constexpr int kButtonRowHeight = 32;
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
    setFixedSize(kClientWidth, kClientHeight + kButtonRowHeight);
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

    kvxList->setFixedHeight(kClientHeight);

    kvxSnoozeButton = new QPushButton(QStringLiteral("&Snooze"), this);
    kvxSnoozeButton->setObjectName(QStringLiteral("kvxSnoozeButton"));
    kvxSnoozeButton->setEnabled(false);
    buildSnoozeMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(kvxList);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 3, 4, 3);
    buttons->addStretch(1);
    buttons->addWidget(kvxSnoozeButton);
    layout->addLayout(buttons);

    startupPass.CatchUpEvents();
    startupPass.RunStartupEvents(*this);
    startupPass.ScheduleNextEvent();
    startupPass.kvxCheckDing();
}

void TkvxNotifForm::buildSnoozeMenu()
{
    kvxSnoozeMenu = new QMenu(kvxSnoozeButton);
    kvxSnoozeMenu->setObjectName(QStringLiteral("kvxSnoozeMenu"));
    struct Item {
        const char* name;
        const char* caption;
        SnoozeChoice choice;
    };
    const Item items[] = {
        { "kvxSnooze5Item", "&5 minutes", SnoozeChoice::forMinutes(5) },
        { "kvxSnooze10Item", "1&0 minutes", SnoozeChoice::forMinutes(10) },
        { "kvxSnooze15Item", "15 &minutes", SnoozeChoice::forMinutes(15) },
        { "kvxSnooze30Item", "&30 minutes", SnoozeChoice::forMinutes(30) },
        { "kvxSnooze60Item", "1 &hour", SnoozeChoice::forMinutes(60) },
        { "kvxSnoozeTomorrowItem", "Until &tomorrow at this time", SnoozeChoice::untilTomorrow() },
    };
    for (const Item& item : items) {
        QAction* action = kvxSnoozeMenu->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        const SnoozeChoice choice = item.choice;
        connect(action, &QAction::triggered, this, [this, choice] { snooze(choice); });
    }
    kvxSnoozeMenu->addSeparator();
    QAction* other = kvxSnoozeMenu->addAction(QStringLiteral("&Other..."));
    other->setObjectName(QStringLiteral("kvxSnoozeOtherItem"));
    // Queued: the question opens once the menu has gone.
    connect(other, &QAction::triggered, this, &TkvxNotifForm::snoozeForOtherMinutes, Qt::QueuedConnection);
    // A button with a menu opens it when pressed, also by Alt+S.
    kvxSnoozeButton->setMenu(kvxSnoozeMenu);
}

const FiredLine* TkvxNotifForm::lineToSnooze() const
{
    if (m_lines.empty())
        return nullptr;
    const int row = kvxList->currentRow();
    const bool selected = row >= 0 && kvxList->item(row)->isSelected();
    return &m_lines.at(selected ? size_t(row) : m_lines.size() - 1);
}

void TkvxNotifForm::snooze(SnoozeChoice choice)
{
    const FiredLine* line = lineToSnooze();
    if (line && m_snooze)
        m_snooze(*line, choice);
}

void TkvxNotifForm::snoozeForOtherMinutes()
{
    if (!lineToSnooze())
        return;
    // Kept with its line: the list may change while the question is open.
    const FiredLine line = *lineToSnooze();
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("kvxSnoozeMinutesDialog"));
    ask.setWindowTitle(QStringLiteral("Snooze"));
    ask.setLabelText(QStringLiteral("Snooze for how many minutes?"));
    ask.setInputMode(QInputDialog::IntInput);
    ask.setIntRange(1, 7 * 24 * 60);
    ask.setIntValue(10);
    if (ask.exec() == QDialog::Accepted && m_snooze)
        m_snooze(line, SnoozeChoice::forMinutes(ask.intValue()));
}

void TkvxNotifForm::AddNotification(const QString& line)
{
    addFiredLine(FiredLine::of(line));
}

void TkvxNotifForm::addFiredLine(const FiredLine& fired)
{
    const QString& line = fired.text;
    qCInfo(lcNotifications).noquote() << "notification:" << line;
    // An event may fire while the Properties dialog, the schedule dialog or
    // the wizard is open: the window then opens beside the dialog, usable,
    // and leaves the keyboard where the user is typing.
    const bool opening = !isVisible();
    // A window that opens shows only what happened since it was last closed.
    if (opening) {
        kvxList->clear();
        m_lines.clear();
    }
    appendLine(fired);
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog && !isAncestorOf(dialog)) {
        openBeside(dialog);
    } else if (opening) {
        show();
        raise();
    }
}

void TkvxNotifForm::setVisible(bool visible)
{
    // Later openings keep the place where the user left the window.
    const bool firstOpening = visible && !m_placed;
    if (firstOpening) {
        ::centreOnScreen(this);
        m_placed = true;
    }
    QWidget::setVisible(visible);
    if (firstOpening)
        ::whenFramed(this, [this] {
            if (!m_dialog)
                ::centreOnScreen(this);
        });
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
    // Placed by a guess of its frame until the window manager has drawn it.
    ::whenFramed(this, [this] {
        if (m_dialog)
            keepClearOf(m_dialog);
    });
    // Some platforms activate every window they show: hand the keyboard back.
    if (QApplication::activeWindow() != dialogWindow)
        dialogWindow->activateWindow();
}

// Moves the window beside the dialog unless it already stands clear of it,
// where the user may have put it. Both frames are taken from where the
// window manager really put them.
void TkvxNotifForm::keepClearOf(const QWidget* dialog)
{
    const WindowFrame dialogPlace = ::windowFrame(dialog);
    const QRect dialogFrame = dialogPlace.frame;
    const WindowFrame place = ::windowFrame(this);
    QRect frame = place.frame;
    if (m_placed && !frame.intersects(dialogFrame))
        return;
    // A window not framed yet: assume its frame is as thick as the dialog's.
    if (frame == place.client) {
        const QRect client = dialogPlace.client;
        frame = QRect(QPoint(0, 0), size())
                    .adjusted(dialogFrame.left() - client.left(), dialogFrame.top() - client.top(),
                              dialogFrame.right() - client.right(), dialogFrame.bottom() - client.bottom());
    }
    // Where the dialog is too large to stand beside, the window still leaves
    // the field being typed in and the dialog's buttons uncovered.
    QList<QRect> keepVisible;
    const auto keep = [&](const QWidget* widget) {
        keepVisible.append(QRect(dialogPlace.client.topLeft() + widget->mapTo(dialog, QPoint(0, 0)), widget->size()));
    };
    if (const QWidget* focus = dialog->focusWidget())
        keep(focus);
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible())
            keep(button);
    }
    ::moveFrameTo(this, ::besideFrame(frame.size(), dialogFrame, ::availableScreenAreas(), kGapToDialog, keepVisible));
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
        // The window's own question ("Other...") is not a dialog to stand beside.
        if (dialog && dialog != this && !isAncestorOf(dialog) && isVisible()
            && (!m_dialog || m_dialog != dialog->window()))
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
void TkvxNotifForm::appendLine(const FiredLine& fired)
{
    m_lines.push_back(fired);
    kvxSnoozeButton->setEnabled(true);
    const QString& line = fired.text;
    const QFontMetrics metrics(kvxList->font());
    const int width = metrics.horizontalAdvance(line) + metrics.horizontalAdvance(QLatin1Char('x'));
    auto* item = new QListWidgetItem(line);
    item->setSizeHint(QSize(width, kItemHeight));
    kvxList->addItem(item);
}


#include "moc_TkvxNotifForm.cpp"
