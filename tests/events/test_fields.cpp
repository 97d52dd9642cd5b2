#include "events/EvFieldCatalog.h"
#include "events/EventType.h"
#include "events/ShutdownType.h"
#include "tests/events/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct FieldRow {
    EvField field;
    const char* name;
    EvFieldType type;
};

// The order is the column order of the event file: it must never change.
const FieldRow kFields[] = {
    {EvField::EvName, "EvName", EvFieldType::Text},
    {EvField::EvDate, "EvDate", EvFieldType::Date},
    {EvField::EvTime, "EvTime", EvFieldType::Time},
    {EvField::EvType, "EvType", EvFieldType::Int16},
    {EvField::EvShutType, "EvShutType", EvFieldType::Int16},
    {EvField::EvPath, "EvPath", EvFieldType::Text},
    {EvField::EvParam, "EvParam", EvFieldType::Text},
    {EvField::EvURL, "EvURL", EvFieldType::Text},
    {EvField::EvMMAddress, "EvMMAddress", EvFieldType::Text},
    {EvField::EvMMSubj, "EvMMSubj", EvFieldType::Text},
    {EvField::EvCS, "EvCS", EvFieldType::Text},
    {EvField::EvIntBTime, "EvIntBTime", EvFieldType::Time},
    {EvField::EvIntETime, "EvIntETime", EvFieldType::Time},
    {EvField::EvInterval, "EvInterval", EvFieldType::Bool},
    {EvField::EvInactive, "EvInactive", EvFieldType::Bool},
    {EvField::EvRec, "EvRec", EvFieldType::Bool},
    {EvField::EvRecDays, "EvRecDays", EvFieldType::Int32},
    {EvField::EvRecHours, "EvRecHours", EvFieldType::Int32},
    {EvField::EvRecMinutes, "EvRecMinutes", EvFieldType::Int32},
    {EvField::EvRecMonths, "EvRecMonths", EvFieldType::Int32},
    {EvField::EvDelete, "EvDelete", EvFieldType::Bool},
    {EvField::EvMMBody, "EvMMBody", EvFieldType::Memo},
    {EvField::EVRecUseFinDate, "EVRecUseFinDate", EvFieldType::Bool},
    {EvField::EvRecFinDate, "EvRecFinDate", EvFieldType::Date},
};

TEST(EvFieldCatalog, HasTheTwentyFourFieldsInTableOrder)
{
    ASSERT_EQ(std::size(kFields), size_t(EvFieldCatalog::kFieldCount));
    for (int i = 0; i < EvFieldCatalog::kFieldCount; ++i) {
        SCOPED_TRACE(kFields[i].name);
        EXPECT_EQ(EvFieldCatalog::indexOf(kFields[i].field), i);
        EXPECT_EQ(EvFieldCatalog::name(kFields[i].field), QLatin1String(kFields[i].name));
        EXPECT_EQ(EvFieldCatalog::type(kFields[i].field), kFields[i].type);
        EXPECT_EQ(EvFieldCatalog::width(kFields[i].field), kFields[i].type == EvFieldType::Text ? 256 : 0);
    }
}

TEST(EvFieldCatalog, FindsFieldsWithoutRegardToCase)
{
    const struct {
        const char* name;
        std::optional<EvField> expected;
    } cases[] = {
        {"EvRecUseFinDate", EvField::EVRecUseFinDate},
        {"EVRecUseFinDate", EvField::EVRecUseFinDate},
        {"evname", EvField::EvName},
        {"EVMMBODY", EvField::EvMMBody},
        {"EvRecFinDate", EvField::EvRecFinDate},
        {"", std::nullopt},
        {"EvNam", std::nullopt},
        {"EvName ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EvFieldCatalog::find(QString::fromLatin1(c.name)), c.expected);
    }
}

TEST(EventTypes, CaptionsInCodeOrder)
{
    EXPECT_EQ(EventTypes::captions(),
        QStringList({"Notification", "Launch/Open", "Shutdown", "Check mailbox", "Startup message",
            "Time synchronization", "Mail message", "Open URL"}));
    EXPECT_EQ(EventTypes::caption(int(EventType::OpenUrl)), "Open URL");
    EXPECT_EQ(EventTypes::caption(int(EventType::MailMessage)), "Mail message");
    EXPECT_TRUE(EventTypes::caption(8).isEmpty());
    EXPECT_TRUE(EventTypes::caption(-1).isEmpty());
}

TEST(ShutdownTypes, CaptionsInCodeOrder)
{
    EXPECT_EQ(ShutdownTypes::captions(), QStringList({"Shutdown", "Logoff", "Power off", "Reboot"}));
    EXPECT_EQ(ShutdownTypes::caption(int(ShutdownType::PowerOff)), "Power off");
    EXPECT_TRUE(ShutdownTypes::caption(4).isEmpty());
}

} // namespace
