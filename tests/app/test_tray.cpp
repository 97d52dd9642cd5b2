// The tray icon and its menu on the real main window: items, captions in
// every state, disabling and enabling, the clock item, help, exit, the
// double click, and a desktop without a notification area.
#include "app/BrowserHelpViewer.h"
#include "app/KvxBusService.h"
#include "app/KvxTrayIcon.h"
#include "app/NoTrayWindow.h"
#include "app/TkvxForm.h"
#include "app/TrayPopupMenu.h"
#include "app/TrayWatcher.h"
#include "clock/ClockPopupMenu.h"
#include "tests/app/FormFixture.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/UrlRecorder.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <set>

namespace {

class TrayTest : public FormTest {
protected:
    // Hands std::nullopt back to the tray-availability override after each test, so a test that
    // forces the notification area present or absent does not carry that into the next test.
    void TearDown() override { KvxTrayIcon::setTrayAvailableForTests(std::nullopt); }

    // Both helpers convert to ARGB32, so QImage equality compares pixels in one format and not a
    // resource's own format against a pixmap's.
    static QImage iconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }
    // A name missing from the resources gives a null image, which is why the captions test asserts
    // a 16 by 16 size before it compares.
    static QImage resourceImage(const char* name)
    {
        return QImage(QStringLiteral(":/icons/") + QLatin1String(name)).convertToFormat(QImage::Format_ARGB32);
    }
};

// The menu's layout is checked action by action in order. An item's object name, whether it is a
// separator, its caption and its enabled state must all match the table. Sticker and calendar
// start disabled.
TEST_F(TrayTest, MenuHoldsEveryItemInOrderWithPropertiesAsDefault)
{
    TkvxForm form(services());
    const TrayPopupMenu& menu = *form.TrayPopupMenu;
    // A row with an empty caption stands for a separator. Separators are still expected to report
    // enabled, because every action's state is compared.
    const struct {
        const char* name;
        QString caption; // empty for a separator
        bool enabled;
    } items[] = {
        {"PropItem", "&Properties...", true},  {"WizItem", "&Wizard...", true},   {"Sep1", "", true},
        {"ClockItem", "Show &clock", true},    {"StickItem", "Show stick&er", false},
        {"CalItem", "Show calen&dar", false},  {"Sep4", "", true},
        {"HelpItem", "&Help", true},           {"AboutItem", "&About...", true},
        {"Sep3", "", true},                    {"DisItem", "Disab&le", true},
        {"ShutItem", "E&xit", true},
    };
    const QList<QAction*> actions = menu.actions();
    // The indexed loop below reads both lists, so a wrong count stops the test here instead of
    // reading past the end of either list.
    ASSERT_EQ(actions.size(), int(std::size(items)));
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(items[i].name));
        EXPECT_EQ(actions[i]->isSeparator(), items[i].caption.isEmpty()) << items[i].name;
        if (!items[i].caption.isEmpty()) {
            EXPECT_EQ(actions[i]->text(), items[i].caption) << items[i].name;
        }
        EXPECT_EQ(actions[i]->isEnabled(), items[i].enabled) << items[i].name;
    }
    // Properties is the menu's default action, and the icon hands out this same menu as its
    // context menu.
    EXPECT_EQ(menu.defaultAction(), menu.PropItem);
    EXPECT_EQ(form.KvxTrayIcon->objectName(), QStringLiteral("KvxTrayIcon"));
    EXPECT_EQ(form.KvxTrayIcon->contextMenu(), form.TrayPopupMenu);
}

