#include "app/TkvxForm.h"

#include "actions/Notifier.h"
#include "app/StartupError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QStyle>

namespace {

// The digits are the only characters the recurrence steps accept: a step is
// never negative.
const QString kDigits = QStringLiteral("0123456789");

} // namespace

TkvxForm::TkvxForm(const KvxServices& services, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , AlarmClock(services.time)
    , m_services(services)
    , m_settingsStore(services.hive, services.messages)
    , m_eventStore(EvTable, services.programFolder)
    , m_actions(*this, services.sound)
    , m_scheduler(EvTable, services.time, AlarmClock, m_actions, *this)
    , m_clockFont(QStringLiteral("Arial"))
{
    // The window as laid out, until the settings place and colour it.
    setObjectName(QStringLiteral("kvxForm"));
    setWindowTitle(QStringLiteral("Kalvex!"));
    move(-500, -500);
    resize(112, 24);
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);
    EvTable.setObjectName(QStringLiteral("EvTable"));
    AlarmClock.setObjectName(QStringLiteral("AlarmClock"));

    LoadSettings();
    LoadEvents();
    EvTable.setActiveIndex(Index);

    // Until the clock face is drawn, the window only takes its place so that
    // the clock settings written at exit keep what was read.
    if (!ClockFName.isEmpty())
        m_clockFont.setFamily(ClockFName);
    setWindowFlag(Qt::WindowStaysOnTopHint, ClockOnTop);
    move(ClockLeft, ClockTop);

    for (EvField f : {EvField::EvRecMonths, EvField::EvRecDays, EvField::EvRecHours, EvField::EvRecMinutes})
        EvTable.setValidChars(f, kDigits);
    ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

TkvxForm::~TkvxForm()
{
    FormDestroy();
}

void TkvxForm::FormDestroy()
{
    SaveClockSettings();
}

void TkvxForm::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, whether the clock is shown
    // or not.
    event->accept();
    QCoreApplication::quit();
}

void TkvxForm::LoadSettings()
{
    if (!m_settingsStore.LoadSettings(*this))
        throw StartupError(m_settingsStore.errorString());
}

void TkvxForm::SaveSettings()
{
    EvNum = EventCount;
    m_settingsStore.SaveSettings(*this);
}

void TkvxForm::SaveClockSettings()
{
    ClockLeft = x();
    ClockTop = y();
    ClockOnTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    m_settingsStore.SaveClockSettings(*this, m_clockFont.family());
}

void TkvxForm::SaveStickerSettings()
{
    m_settingsStore.SaveStickerSettings(*this, StickerFName);
}

void TkvxForm::SaveCalendarPosition()
{
    m_settingsStore.SaveCalendarPosition(*this);
}

void TkvxForm::LoadEvents()
{
    EventCount = m_eventStore.LoadEvents() ? EvTable.recordCount() : 0;
}

void TkvxForm::SaveEvents()
{
    m_eventStore.SaveEvents();
}

void TkvxForm::SaveEventsSnapshot()
{
    m_eventStore.SaveEventsSnapshot();
}

void TkvxForm::RestoreEventsSnapshot()
{
    EventCount = m_eventStore.RestoreEventsSnapshot();
}

void TkvxForm::CatchUpEvents()
{
    m_scheduler.CatchUpEvents();
}

void TkvxForm::RunStartupEvents(NotificationSink& notifications)
{
    m_actions.setNotificationWindow(notifications);
    m_scheduler.RunStartupEvents();
}

void TkvxForm::ScheduleNextEvent()
{
    m_scheduler.ScheduleNextEvent();
}

void TkvxForm::kvxCheckDing()
{
    // FIXME: arm the chime clock here once the chimes exist.
}

void TkvxForm::DeleteCurrentEvent()
{
    m_scheduler.DeleteCurrentEvent();
}

void TkvxForm::eventsPageChanged()
{
    // FIXME: refresh the Properties dialog's events page once it exists;
    // until then PropertiesOpen is never set.
}

void TkvxForm::showStartupMessage(const QString& EvName, bool firstSoundPending)
{
    if (Notifier* notifier = m_actions.notifier())
        notifier->showStartupMessage(EvName, firstSoundPending);
}

bool& TkvxForm::busyFlag(BusyFlag flag)
{
    switch (flag) {
    case BusyFlag::CheckingMail:
        return CheckingMail;
    case BusyFlag::SendingMail:
        return SendingMail;
    case BusyFlag::SyncingTime:
        break;
    }
    return SyncingTime;
}

bool TkvxForm::isBusy(BusyFlag flag) const
{
    return const_cast<TkvxForm*>(this)->busyFlag(flag);
}

void TkvxForm::setBusy(BusyFlag flag, bool busy)
{
    busyFlag(flag) = busy;
}
