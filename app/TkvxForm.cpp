#include "app/TkvxForm.h"

#include "actions/NotificationRouter.h"
#include "actions/Notifier.h"
#include "app/KvxTrayIcon.h"
#include "app/NoTrayWindow.h"
#include "app/StartupError.h"
#include "app/TrayCaptions.h"
#include "app/TrayPopupMenu.h"
#include "app/TrayWatcher.h"
#include "clock/ClockPlacement.h"
#include "clock/ClockPopupMenu.h"
#include "clock/DingClock.h"
#include "extras/MidnightWatch.h"
#include "extras/TAboutForm.h"
#include "extras/TNoTask.h"
#include "extras/TkvxCalForm.h"
#include "editing/TcfgForm.h"
#include "extras/TStickerForm.h"
#include "platform/WindowFrame.h"
#include "settings/MailPasswords.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <utility>

namespace {

// The digits are the only characters the recurrence steps accept: a step is
// never negative.
const QString kDigits = QStringLiteral("0123456789");

} // namespace

TkvxForm::TkvxForm(const KvxServices& services, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , AlarmClock(services.time)
    , DingClock(new ::DingClock(services.time, this))
    , TrayPopupMenu(new ::TrayPopupMenu(this))
    , KvxTrayIcon(nullptr)
    , kvxTrayWatcher(new TrayWatcher(QDBusConnection::sessionBus(), this))
    , ClockPopupMenu(new ::ClockPopupMenu(this))
    , NoTask(new TNoTask(this))
    , CalendarClock(services.time)
    , m_services(services)
    , m_settingsStore(services.hive, services.messages)
    , m_eventStore(EvTable, services.eventFolder)
    , m_actions(*this, m_services, NewMessageCount)
    , m_scheduler(EvTable, services.time, AlarmClock, m_actions, *this)
    , m_chimes(*this, services.sound, DingClock->alarmClock(), services.time)
    , m_clockWindow(*this, *this, *DingClock, *ClockPopupMenu)
    , m_help(services.helpFolder, services.installedHelpPage)
    , m_midnight(nullptr)
{
    layOut();
    connectMenus();

    LoadSettings();
    showTrayState();
    enterTray();
    // The order first, so that the loaded rows are sorted once.
    EvTable.setActiveIndex(Index);
    LoadEvents();

    m_clockWindow.applySettings();
    showTrayCaptions();
    setVisible(ClockVisible);
    // The icon theme once start-up is over: after the clock's first paint
    // when it shows (paintEvent), else as soon as the loop runs; a second
    // at most, for a clock that the window manager never lets be drawn.
    QTimer::singleShot(ClockVisible ? 1000 : 0, this, &TkvxForm::useIconTheme);

    for (EvField f : {EvField::EvRecMonths, EvField::EvRecDays, EvField::EvRecHours, EvField::EvRecMinutes})
        EvTable.setValidChars(f, kDigits);
    ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

TkvxForm::~TkvxForm()
{
    FormDestroy();
    // The midnight watch uses CalendarClock, a member that goes before the
    // child objects do; the clock face hidden as the children go would
    // reach it through the watch.
    delete m_midnight;
    m_midnight = nullptr;
}

// The window as laid out, until the settings place, size and colour it.
void TkvxForm::layOut()
{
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
    DingClock->setGeometry(rect());
    DingClock->setFont(QFont(QStringLiteral("Arial"), 14));
    kvxTrayWatcher->setObjectName(QStringLiteral("kvxTrayWatcher"));
    connect(kvxTrayWatcher, &TrayWatcher::trayAppeared, this, &TkvxForm::lookForTray);
}

void TkvxForm::connectMenus()
{
    // The items whose windows do not exist yet stay disabled.
    for (QAction* item : {TrayPopupMenu->StickItem, TrayPopupMenu->CalItem})
        item->setEnabled(false);
    connect(TrayPopupMenu->AboutItem, &QAction::triggered, this, &TkvxForm::AboutItemClick);
    connect(TrayPopupMenu->StickItem, &QAction::triggered, this, &TkvxForm::StickItemClick);
    connect(TrayPopupMenu->CalItem, &QAction::triggered, this, &TkvxForm::CalItemClick);
    connect(TrayPopupMenu->PropItem, &QAction::triggered, this, &TkvxForm::PropItemClick);
    connect(TrayPopupMenu->WizItem, &QAction::triggered, this, &TkvxForm::WizItemClick);
    connect(&EvTable, &EvTable::afterScroll, this, &TkvxForm::EvTableAfterScroll);
    connect(&m_scheduler, &Scheduler::occurrenceCompleted, this, &TkvxForm::noteCompletion);
    connect(&m_scheduler, &Scheduler::fired, this, &TkvxForm::eventFired);
    connect(TrayPopupMenu->ClockItem, &QAction::triggered, this, &TkvxForm::ClockItemClick);
    connect(TrayPopupMenu->HelpItem, &QAction::triggered, this, &TkvxForm::HelpItemClick);
    connect(TrayPopupMenu->DisItem, &QAction::triggered, this, &TkvxForm::DisItemClick);
    connect(TrayPopupMenu->ShutItem, &QAction::triggered, this, &TkvxForm::ShutItemClick);
    // A window minimised meanwhile counts as hidden.
    connect(TrayPopupMenu, &QMenu::aboutToShow, this, &TkvxForm::showTrayCaptions);

    connect(ClockPopupMenu, &QMenu::aboutToShow, this, &TkvxForm::ClockPopupMenuPopup);
    connect(ClockPopupMenu->HideItem, &QAction::triggered, this, &TkvxForm::HideItemClick);
    connect(ClockPopupMenu->OnTopItem, &QAction::triggered, this, &TkvxForm::OnTopItemClick);
    connect(ClockPopupMenu->SecItem, &QAction::triggered, this, &TkvxForm::SecItemClick);
    connect(ClockPopupMenu->H24item, &QAction::triggered, this, &TkvxForm::H24itemClick);
    connect(ClockPopupMenu->FontItem, &QAction::triggered, this, &TkvxForm::FontItemClick);
    connect(ClockPopupMenu->ColorItem, &QAction::triggered, this, &TkvxForm::ColorItemClick);
}

void TkvxForm::FormDestroy()
{
    SaveClockSettings();
}

void TkvxForm::closeEvent(QCloseEvent* event)
{
    // The window manager's close command (Alt+F4) on the clock hides it, as
    // its menu's Hide does; the program ends from the tray's Exit, on a
    // signal or with the session.
    if (event->spontaneous()) {
        event->ignore();
        HideItemClick();
        return;
    }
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
    // The passwords move into the secret store only after the hive holds
    // them: until the store confirms, the scrambled values stay in use.
    if (m_settingsStore.SaveSettings(*this) && m_services.secrets)
        MailPasswords::moveToStore(*this, *m_services.secrets, m_services.hive, this);
}

void TkvxForm::SaveClockSettings()
{
    ClockLeft = x();
    ClockTop = y();
    ClockOnTop = m_clockWindow.isStayOnTop();
    m_settingsStore.SaveClockSettings(*this, DingClock->font().family());
}

// The face name comes from the sticker's font: its font commands do not
// update the StickerFName member.
void TkvxForm::SaveStickerSettings()
{
    m_settingsStore.SaveStickerSettings(*this, StickerForm ? StickerForm->stickerFont().family() : StickerFName);
}

void TkvxForm::SaveCalendarPosition()
{
    m_settingsStore.SaveCalendarPosition(*this);
}

void TkvxForm::LoadEvents()
{
    EventCount = m_eventStore.LoadEvents() ? EvTable.recordCount() : 0;
    tellEventFileNotices();
}

void TkvxForm::SaveEvents()
{
    ++m_eventSaves;
    m_eventStore.SaveEvents();
    tellEventFileNotices();
}

// A file that could not be read, or that another program changed, is news
// for the user, not only for a person reading standard error.
void TkvxForm::tellEventFileNotices()
{
    for (const QString& text : m_eventStore.takeNotices())
        m_services.messages.eventFileNotice(text);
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
    if (m_desktop) {
        m_router = std::make_unique<NotificationRouter>(*this, m_services.time, *m_desktop, notifications,
            [this](const FiredLine& line) { snooze(line, SnoozeChoice::forMinutes(10)); });
        m_actions.setNotificationWindow(*m_router);
    } else {
        m_actions.setNotificationWindow(notifications);
    }
    m_scheduler.RunStartupEvents();
}

void TkvxForm::ScheduleNextEvent()
{
    m_scheduler.ScheduleNextEvent();
}

void TkvxForm::kvxCheckDing()
{
    m_chimes.kvxCheckDing();
}

void TkvxForm::DeleteCurrentEvent()
{
    m_scheduler.DeleteCurrentEvent();
}

void TkvxForm::snooze(const FiredLine& line, SnoozeChoice choice)
{
    const SnoozeChoice::Due due = choice.dueAfter(m_services.time.now());
    WizardEvent reminder;
    reminder.name = line.reminderName();
    reminder.type = EventType::Notification;
    reminder.customSound = line.sound;
    reminder.deleteOnCompletion = true;
    reminder.date = due.date;
    reminder.time = due.time;
    if (!editorHasTable())
        addReminder(reminder);
    else
        m_remindersWaiting.push_back(reminder);
}

// The same path as an event the wizard adds.
void TkvxForm::addReminder(const WizardEvent& reminder)
{
    reminder.appendTo(EvTable);
    ++EventCount;
    SaveEvents();
    ScheduleNextEvent();
}

void TkvxForm::addWaitingReminders()
{
    for (const WizardEvent& reminder : std::exchange(m_remindersWaiting, {}))
        addReminder(reminder);
}

void TkvxForm::noticeClockJump()
{
    for (TimeOfDayClock* clock : { &AlarmClock, &DingClock->alarmClock(), &CalendarClock })
        clock->noticeJump();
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

// --- Tray icon and tray menu ---

void TkvxForm::connectTrayIcon(::KvxTrayIcon* icon)
{
    icon->setContextMenu(TrayPopupMenu);
    connect(icon, &QSystemTrayIcon::activated, this, &TkvxForm::onTrayActivated);
}

// A double click runs the default item, or brings back the editor that is
// open (minimised, or behind other windows); a single click does nothing.
void TkvxForm::onTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (TrayPopupMenu->PropItem->isEnabled())
        TrayPopupMenu->PropItem->trigger();
    else
        showPropertiesOnRequest();
}

void TkvxForm::showTrayState()
{
    TrayPopupMenu->DisItem->setText(TrayCaptions::DisItem(Disable));
    if (KvxTrayIcon)
        KvxTrayIcon->showState(Disable);
}

bool TkvxForm::trayPresent() const
{
    return ::KvxTrayIcon::trayAvailableForTests().value_or(kvxTrayWatcher->isTrayPresent());
}

// The program lives in the tray: without a notification area it keeps
// running, tells the user once in a window of its own, and waits for one.
void TkvxForm::enterTray()
{
    if (trayPresent()) {
        makeTrayIcon();
        return;
    }
    qWarning("Kalvex!: the desktop has no notification area; the tray icon will appear when one does");
    showNoTrayWindow();
}

void TkvxForm::showNoTrayWindow()
{
    kvxNoTrayForm = new NoTrayWindow(this);
    kvxNoTrayForm->setAttribute(Qt::WA_DeleteOnClose);
    connect(kvxNoTrayForm, &NoTrayWindow::propertiesRequested, this, &TkvxForm::PropItemClick);
    connect(kvxNoTrayForm, &NoTrayWindow::exitRequested, this, &TkvxForm::ShutItemClick);
    kvxNoTrayForm->show();
}

// The icon is made only once there is a tray: Qt chooses between the
// StatusNotifierItem and XEmbed once, when the first icon is made, and would
// keep an icon made too early off the bus for good. An icon in a tray is
// left to Qt, which follows a tray that is replaced.
void TkvxForm::lookForTray()
{
    if (KvxTrayIcon || !trayPresent())
        return;
    makeTrayIcon();
    if (kvxNoTrayForm)
        kvxNoTrayForm->close();
}

void TkvxForm::useIconTheme()
{
    if (m_iconTheme)
        return;
    m_iconTheme = true;
    if (KvxTrayIcon)
        KvxTrayIcon->useIconTheme();
}

void TkvxForm::makeTrayIcon()
{
    KvxTrayIcon = new ::KvxTrayIcon(this);
    if (m_iconTheme)
        KvxTrayIcon->useIconTheme();
    connectTrayIcon(KvxTrayIcon);
    showTrayState();
    KvxTrayIcon->show();
#ifdef KALVEX_STARTUP_MARKER
    qInfo("kalvex: tray icon shown"); // bench builds only
#endif
}

void TkvxForm::showPropertiesOnRequest()
{
    if (TrayPopupMenu->PropItem->isEnabled()) {
        PropItemClick();
        return;
    }
    // An editor is open: the dialog on top of it is what the user meets.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }
}

namespace {

// Shown and not minimised: what the tray's Show and Hide items go by.
bool onScreen(const QWidget* window)
{
    return window->isVisible() && !window->isMinimized();
}

// Shown from the tray: restored too, when it had been minimised.
void bringBack(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
}

} // namespace

void TkvxForm::ClockItemClick()
{
    if (onScreen(this))
        m_clockWindow.hide();
    else {
        m_clockWindow.show();
        bringBack(this);
    }
    showTrayCaptions();
}

void TkvxForm::HelpItemClick()
{
    m_help.showContents();
}

// Until the program has a web site of its own, its address is the help
// page's.
void TkvxForm::AboutItemClick()
{
    if (!TrayPopupMenu->AboutItem->isEnabled())
        return;
    setEditorsEnabled(false);
    {
        TAboutForm AboutForm(m_system, m_help.contentsUrl());
        prepareEditor(AboutForm);
        AboutForm.exec();
    }
    setEditorsEnabled(true);
}

// Disabling leaves the armed alarm alone: its firing is ignored while
// disabled. Enabling catches up as after a jump of the clock (what fell due
// while disabled is not carried out, recurring events move on), then arms
// the alarm for whatever is next now.
void TkvxForm::DisItemClick()
{
    Disable = !Disable;
    showTrayState();
    if (!Disable)
        m_scheduler.resync();
    emit eventsEnabledChanged(!Disable);
}

void TkvxForm::setEventsEnabled(bool enabled)
{
    if (enabled == Disable)
        DisItemClick();
}

void TkvxForm::showClock(bool show)
{
    if (show != isVisible())
        ClockItemClick();
}

// An editor open at the time ends as if cancelled.
void TkvxForm::ShutItemClick()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    close();
}

void TkvxForm::showTrayCaptions()
{
    TrayPopupMenu->ClockItem->setText(TrayCaptions::ClockItem(ClockVisible && !isMinimized()));
    // ShowSticker only says how the sticker starts; after that the item
    // follows the window.
    TrayPopupMenu->StickItem->setText(TrayCaptions::StickItem(StickerForm ? onScreen(StickerForm) : ShowSticker));
    TrayPopupMenu->CalItem->setText(TrayCaptions::CalItem(CalVis && !(kvxCalForm && kvxCalForm->isMinimized())));
}

// --- The clock window ---

void TkvxForm::paintEvent(QPaintEvent*)
{
    FormPaint();
    if (!m_iconTheme)
        QTimer::singleShot(0, this, &TkvxForm::useIconTheme);
#ifdef KALVEX_STARTUP_MARKER
    // Bench builds only: the moment the clock is first on screen.
    static bool marked = false;
    if (!marked) {
        marked = true;
        qInfo("kalvex: clock painted");
    }
#endif
}

void TkvxForm::resizeEvent(QResizeEvent* event)
{
    DingClock->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// The clock passes the mouse on to the window, so both reach the handlers.
void TkvxForm::mousePressEvent(QMouseEvent* event)
{
    ClockBaseImageMouseDown(event->buttons(), pointerInWindow(*event));
}

void TkvxForm::mouseMoveEvent(QMouseEvent* event)
{
    ClockBaseImageMouseMove(event->buttons(), pointerInWindow(*event));
}

// Taken from the pointer's place on the screen and the place last given to
// the window, so that a window manager slow to report a move cannot make the
// clock jump.
QPoint TkvxForm::pointerInWindow(const QMouseEvent& event) const
{
    return event.globalPosition().toPoint() - geometry().topLeft();
}

void TkvxForm::contextMenuEvent(QContextMenuEvent* event)
{
    ClockPopupMenu->popup(event->globalPos());
}

void TkvxForm::HideItemClick()
{
    m_clockWindow.hide();
    showTrayCaptions();
}

// --- The sticker ---

void TkvxForm::setStickerForm(TStickerForm* form)
{
    StickerForm = form;
    TrayPopupMenu->StickItem->setEnabled(form != nullptr);
    showTrayCaptions();
}

// ShowSticker is left alone: it only says whether the sticker shows at
// start-up.
void TkvxForm::StickItemClick()
{
    if (!StickerForm)
        return;
    if (onScreen(StickerForm))
        StickerForm->hide();
    else
        bringBack(StickerForm);
    showTrayCaptions();
}

void TkvxForm::stickerHidden()
{
    showTrayCaptions();
}

void TkvxForm::stickerLookChanged()
{
    if (PropertiesOpen && m_cfgForm)
        m_cfgForm->restyleStickerNote();
}

StickerLook* TkvxForm::stickerLook() const
{
    return StickerForm.data();
}

void TkvxForm::stickerTextChanged()
{
    if (StickerForm)
        StickerForm->applyText();
}

// --- The calendar ---

void TkvxForm::setCalFormMaker(std::function<TkvxCalForm*()> make)
{
    m_makeCalForm = std::move(make);
    TrayPopupMenu->CalItem->setEnabled(bool(m_makeCalForm));
    placeWindowsNeverPlaced();
    if (CalVis)
        calForm();
}

void TkvxForm::setCalForm(TkvxCalForm* form)
{
    m_makeCalForm = nullptr;
    TrayPopupMenu->CalItem->setEnabled(form != nullptr);
    placeWindowsNeverPlaced();
    adoptCalForm(form);
}

// The calendar, made now if it has not been yet.
TkvxCalForm* TkvxForm::calForm()
{
    if (!kvxCalForm && m_makeCalForm)
        adoptCalForm(std::exchange(m_makeCalForm, nullptr)());
    return kvxCalForm;
}

void TkvxForm::adoptCalForm(TkvxCalForm* form)
{
    kvxCalForm = form;
    if (!form)
        return;
    if (CalWL == 0 && CalWT == 0) {
        // The calendar's frame is not known before the window manager draws
        // it: room for a common title bar, and the calendar pulls itself
        // wholly inside once framed.
        const WindowFrame place = windowFrame(form);
        const QList<QPoint> places
            = firstPlaces(place.frame.size() + (place.frame == place.client ? QSize(8, 32) : QSize()));
        if (!places.isEmpty()) {
            moveFrameTo(form, places[2]);
            CalWL = form->x();
            CalWT = form->y();
        }
    }
    if (!m_midnight) {
        // The midnight alarm runs only while there is a calendar to move on.
        m_midnight = new MidnightWatch(m_services.time, CalendarClock, DingClock, this);
        connect(m_midnight, &MidnightWatch::dayMayHaveChanged, this, [this] {
            if (kvxCalForm)
                kvxCalForm->showToday();
        });
    }
}

// With the stored places of a first start the clock, the sticker and the
// calendar would all open in the top-left corner, on top of each other.
// Those still at (0, 0), a corner no user drags a window into exactly, get
// places of their own down the right side of the screen, clear of panels;
// from then on those are their places. The calendar gets its place when it
// is made (adoptCalForm); the places before it do not depend on its size.
QList<QPoint> TkvxForm::firstPlaces(const QSize& calendarFrame) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return ClockPlacement::firstPlaces(screen->availableGeometry(),
        {size(), StickerForm ? StickerForm->size() : QSize(), calendarFrame}, 24);
}

void TkvxForm::placeWindowsNeverPlaced()
{
    const QList<QPoint> places = firstPlaces(QSize());
    if (places.isEmpty())
        return;
    if (ClockLeft == 0 && ClockTop == 0) {
        move(places[0]);
        ClockLeft = x();
        ClockTop = y();
    }
    if (StickerForm && StickerLeft == 0 && StickerTop == 0) {
        StickerForm->move(places[1]);
        StickerLeft = StickerForm->x();
        StickerTop = StickerForm->y();
    }
}

void TkvxForm::CalItemClick()
{
    TkvxCalForm* calendar = calForm();
    if (!calendar)
        return;
    CalVis = !onScreen(calendar);
    if (CalVis)
        bringBack(calendar);
    else
        calendar->hide();
    showTrayCaptions();
}

#include "moc_TkvxForm.cpp"