// While the Properties dialog, the wizard or the About box is open, only
// those three items are greyed; the rest of the menu stays usable, and the
// items come back when the window closes.
TEST_F(TrayTest, WhileAnEditorIsOpenOnlyTheEditorsAndAboutAreGreyed)
{
    TkvxForm form(services());
    TrayPopupMenu& menu = *form.TrayPopupMenu;
    const QStringList greyed{QStringLiteral("PropItem"), QStringLiteral("WizItem"), QStringLiteral("AboutItem")};
    // Collects the object names of the enabled, non-separator items in menu order, so a list
    // comparison checks both which items are enabled and their order.
    const auto enabledItems = [&menu] {
        QStringList names;
        for (const QAction* item : menu.actions()) {
            if (!item->isSeparator() && item->isEnabled())
                names.append(item->objectName());
        }
        return names;
    };
    const QStringList before = enabledItems();
    for (QAction* opener : {menu.PropItem, menu.WizItem, menu.AboutItem}) {
        SCOPED_TRACE(opener->objectName().toStdString());
        QStringList during;
        // The handler runs while the modal window is up. It records the menu at that moment and
        // then ends the dialog with done(Rejected).
        answerNextModal([&](QWidget* dialog) {
            during = enabledItems();
            // As Cancel does: the wizard ignores the close command.
            qobject_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        });
        // The checks after this line run once trigger has returned, which is after the handler has
        // ended the dialog.
        opener->trigger();
        // removeAll keeps the order of the rest, so the expected list is the before list minus
        // exactly the three editor items.
        QStringList expected = before;
        for (const QString& name : greyed)
            expected.removeAll(name);
        EXPECT_EQ(during, expected);
        // When the dialog has ended, the same items as before are enabled again.
        EXPECT_EQ(enabledItems(), before);
    }
}

TEST_F(TrayTest, CaptionsIconAndHintFollowTheStoredSettings)
{
    // Each row holds the integers to store, and the captions, tooltip and icon resource that the
    // form must show for them. For example, Disable 1 gives Enab&le, the disabled hint and
    // KVX_ICON_DISABLED.
    const struct {
        const char* name;
        qint32 clockVisible, secVisible, h24, showSticker, calVis, disable;
        QString clock, sec, h24Caption, stick, cal, dis, hint;
        const char* icon;
    } cases[] = {
        {"defaults", 0, 1, 1, 0, 0, 0, "Show &clock", "Hide &seconds", "1&2-hour format", "Show stick&er",
         "Show calen&dar", "Disab&le", "Kalvex!", "KVX_ICON_ENABLED"},
        {"everything shown, disabled", 1, 1, 1, 1, 1, 1, "Hide &clock", "Hide &seconds", "1&2-hour format",
         "Hide stick&er", "Hide calen&dar", "Enab&le", "Kalvex! (disabled)", "KVX_ICON_DISABLED"},
        {"no seconds, 12-hour", 1, 0, 0, 0, 1, 0, "Hide &clock", "Show &seconds", "&24-hour format",
         "Show stick&er", "Hide calen&dar", "Disab&le", "Kalvex!", "KVX_ICON_ENABLED"},
    };
    { TkvxForm first(services()); } // creates the key
    // The settings are stored before each fresh form is built, so every caption checked here comes
    // from what the form reads when it is constructed.
    for (const auto& c : cases) {
        store({{"ClockVisible", c.clockVisible}, {"SecVisible", c.secVisible}, {"24hour", c.h24},
               {"ShowSticker", c.showSticker}, {"CalVis", c.calVis}, {"Disable", c.disable}});
        TkvxForm form(services());
        EXPECT_EQ(form.TrayPopupMenu->ClockItem->text(), c.clock) << c.name;
        EXPECT_EQ(form.ClockPopupMenu->SecItem->text(), c.sec) << c.name;
        EXPECT_EQ(form.ClockPopupMenu->H24item->text(), c.h24Caption) << c.name;
        EXPECT_EQ(form.TrayPopupMenu->StickItem->text(), c.stick) << c.name;
        EXPECT_EQ(form.TrayPopupMenu->CalItem->text(), c.cal) << c.name;
        EXPECT_EQ(form.TrayPopupMenu->DisItem->text(), c.dis) << c.name;
        EXPECT_EQ(form.KvxTrayIcon->toolTip(), c.hint) << c.name;
        const QImage expected = resourceImage(c.icon);
        // A resource that is not compiled in would load as a null image and fail the comparison
        // for an unrelated reason, so its size is asserted first.
        ASSERT_EQ(expected.size(), QSize(16, 16)) << c.icon << " is not compiled in";
        EXPECT_EQ(iconImage(form.KvxTrayIcon->icon()), expected) << c.name;
        // The form itself is the clock window. It is visible only when ClockVisible is stored
        // non-zero.
        EXPECT_EQ(form.isVisible(), c.clockVisible != 0) << c.name;
    }
    // If the two resources were equal, none of the icon comparisons could tell the enabled state
    // from the disabled one.
    EXPECT_NE(resourceImage("KVX_ICON_ENABLED"), resourceImage("KVX_ICON_DISABLED"));
}

