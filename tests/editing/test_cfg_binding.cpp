// The binding between a control and a field of the current record, on its
// own, with plain controls.
#include "editing/EvFieldBinding.h"
#include "events/EvTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include "tests/common/TestApplication.h"

namespace {

using Commit = EvFieldBinding::Commit;

class BindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureTestApplication<QApplication>();
    }

    quint64 add(const QString& name, QDate date, int months = 0)
    {
        table.append();
        const quint64 id = table.currentId();
        table.setString(EvField::EvName, name);
        table.setDate(EvField::EvDate, date);
        table.setInteger(EvField::EvRecMonths, months);
        table.post();
        return id;
    }

    EvTable table;
};

TEST_F(BindingTest, ShowsTheFieldAndFollowsTheCursorWithoutWriting)
{
    add(QStringLiteral("a"), QDate(2027, 1, 1), 4);
    add(QStringLiteral("b"), QDate(2027, 2, 2), 12);
    table.first();
    QLineEdit name;
    QDateEdit date;
    QSpinBox months;
    months.setRange(0, 999);
    EvFieldBinding nameBinding(table, EvField::EvName, &name);
    EvFieldBinding dateBinding(table, EvField::EvDate, &date, Commit::Posted);
    EvFieldBinding monthsBinding(table, EvField::EvRecMonths, &months);

    EXPECT_EQ(name.text(), QStringLiteral("a"));
    EXPECT_EQ(date.date(), QDate(2027, 1, 1));
    EXPECT_EQ(months.value(), 4);
    table.next();
    EXPECT_EQ(name.text(), QStringLiteral("b"));
    EXPECT_EQ(date.date(), QDate(2027, 2, 2));
    EXPECT_EQ(months.value(), 12);
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(name.maxLength(), 256);
}

TEST_F(BindingTest, AChangeIsWrittenPendingOrPosted)
{
    add(QStringLiteral("a"), QDate(2027, 1, 1));
    QPlainTextEdit body;
    QCheckBox inactive;
    QTimeEdit time;
    EvFieldBinding bodyBinding(table, EvField::EvMMBody, &body);
    EvFieldBinding inactiveBinding(table, EvField::EvInactive, &inactive);
    EvFieldBinding timeBinding(table, EvField::EvTime, &time, Commit::Posted);
    QList<EvField> written;
    for (EvFieldBinding* b : { &bodyBinding, &inactiveBinding, &timeBinding })
        QObject::connect(b, &EvFieldBinding::written, [&](EvField f) { written.append(f); });

    body.setPlainText(QStringLiteral("line 1\n\tline 2"));
    inactive.setChecked(true);
    EXPECT_EQ(table.state(), EvTable::State::Edit);
    EXPECT_EQ(table.recordAt(0).asString(EvField::EvMMBody), QString());
    EXPECT_EQ(table.asString(EvField::EvMMBody), QStringLiteral("line 1\n\tline 2"));

    time.setTime(QTime(6, 30));
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(table.recordAt(0).asTime(EvField::EvTime), QTime(6, 30));
    EXPECT_TRUE(table.recordAt(0).asBool(EvField::EvInactive)) << "the post took the pending flag along";
    EXPECT_EQ(body.toPlainText(), QStringLiteral("line 1\n\tline 2")) << "writing did not reload the editor";
    EXPECT_EQ(written, (QList<EvField> { EvField::EvMMBody, EvField::EvInactive, EvField::EvTime }));
}

TEST_F(BindingTest, WithoutARecordNothingIsWrittenAndOnlyTextAndFlagsClear)
{
    add(QStringLiteral("a"), QDate(2027, 1, 1));
    QLineEdit name;
    QCheckBox flag;
    QComboBox type;
    type.addItems({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2") });
    QDateEdit date;
    EvFieldBinding nameBinding(table, EvField::EvName, &name);
    EvFieldBinding flagBinding(table, EvField::EvInactive, &flag);
    EvFieldBinding typeBinding(table, EvField::EvType, &type);
    EvFieldBinding dateBinding(table, EvField::EvDate, &date, Commit::Posted);
    flag.setChecked(true);
    type.setCurrentIndex(2);
    table.post();

    table.deleteRecord();
    EXPECT_TRUE(name.text().isEmpty());
    EXPECT_FALSE(flag.isChecked());
    EXPECT_EQ(type.currentIndex(), 2);
    EXPECT_EQ(date.date(), QDate(2027, 1, 1));

    name.setText(QStringLiteral("typed"));
    EXPECT_TRUE(name.text().isEmpty()) << "nothing to write to: the edit shows the record again";
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.state(), EvTable::State::Browse);
}

TEST_F(BindingTest, AnAdjustedValueIsStoredAndShown)
{
    add(QStringLiteral("a"), QDate(2027, 1, 1));
    QSpinBox days;
    days.setRange(0, 999);
    EvFieldBinding binding(table, EvField::EvRecDays, &days, Commit::Posted);
    binding.setAdjust([](const QVariant& v) { return QVariant(std::min(v.toInt(), 31)); });
    days.setValue(45);
    EXPECT_EQ(days.value(), 31);
    EXPECT_EQ(table.asInteger(EvField::EvRecDays), 31);
    days.setValue(7);
    EXPECT_EQ(table.asInteger(EvField::EvRecDays), 7);
}

TEST_F(BindingTest, WriteAndReadConvertByTheFieldsType)
{
    add(QStringLiteral("a"), QDate(2027, 1, 1));
    struct Case {
        EvField field;
        QVariant value;
    };
    const Case cases[] = {
        { EvField::EvURL, QStringLiteral("http://example.org/?a=\"b c\"") },
        { EvField::EvShutType, 3 },
        { EvField::EvRecMinutes, 999 },
        { EvField::EvDelete, true },
        { EvField::EvRecFinDate, QDate(2028, 2, 29) },
        { EvField::EvIntBTime, QTime(23, 59, 59) },
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(EvFieldBinding::write(table, c.field, c.value, Commit::Posted));
        EXPECT_EQ(table.state(), EvTable::State::Browse);
        EXPECT_EQ(EvFieldBinding::read(table, c.field), c.value) << EvFieldCatalog::name(c.field).toStdString();
    }
    EXPECT_FALSE(EvFieldBinding::write(table, EvField::EvShutType, 70000, Commit::Pending))
        << "too large for a 16-bit field";
}

} // namespace
