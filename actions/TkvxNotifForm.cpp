#include "actions/TkvxNotifForm.h"

#include "actions/StartupPass.h"
#include "platform/ScreenCentring.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>

// Every line shown, for a person (or a test) watching the program from
// outside; off unless QT_LOGGING_RULES="kalvex.notifications.info=true".
Q_LOGGING_CATEGORY(lcNotifications, "kalvex.notifications", QtWarningMsg)

namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 173;
constexpr int kItemHeight = 16;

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
    if (isVisible()) {
        appendLine(line);
        return;
    }
    // A window that opens shows only what happened since it was last closed.
    kvxList->clear();
    appendLine(line);
    show();
    raise();
    activateWindow();
}

void TkvxNotifForm::setVisible(bool visible)
{
    // Later openings keep the place where the user left the window.
    if (visible && !m_placed) {
        ::centreOnScreen(this);
        m_placed = true;
    }
    QWidget::setVisible(visible);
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