// A private icon theme named like the user's: the tray takes its pictures by
// name at every size it holds; a theme without the names leaves the
// program's own, the tray icon itself at 16 pixels and pictures drawn at
// their size above it.
class IconTheme {
public:
    // Saves the global search paths and theme name, then points the icon lookup at this object's
    // temporary folder under the name hicolor. The destructor puts both back, so each instance
    // changes QIcon's global state only while it lives.
    IconTheme()
        : m_paths(QIcon::themeSearchPaths())
        , m_name(QIcon::themeName())
    {
        QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    ~IconTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

    // Fills the theme with one plain picture per name and size.
    void add(const QString& name, int size, const QColor& colour)
    {
        // For size 48 this gives icons/hicolor/48x48/apps under the temporary folder. mkpath
        // creates any folders that are missing.
        const QString folder = m_dir.filePath(QStringLiteral("icons/hicolor/%1x%1/apps").arg(size));
        QDir().mkpath(folder);
        QImage picture(size, size, QImage::Format_ARGB32);
        picture.fill(colour);
        picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        // The set keeps the sizes unique and sorted. The index is rewritten after every picture,
        // so it always lists each size added so far.
        m_sizes.insert(size);
        writeIndex();
    }

private:
    // For sizes 16 and 48 this writes Directories=16x16/apps,48x48/apps, followed by one section
    // per folder giving its Size and Type=Fixed.
    void writeIndex()
    {
        QStringList folders;
        QString sections;
        for (int size : m_sizes) {
            folders.append(QStringLiteral("%1x%1/apps").arg(size));
            sections += QStringLiteral("[%1x%1/apps]\nSize=%1\nType=Fixed\n").arg(size);
        }
        QDir().mkpath(m_dir.filePath(QStringLiteral("icons/hicolor")));
        QFile index(m_dir.filePath(QStringLiteral("icons/hicolor/index.theme")));
        // The assertion sits in a void helper: on failure it only returns from writeIndex and
        // marks the test failed.
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // Opening WriteOnly truncates the file, so the whole index is written again from m_sizes
        // each time.
        index.write(QStringLiteral("[Icon Theme]\nName=Hicolor\nDirectories=%1\n\n%2").arg(folders.join(QLatin1Char(',')), sections).toUtf8());
    }

    // Declared first, so the folder exists before the constructor body uses it. It is removed when
    // the object is destroyed.
    QTemporaryDir m_dir;
    QStringList m_paths;
    QString m_name;
    std::set<int> m_sizes;
};

// Compared as drawn (premultiplied): a pixmap rounds the colour of faint
// pixels.
QImage pictureAt(const QIcon& icon, int size)
{
    // Renders the icon at the given size and converts it to premultiplied ARGB32, so faint pixels
    // compare equal after rounding.
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(TrayTest, IconComesFromTheIconThemeByNameElseFromTheProgram)
{
    // Index 0 is the enabled state and index 1 the disabled one, matching stateIcon(state == 1)
    // below.
    const QString names[] = {QStringLiteral("org.kalvex.Kalvex"), QStringLiteral("org.kalvex.Kalvex-disabled")};
    const QColor colours[] = {Qt::green, Qt::magenta};
    {
        IconTheme theme;
        // Each state gets a picture at 16 and at 48, each in its own colour, so a pixel shows
        // which name and size was chosen.
        for (int state = 0; state < 2; ++state) {
            for (int size : {16, 48})
                theme.add(names[state], size, colours[state]);
        }
        { TkvxForm first(services()); } // creates the key
        // Disable is stored as 1 before the form is built, so the form starts in the disabled
        // state and its themed name must be names[1].
        store({{"Disable", 1}});
        TkvxForm form(services());
        // The theme is read once start-up is over; the program's own
        // picture stands in until then.
        EXPECT_EQ(form.KvxTrayIcon->icon().name(), QString());
        EXPECT_EQ(iconImage(form.KvxTrayIcon->icon()), resourceImage("KVX_ICON_DISABLED"));
        QCoreApplication::processEvents();
        EXPECT_EQ(form.KvxTrayIcon->icon().name(), names[1]);
        // Toggling the state switches the icon to the enabled theme name at once, with no further
        // event processing.
        form.DisItemClick();
        EXPECT_EQ(form.KvxTrayIcon->icon().name(), names[0]);
        // The centre pixel at each size must carry that state's colour, which shows that the theme
        // picture for that exact size was used.
        for (int state = 0; state < 2; ++state) {
            const QIcon icon = KvxTrayIcon::stateIcon(state == 1);
            for (int size : {16, 48})
                EXPECT_EQ(pictureAt(icon, size).pixelColor(size / 2, size / 2), colours[state]) << qPrintable(names[state]) << " at " << size;
        }
    }
    // This theme holds only an unrelated name, so neither lookup succeeds. At 16 pixels the tray
    // resource is expected, and at each larger size the program's picture of that size.
    IconTheme without;
    without.add(QStringLiteral("some-other-program"), 48, Qt::green);
    const char* const tray[] = {"KVX_ICON_ENABLED", "KVX_ICON_DISABLED"};
    const char* const folders[] = {":/icons/program/", ":/icons/program-disabled/"};
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(tray[state]);
        const QIcon icon = KvxTrayIcon::stateIcon(state == 1);
        EXPECT_EQ(pictureAt(icon, 16), resourceImage(tray[state]).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        for (int size : {22, 24, 32, 48, 64, 128, 256}) {
            // For example, state 0 at size 48 reads :/icons/program/48.png.
            const QImage own = QImage(QLatin1String(folders[state]) + QString::number(size) + QStringLiteral(".png"));
            ASSERT_EQ(own.size(), QSize(size, size)) << "no picture at " << size;
            EXPECT_EQ(pictureAt(icon, size), own.convertToFormat(QImage::Format_ARGB32_Premultiplied)) << size;
        }
    }
    // At 48 pixels, the fallback pictures for the two states must differ.
    EXPECT_NE(pictureAt(KvxTrayIcon::stateIcon(false), 48), pictureAt(KvxTrayIcon::stateIcon(true), 48));
}

TEST_F(TrayTest, DisablingLeavesTheAlarmAndEnablingArmsItForTheNextEvent)
{
    // 09:00 now; one event at 10:00 today.
    writeEvents(folder.path(), {QStringLiteral("standup")}, time.now().date(), QTime(10, 0));
    { TkvxForm first(services()); }
    // Disable is stored before the form reads its settings, so the form starts disabled.
    store({{"Disable", 1}});
    {
        TkvxForm form(services());
        // Scheduling while disabled leaves the alarm clock off.
        form.ScheduleNextEvent();
        EXPECT_FALSE(form.AlarmClock.isEnabled()) << "nothing is armed while disabled";

        // Enabling updates the caption, tooltip and icon, picks the pending event and arms the
        // alarm for its start at 10:00.
        form.DisItemClick();
        EXPECT_FALSE(form.Disable);
        EXPECT_EQ(form.TrayPopupMenu->DisItem->text(), QStringLiteral("Disab&le"));
        EXPECT_EQ(form.KvxTrayIcon->toolTip(), QStringLiteral("Kalvex!"));
        EXPECT_EQ(iconImage(form.KvxTrayIcon->icon()), resourceImage("KVX_ICON_ENABLED"));
        EXPECT_TRUE(form.pendingEvent().NotificationText.startsWith(QStringLiteral("standup")));
        EXPECT_TRUE(form.AlarmClock.isEnabled());
        EXPECT_EQ(form.AlarmClock.alarmTime(), QTime(10, 0));

        // Disabling again changes the caption, hint and icon but leaves the armed alarm as it was.
        form.DisItemClick();
        EXPECT_TRUE(form.Disable);
        EXPECT_EQ(form.TrayPopupMenu->DisItem->text(), QStringLiteral("Enab&le"));
        EXPECT_EQ(form.KvxTrayIcon->toolTip(), QStringLiteral("Kalvex! (disabled)"));
        EXPECT_EQ(iconImage(form.KvxTrayIcon->icon()), resourceImage("KVX_ICON_DISABLED"));
        EXPECT_TRUE(form.AlarmClock.isEnabled()) << "disabling leaves the alarm alone";
    }
    // The stored value is read after the form has gone, and a restarted form reads the disabled
    // state back.
    EXPECT_EQ(storedInteger(QStringLiteral("Disable")), 1);
    TkvxForm restarted(services());
    EXPECT_EQ(restarted.TrayPopupMenu->DisItem->text(), QStringLiteral("Enab&le"));
}

TEST_F(TrayTest, ClockItemShowsAndHidesTheClock)
{
    { TkvxForm first(services()); }
    // ClockOnTop is stored so that showing the clock must also set the stay-on-top flag.
    store({{"ClockOnTop", 1}});
    {
        TkvxForm form(services());
        ASSERT_FALSE(form.isVisible());
        // The flag is cleared first, so the check after the click proves that ClockItemClick put
        // it back.
        form.overrideWindowFlags(form.windowFlags() & ~Qt::WindowStaysOnTopHint);
        form.ClockItemClick();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "shown on top when ClockOnTop";
        EXPECT_TRUE(form.ClockVisible);
        EXPECT_EQ(form.TrayPopupMenu->ClockItem->text(), QStringLiteral("Hide &clock"));

        form.ClockItemClick();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.ClockVisible);
        EXPECT_EQ(form.TrayPopupMenu->ClockItem->text(), QStringLiteral("Show &clock"));

        form.ClockItemClick();
        // Hiding the clock from its own menu must update the tray caption and ClockVisible just as
        // the tray item does.
        form.ClockPopupMenu->HideItem->trigger();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.ClockVisible);
        EXPECT_EQ(form.TrayPopupMenu->ClockItem->text(), QStringLiteral("Show &clock"));
    }
    // The hidden state is stored, and a restarted form starts with the clock hidden.
    EXPECT_EQ(storedInteger(QStringLiteral("ClockVisible")), 0);
    TkvxForm restarted(services());
    EXPECT_FALSE(restarted.isVisible());
    EXPECT_EQ(restarted.TrayPopupMenu->ClockItem->text(), QStringLiteral("Show &clock"));
}

