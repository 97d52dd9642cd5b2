#pragma once

// The main window built in-process, with a hive in memory, fake time and
// sound, and temporary program and help folders.
#include "app/KvxServices.h"
#include "app/KvxTrayIcon.h"
#include "events/EvTable.h"
#include "events/EventStore.h"
#include "platform/FakeDialUp.h"
#include "platform/FakeSessionControl.h"
#include "platform/FakeShell.h"
#include "platform/FakeSoundPlayer.h"
#include "platform/FakeSystemTimeSetter.h"
#include "platform/MemoryHive.h"
#include "platform/Registry.h"
#include "platform/TimeSource.h"
#include "settings/UserMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>
#include "tests/common/TestApplication.h"

inline const QString kKey = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");

// Writes an event file of named one-time notifications into folder, all on
// one date and time of day.
inline void writeEvents(const QString& folder, const QStringList& names, QDate date = QDate(2027, 2, 1),
                        QTime timeOfDay = QTime(0, 0))
{
    EvTable table;
    for (const QString& name : names) {
        table.append();
        table.setString(EvField::EvName, name);
        table.setDate(EvField::EvDate, date);
        table.setTime(EvField::EvTime, timeOfDay);
        table.post();
    }
    ASSERT_TRUE(EventStore(table, folder).SaveEvents());
}

// Answers the next modal dialog once it is open: a test starts the dialog
// after this call, and the answer runs inside the dialog's own loop.
inline void answerNextModal(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start();
}

// The named child widget of a window; a failure when there is none.
template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class NoMessages : public UserMessages {
public:
    void registryError() override { ++errors; }
    void eventFileNotice(const QString& text) override { notices.append(text); }
    int errors = 0;
    QStringList notices;
};

class FormTest : public ::testing::Test {
protected:
    // The main window finds a notification area unless a test says not.
    FormTest() { KvxTrayIcon::setTrayAvailableForTests(true); }
    ~FormTest() override { KvxTrayIcon::setTrayAvailableForTests(std::nullopt); }

    static void SetUpTestSuite()
    {
        ensureTestApplication<QApplication>();
        // The 12-hour display's designators are "AM" and "PM".
        QLocale::setDefault(QLocale::c());
    }

    KvxServices services()
    {
        return KvxServices{time, hive, messages, sound, clockSetter, dialUp, shell, session, folder.path(),
            helpFolder.path(), QString(), folder.path() + QStringLiteral("/autostart")};
    }
    KvxServices services(SecretStore* secrets)
    {
        KvxServices all = services();
        all.secrets = secrets;
        return all;
    }
    std::optional<qint32> storedInteger(const QString& name)
    {
        Registry reg(hive);
        return reg.openKey(kKey, false) ? reg.readInteger(name) : std::nullopt;
    }
    std::optional<QString> storedString(const QString& name)
    {
        Registry reg(hive);
        return reg.openKey(kKey, false) ? reg.readString(name) : std::nullopt;
    }
    // Writes values into an existing key; run a form once first to create
    // it with every default, as loading stops at the first missing value.
    void store(std::initializer_list<std::pair<const char*, qint32>> values)
    {
        Registry reg(hive);
        ASSERT_TRUE(reg.openKey(kKey, true));
        for (const auto& [name, value] : values)
            ASSERT_TRUE(reg.writeInteger(QString::fromLatin1(name), value)) << name;
    }

    FakeTimeSource time;
    MemoryHive hive;
    NoMessages messages;
    FakeSoundPlayer sound;
    FakeSystemTimeSetter clockSetter;
    FakeDialUp dialUp;
    FakeShell shell;
    FakeSessionControl session;
    QTemporaryDir folder;
    QTemporaryDir helpFolder;
};
