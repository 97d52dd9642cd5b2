// The wizard's page flow and the record it appends, without any window.
#include "editing/QtOpenFileChooser.h"
#include "editing/WizardEvent.h"
#include "editing/WizardFlow.h"
#include "events/EvTable.h"
#include "tests/events/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pages = std::vector<int>;

struct TypeFlow {
    const char* name;
    EventType type;
    Pages pages; // visited by "Next >" from the welcome page to the last page
};

// Every type goes Welcome, Name, Type, its own page (none for Time
// synchronization), When, Recurrence.
const std::vector<TypeFlow> kTypeFlows {
    { "Notification", EventType::Notification, { 0, 1, 2, 8, 9, 10 } },
    { "LaunchOpen", EventType::LaunchOpen, { 0, 1, 2, 4, 9, 10 } },
    { "Shutdown", EventType::Shutdown, { 0, 1, 2, 3, 9, 10 } },
    { "CheckMailbox", EventType::CheckMailbox, { 0, 1, 2, 8, 9, 10 } },
    { "StartupMessage", EventType::StartupMessage, { 0, 1, 2, 7, 9, 10 } },
    { "TimeSynchronization", EventType::TimeSynchronization, { 0, 1, 2, 9, 10 } },
    { "MailMessage", EventType::MailMessage, { 0, 1, 2, 5, 9, 10 } },
    { "OpenUrl", EventType::OpenUrl, { 0, 1, 2, 6, 9, 10 } },
};

TEST(WizardFlow, NextVisitsEachTypesPagesThenFinishes)
{
    for (const TypeFlow& row : kTypeFlows) {
        SCOPED_TRACE(row.name);
        Pages visited { WizardFlow::Welcome };
        for (int page = WizardFlow::nextPage(WizardFlow::Welcome, row.type); page != WizardFlow::kFinish;
             page = WizardFlow::nextPage(page, row.type)) {
            visited.push_back(page);
            ASSERT_LE(visited.size(), size_t(WizardFlow::kPageCount)) << "no end";
        }
        EXPECT_EQ(visited, row.pages);
    }
}

TEST(WizardFlow, BackRetracesEachTypesPagesToWelcome)
{
    for (const TypeFlow& row : kTypeFlows) {
        SCOPED_TRACE(row.name);
        Pages visited { WizardFlow::Recurrence };
        for (int page = WizardFlow::Recurrence; page != WizardFlow::Welcome;) {
            page = WizardFlow::backPage(page, row.type);
            visited.push_back(page);
            ASSERT_LE(visited.size(), size_t(WizardFlow::kPageCount)) << "no end";
        }
        const Pages expected(row.pages.rbegin(), row.pages.rend());
        EXPECT_EQ(visited, expected);
    }
}

// A page of another type than the chosen one is reached by going back and
// changing the type; its Next and Back still lead to When and Type.
TEST(WizardFlow, EveryParameterPageLeadsToWhenAndBackToTypeWhateverTheType)
{
    for (const TypeFlow& row : kTypeFlows) {
        for (int page = WizardFlow::Shutdown; page <= WizardFlow::CustomSound; ++page) {
            SCOPED_TRACE(testing::Message() << row.name << " page " << page);
            EXPECT_EQ(WizardFlow::nextPage(page, row.type), WizardFlow::When);
            EXPECT_EQ(WizardFlow::backPage(page, row.type), WizardFlow::Type);
        }
    }
}

// The custom sound is stored only for the types that play one, whatever was
// typed on the sound page before the type was changed.
TEST(WizardEvent, CustomSoundIsStoredOnlyForNotificationAndCheckMailbox)
{
    for (const TypeFlow& row : kTypeFlows) {
        SCOPED_TRACE(row.name);
        EvTable table;
        WizardEvent event;
        event.type = row.type;
        event.customSound = QStringLiteral("/home/me/bell.wav");
        event.appendTo(table);
        const bool plays = row.type == EventType::Notification || row.type == EventType::CheckMailbox;
        EXPECT_EQ(table.asString(EvField::EvCS), plays ? event.customSound : QString());
        EXPECT_EQ(table.asInteger(EvField::EvType), qint32(row.type));
    }
}

TEST(WizardEvent, AppendsANewPostedRecordBesideTheOthers)
{
    EvTable table;
    table.append();
    table.setString(EvField::EvName, QStringLiteral("older"));
    table.post();

    WizardEvent event;
    event.name = QStringLiteral("added");
    event.date = QDate(2027, 2, 1);
    event.time = QTime(8, 0);
    event.appendTo(table);

    EXPECT_EQ(table.state(), EvTable::State::Browse);
    ASSERT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.asString(EvField::EvName), QStringLiteral("added"));
    EXPECT_EQ(table.recordAt(0).text(EvField::EvName), QStringLiteral("added"));
    EXPECT_EQ(table.recordAt(1).text(EvField::EvName), QStringLiteral("older"));
}

struct FilterRow {
    const char* filter;
    QStringList expected;
};

TEST(QtOpenFileChooser, TurnsDescriptionPatternPairsIntoQtFilters)
{
    const std::vector<FilterRow> rows {
        { "Sound files|*.wav", { QStringLiteral("Sound files (*.wav)") } },
        // Files without a dot, such as most programs here, must stay visible.
        { "All files|*.*", { QStringLiteral("All files (*)") } },
        { "Pictures|*.bmp;*.png|All files|*.*",
          { QStringLiteral("Pictures (*.bmp *.png)"), QStringLiteral("All files (*)") } },
        { "", {} },
    };
    for (const FilterRow& row : rows) {
        SCOPED_TRACE(row.filter);
        EXPECT_EQ(QtOpenFileChooser::nameFilters(QString::fromLatin1(row.filter)), row.expected);
    }
}

} // namespace