TEST_F(TrayTest, DoubleClickRunsPropertiesOnlyWhileItIsEnabled)
{
    TkvxForm form(services());
    QSignalSpy properties(form.TrayPopupMenu->PropItem, &QAction::triggered);
    // Properties is greyed as it would be while an editor is open. A double click must then
    // trigger nothing.
    form.TrayPopupMenu->PropItem->setEnabled(false); // as while an editor is open
    // The signal is emitted directly, standing in for the user acting on the icon.
    emit form.KvxTrayIcon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(properties.count(), 0);
    form.TrayPopupMenu->PropItem->setEnabled(true);
    emit form.KvxTrayIcon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(properties.count(), 0) << "a single click does nothing";
    // The properties dialog that the double click opens is closed by the handler, so the emit
    // below returns.
    answerNextModal([](QWidget* dialog) { dialog->close(); });
    emit form.KvxTrayIcon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(properties.count(), 1);
}

TEST_F(TrayTest, HelpOpensTheUnpackedContentsPageInTheBrowser)
{
    UrlRecorder browser;
    TkvxForm form(services());
    form.TrayPopupMenu->HelpItem->trigger();
    // A second trigger finds the help pages already unpacked and must still open the page.
    form.TrayPopupMenu->HelpItem->trigger(); // again over the pages already there

    // Both opens are recorded. The first is a local file URL to index.html in the help folder, and
    // that file holds the help heading.
    ASSERT_EQ(browser.opened.size(), 2);
    const QString page = browser.opened.first().toLocalFile();
    EXPECT_EQ(page, helpFolder.filePath(QStringLiteral("index.html")));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<h1>Kalvex! Help</h1>"));
}

