#include "actions/TkvxNotifForm.h"
#include "app/CommandLine.h"
#include "app/KvxBusService.h"
#include "app/PictureIcon.h"
#include "app/QtUserMessages.h"
#include "app/SoundServerNotice.h"
#include "app/StartupError.h"
#include "app/TkvxForm.h"
#include "extras/TStickerForm.h"
#include "extras/TkvxCalForm.h"
#include "platform/AutostartEntry.h"
#include "platform/CrispFrameStyle.h"
#include "platform/DBusDesktopNotifications.h"
#include "platform/DisplayPlatform.h"
#include "platform/EventFolder.h"
#include "platform/FileHive.h"
#include "platform/LinuxShell.h"
#include "platform/LogindSessionControl.h"
#include "platform/NetworkManagerDialUp.h"
#include "platform/ProgramFolder.h"
#include "platform/QtKeychainSecretStore.h"
#include "platform/QtSoundPlayer.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/SystemTimeWatcher.h"
#include "platform/TimedatedTimeSetter.h"
#include "platform/TimeSource.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

// When start-up is over and its windows are drawn.
constexpr int kSettledMs = 1000;

// Where this run keeps its events, decided once. When the data folder cannot
// be made the program still runs, with no events, and says so here only.
QString eventFolderForThisRun()
{
    const EventFolder::Choice choice = EventFolder::choose(programFolder(), QProcessEnvironment::systemEnvironment());
    if (choice.besideProgram)
        return choice.folder;
    const QString problem = EventFolder::prepare(choice.folder);
    if (problem.isEmpty())
        return choice.folder;
    std::fprintf(stderr, "Kalvex!: cannot keep events in %s (%s); events will not be loaded or saved\n",
        qUtf8Printable(choice.folder.isEmpty() ? QStringLiteral("a data folder") : choice.folder), qUtf8Printable(problem));
    return {};
}

// Applies the platform choice for the application object only: programs
// that events start must not inherit it.
//
// On X it also turns off shared-memory images: each repaint of the desktop
// clock would then wait for the server's completion event, which wakes the
// process twice more per tick, and the program's windows are too small to
// gain from them.
class PlatformChoice {
public:
    PlatformChoice()
        : m_platform(DisplayPlatform::choose(QProcessEnvironment::systemEnvironment()))
        , m_noSharedImages(!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
    {
        if (!m_platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", m_platform);
        if (m_noSharedImages)
            qputenv("QT_XCB_NO_MITSHM", "1");
    }
    void forget()
    {
        if (!m_platform.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        if (m_noSharedImages)
            qunsetenv("QT_XCB_NO_MITSHM");
    }

private:
    QByteArray m_platform;
    bool m_noSharedImages;
};

// Closes whatever is open when the session ends or the process is told to
// stop: the main window, or the error box of a failed start-up.
void closeOnRequest(QApplication& app, TerminationSignals& termination, QWidget* mainWindow)
{
    auto close = [mainWindow] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (mainWindow)
            mainWindow->close();
        else
            QCoreApplication::quit();
    };
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, close);
}

// A second start for the same files: the copy that runs shows its
// Properties dialog. It is reached by the bus name it noted in its lock, so
// that another copy with files of its own is never the one asked. Without a
// session bus this start leaves as quietly as ever.
int askRunningCopy(int& argc, char* argv[], const QString& hivePath)
{
    QCoreApplication core(argc, argv);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString noted = QString::fromUtf8(SingleInstance::readNote(hivePath));
    KvxBusService::askToShowProperties(bus, noted.isEmpty() ? KvxBusService::kName : noted);
    return 0;
}

// The program's icon at the sizes window managers and task bars draw
// window icons at. Every size goes to the X server with every window shown;
// the large ones cost start-up time, and launchers take the themed icon.
QIcon programIcon()
{
    return PictureIcon::make(PictureIcon::sizesIn(QStringLiteral(":/icons/program"), {16, 22, 24, 32, 48}));
}

} // namespace

