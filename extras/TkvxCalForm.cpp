#include "extras/TkvxCalForm.h"

#include "clock/ClockPlacement.h"
#include "extras/TNoTask.h"
#include "platform/ScreenCentring.h"
#include "platform/WindowFrame.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

TkvxCalForm::TkvxCalForm(Settings& settings, const TimeSource& time, std::function<void()> savePosition,
    QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , kvxCalendar(new QCalendarWidget(this))
    , CalNoTask(new TNoTask(this))
    , m_settings(settings)
    , m_time(time)
    , m_savePosition(std::move(savePosition))
{
    setObjectName(QStringLiteral("kvxCalForm"));
    setWindowTitle(QStringLiteral("Calendar"));
    CalNoTask->setObjectName(QStringLiteral("CalNoTask"));
    kvxCalendar->setObjectName(QStringLiteral("kvxCalendar"));
    // One month in the small window: no week numbers, short day names.
    kvxCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    kvxCalendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    kvxCalendar->setGridVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(kvxCalendar);
    // The small window of old, unless the month's grid needs more room at
    // the font in use: no day number is cut at the edges.
    setFixedSize(QSize(kClientWidth, kClientHeight).expandedTo(kvxCalendar->minimumSizeHint()));

    // A place off every screen (a monitor unplugged, a hand-edited setting)
    // is moved onto the nearest one; the frame, not known before the window
    // shows, is taken in once it is (showEvent).
    move(ClockPlacement::onScreen(
        QRect(QPoint(m_settings.CalWL, m_settings.CalWT), size()), availableScreenAreas()));
    // A repaired place is the calendar's place from now on, as the clock's is.
    m_settings.CalWL = x();
    m_settings.CalWT = y();
    setVisible(m_settings.CalVis);
    showToday();
}

void TkvxCalForm::showToday()
{
    const QDate today = m_time.now().date();
    kvxCalendar->setSelectedDate(today);
    kvxCalendar->setCurrentPage(today.year(), today.month());
}

// Wholly on its screen, the window manager's frame included, so that no
// day is under a panel or past an edge.
void TkvxCalForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    whenFramed(this, [this] {
        const QRect frame = windowFrame(this).frame;
        const QPoint inside = ClockPlacement::whollyOnScreen(frame, availableScreenAreas());
        if (inside == frame.topLeft())
            return;
        moveFrameTo(this, inside);
        m_settings.CalWL = x();
        m_settings.CalWT = y();
    });
}

// The tray item and CalVis stay as they were: the calendar shows again at
// the next start, where it was closed.
void TkvxCalForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    FormClose();
}

void TkvxCalForm::FormClose()
{
    m_settings.CalWL = x();
    m_settings.CalWT = y();
    if (m_savePosition)
        m_savePosition();
}

#include "moc_TkvxCalForm.cpp"