// An installed program opens its installed page in place, at the anchor of
// the context, and unpacks nothing.
TEST_F(TrayTest, InstalledHelpPageIsOpenedWhereItIs)
{
    QTemporaryDir installed;
    const QString page = installed.filePath(QStringLiteral("index.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    UrlRecorder browser;
    // The second argument is the installed page. The first is the folder that must stay empty.
    BrowserHelpViewer help(helpFolder.path(), page);
    // Context 15 becomes the URL fragment context-15 on the installed page.
    help.showHelpContext(15);

    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().toLocalFile(), page);
    EXPECT_EQ(browser.opened.first().fragment(), QStringLiteral("context-15"));
    EXPECT_TRUE(QDir(helpFolder.path()).isEmpty());
}

TEST_F(TrayTest, HelpThatCannotBeUnpackedOpensNothing)
{
    // A regular file is created, and the unpack folder is placed beneath it, where no folder can
    // be made.
    QFile blocker(helpFolder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UrlRecorder browser;
    BrowserHelpViewer help(blocker.fileName() + QStringLiteral("/help")); // below a regular file
    // showContents returns false and the browser is never asked to open anything.
    EXPECT_FALSE(help.showContents());
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(TrayTest, ExitEndsTheMessageLoop)
{
    TkvxForm form(services());
    // A zero-delay single shot queues the trigger to run inside the loop that exec starts below.
    QTimer::singleShot(0, form.TrayPopupMenu->ShutItem, &QAction::trigger);
    // If the item fails to end the loop, the guard ends it after 10 seconds with code 99. A broken
    // exit then fails the test instead of hanging it.
    QTimer guard; // ends a loop that the item failed to end; gone with the test
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    // exec returns the code passed to exit, so 0 means the exit item ended the loop.
    EXPECT_EQ(QApplication::exec(), 0);
}

// Collects the warnings printed while it lives.
class WarningLog {
public:
    // The handler is a plain function with no object, so it reaches this log through the static
    // pointer. Every message type is collected, not only warnings. The destructor restores the
    // previous handler.
    WarningLog() { s_lines = &m_lines; m_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    // QStringList::filter matches substrings case-sensitively, so this counts every message that
    // contains the given text.
    int count(const QString& part) const { return int(m_lines.filter(part).size()); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    // While no log is alive, this is null and the handler drops messages.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(TrayTest, WithoutANotificationAreaTheProgramShowsAWindowAndWaitsForOne)
{
    // The override makes the form see no notification area when it starts.
    KvxTrayIcon::setTrayAvailableForTests(false);
    WarningLog log;
    TkvxForm form(services());
    // Exactly one warning is printed, no icon is made, and the window shown in its place names the
    // extension needed.
    EXPECT_EQ(log.count(QStringLiteral("no notification area")), 1);
    EXPECT_EQ(form.KvxTrayIcon, nullptr);
    ASSERT_NE(form.kvxNoTrayForm, nullptr);
    NoTrayWindow* window = form.kvxNoTrayForm;
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->noTrayLabel->text().contains(QStringLiteral("gnome-shell-extension-appindicator")));

    // A tray that is still not there changes nothing and says nothing more.
    emit form.kvxTrayWatcher->trayAppeared();
    EXPECT_EQ(form.KvxTrayIcon, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(log.count(QStringLiteral("no notification area")), 1);

    // The state is toggled while no icon exists. The icon made later must show the disabled
    // tooltip.
    form.DisItemClick(); // the state changes while waiting
    KvxTrayIcon::setTrayAvailableForTests(true);
    // With the area now available, the same signal makes the icon, gives it the menu and shows it.
    emit form.kvxTrayWatcher->trayAppeared();
    ASSERT_NE(form.KvxTrayIcon, nullptr);
    EXPECT_TRUE(form.KvxTrayIcon->isVisible());
    EXPECT_EQ(form.KvxTrayIcon->objectName(), QStringLiteral("KvxTrayIcon"));
    EXPECT_EQ(form.KvxTrayIcon->contextMenu(), form.TrayPopupMenu);
    EXPECT_EQ(form.KvxTrayIcon->toolTip(), QStringLiteral("Kalvex! (disabled)"));
    // The window may have been deleted, which leaves the QPointer null, or only hidden. Either one
    // counts.
    EXPECT_TRUE(form.kvxNoTrayForm.isNull() || !form.kvxNoTrayForm->isVisible()) << "the window goes with the tray's coming";

    // A tray announced again (a panel restarted) keeps the icon that is in
    // one.
    const ::KvxTrayIcon* entered = form.KvxTrayIcon;
    // The form keeps its existing icon object when the signal repeats.
    emit form.kvxTrayWatcher->trayAppeared();
    EXPECT_EQ(form.KvxTrayIcon, entered);

    // The fresh icon answers a double click like the first one.
    QSignalSpy properties(form.TrayPopupMenu->PropItem, &QAction::triggered);
    answerNextModal([](QWidget* dialog) { dialog->close(); });
    // The replacement icon is connected to Properties the same way the first icon was.
    emit form.KvxTrayIcon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(properties.count(), 1);
}

TEST_F(TrayTest, TheWindowWithoutATrayOpensPropertiesAndExits)
{
    KvxTrayIcon::setTrayAvailableForTests(false);
    TkvxForm form(services());
    ASSERT_NE(form.kvxNoTrayForm, nullptr);
    QString opened;
    answerNextModal([&opened](QWidget* dialog) {
        opened = dialog->objectName();
        dialog->close();
    });
    // The window's Properties button opens the dialog named cfgForm. When the dialog is closed,
    // the Properties item is enabled again.
    form.kvxNoTrayForm->noTrayPropButton->click();
    EXPECT_EQ(opened, QStringLiteral("cfgForm"));
    EXPECT_TRUE(form.TrayPopupMenu->PropItem->isEnabled());

    // The exit button is checked the same way as the exit item: queued into the loop, with a
    // 10-second guard.
    QTimer::singleShot(0, form.kvxNoTrayForm->noTrayExitButton, &QPushButton::click);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
}

// A second start reaches the running copy over the session bus; the call
// is answered at once, and the dialog opens afterwards. Asked again while
// an editor is open, the copy opens nothing more.
TEST_F(TrayTest, ShowPropertiesOverTheBusOpensTheDialogOnce)
{
    KvxTrayIcon::setTrayAvailableForTests(true);
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    TkvxForm form(services());
    // The service is registered on one connection of the private bus, and the calls below are made
    // from a second connection.
    KvxBusService service(bus.newConnection(), form);
    ASSERT_TRUE(service.isRegistered());
    ASSERT_TRUE(bus.hasOwner(KvxBusService::kName));

    // Asked from this very thread: the call must not wait for its answer
    // while the answer waits for this thread's event loop.
    const QDBusConnection caller = bus.newConnection();
    // asyncCall does not block, so this thread keeps running the event loop that the service
    // answers from.
    const auto ask = [&caller, &service] {
        return caller.asyncCall(QDBusMessage::createMethodCall(
            service.uniqueName(), KvxBusService::kPath, KvxBusService::kInterface, QStringLiteral("ShowProperties")));
    };
    QStringList modals;
    bool answeredAgain = false;
    // While the first dialog is open, a second call is sent and must be answered. If that call
    // opened another modal window, its name would be added to modals.
    answerNextModal([&](QWidget* dialog) {
        modals.append(dialog->objectName());
        QDBusPendingCall again = ask();
        answeredAgain = waitUntil([&again] { return again.isFinished(); }, 5000) && !again.isError();
        QCoreApplication::processEvents();
        if (QApplication::activeModalWidget() != dialog)
            modals.append(QApplication::activeModalWidget()->objectName());
        dialog->close();
    });
    QDBusPendingCall first = ask();
    // The wait ends once a dialog has been seen and closed, which re-enables Properties.
    ASSERT_TRUE(waitUntil([&] { return !modals.isEmpty() && form.TrayPopupMenu->PropItem->isEnabled(); }, 10000));
    EXPECT_TRUE(first.isFinished() && !first.isError());
    EXPECT_TRUE(answeredAgain);
    // Only one dialog was opened for the two calls.
    EXPECT_EQ(modals, QStringList{QStringLiteral("cfgForm")});

    // Nobody at the other end: the second start learns so and leaves.
    EXPECT_FALSE(KvxBusService::askToShowProperties(bus.newConnection(), QStringLiteral("org.kalvex.Nobody")));
}

TEST_F(TrayTest, WithANotificationAreaTheIconEntersItAtOnce)
{
    KvxTrayIcon::setTrayAvailableForTests(true);
    WarningLog log;
    TkvxForm form(services());
    // With the area available, the icon is shown right away and no warning is printed.
    EXPECT_TRUE(form.KvxTrayIcon->isVisible());
    EXPECT_EQ(log.count(QStringLiteral("no notification area")), 0);
}

} // namespace