int main(int argc, char* argv[])
{
    answerHelpOrVersion(argc, argv);

    // One copy per set of files; a second one asks the first to show
    // itself and leaves before it touches anything.
    const QString hivePath = FileHive::defaultPath();
    const QString eventFolder = eventFolderForThisRun();
    const QString eventFile = eventFolder.isEmpty() ? QString() : eventFolder + QStringLiteral("/kalvex.dat");
    SingleInstance instance({hivePath, eventFile});
    if (instance.acquire() == SingleInstance::Outcome::HeldByAnother)
        return askRunningCopy(argc, argv, hivePath);
    for (const QString& problem : instance.problems())
        qWarning("Kalvex!: no single-instance lock: %s", qPrintable(problem));

    PlatformChoice platform;
    QApplication app(argc, argv);
    platform.forget();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Kalvex!"));
    QApplication::setWindowIcon(programIcon());
    CrispFrameStyle::installOverFusion();

    TerminationSignals termination;
    SystemTimeSource time;
    FileHive hive(hivePath);
    QtUserMessages messages;
    TimedatedTimeSetter clockSetter;
    NetworkManagerDialUp dialUp;
    const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString helpFolder = cacheFolder + QStringLiteral("/kalvex/help");
    SoundServerNotice soundNotice(cacheFolder.isEmpty() ? QString() : cacheFolder + QStringLiteral("/kalvex/no-sound-server"));
    QtSoundPlayer sound;
    LinuxShell shell;
    LogindSessionControl session;
    QtKeychainSecretStore secrets;
    const KvxServices services{time, hive, messages, sound, clockSetter, dialUp, shell, session,
        eventFolder, helpFolder, installedHelpPage(), AutostartEntry::userFolder(), &secrets};

    DBusDesktopNotifications desktop(QDBusConnection::sessionBus());
    std::unique_ptr<TkvxForm> kvxForm;
    std::unique_ptr<SystemTimeWatcher> timeWatcher;
    std::unique_ptr<TkvxNotifForm> kvxNotifForm;
    std::unique_ptr<TStickerForm> StickerForm;
    std::unique_ptr<TkvxCalForm> kvxCalForm;
    try {
        kvxForm = std::make_unique<TkvxForm>(services);
        kvxForm->setDesktopNotifications(&desktop);
        // Building the notification window runs the start-up pass.
        kvxNotifForm = std::make_unique<TkvxNotifForm>(*kvxForm);
        kvxNotifForm->setSnoozeHandler(
            [form = kvxForm.get()](const FiredLine& line, SnoozeChoice choice) { form->snooze(line, choice); });
        StickerForm = std::make_unique<TStickerForm>(*kvxForm, *kvxForm);
        kvxForm->setStickerForm(StickerForm.get());
        timeWatcher = std::make_unique<SystemTimeWatcher>(QDBusConnection::systemBus());
        QObject::connect(timeWatcher.get(), &SystemTimeWatcher::resumed, kvxForm.get(), &TkvxForm::noticeClockJump);
        QObject::connect(timeWatcher.get(), &SystemTimeWatcher::zoneChanged, kvxForm.get(), &TkvxForm::noticeClockJump);
        TkvxForm& hub = *kvxForm;
        // Made here when it shows at start-up, else when first asked for.
        kvxForm->setCalFormMaker([&kvxCalForm, &hub, &time] {
            kvxCalForm = std::make_unique<TkvxCalForm>(hub, time, [&hub] { hub.SaveCalendarPosition(); });
            return kvxCalForm.get();
        });
        closeOnRequest(app, termination, kvxForm.get());
        KvxBusService bus(QDBusConnection::sessionBus(), hub);
        QObject::connect(&hub, &TkvxForm::eventFired, &bus, &KvxBusService::eventFired);
        QObject::connect(&hub, &TkvxForm::eventsEnabledChanged, &bus, &KvxBusService::eventsEnabledChanged);
        instance.writeNote(bus.uniqueName().toUtf8());
#ifdef KALVEX_STARTUP_MARKER
        qInfo("kalvex: running"); // bench builds only: start-up is over
#endif
        // Start-up reads and parses much that it lets go again (the icon
        // theme's index, the settings, the event file); the allocator keeps
        // those pages until told. Once the first windows are drawn they go
        // back to the system: about 100 KiB for as long as the program runs.
        QTimer::singleShot(kSettledMs, [] { ::malloc_trim(0); });
        QApplication::exec();
    } catch (const StartupError& error) {
        closeOnRequest(app, termination, nullptr);
        messages.startupError(error.message());
    }

    // The lock goes first, so a copy started now runs while this one still
    // writes its settings.
    instance.release();
    // The windows go last-made first; the sticker writes its settings.
    kvxCalForm.reset();
    StickerForm.reset();
    kvxNotifForm.reset();
    kvxForm.reset();
    return 0;
}
