// The events grid: its columns and looks, sorting by the column titles, and
// the selected row as the table's cursor.
#include "CfgFixture.h"

#include "editing/CfgEventsSheet.h"
#include "editing/EvGridModel.h"
#include "editing/EvGridView.h"

#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

namespace {

class GridTest : public CfgFixture {
protected:
    EvGridView& grid() { return *control<EvGridView>("EvGrid"); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        return grid().model()->index(row, column).data(role);
    }
    void clickTitle(int column)
    {
        QHeaderView* titles = grid().horizontalHeader();
        const int x = titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
    }
    void clickRow(int row)
    {
        QTest::mouseClick(
            grid().viewport(), Qt::LeftButton, {}, grid().visualRect(grid().model()->index(row, 0)).center());
        QCoreApplication::processEvents();
    }
    QString selectedName()
    {
        const QModelIndexList rows = grid().selectionModel()->selectedRows();
        return rows.size() == 1 ? rows[0].data().toString() : QStringLiteral("<%1 rows>").arg(rows.size());
    }
};

TEST_F(GridTest, ShowsNameDateAndTimeInTheActiveIndexOrder)
{
    addEvent(QStringLiteral("b"), QDate(2027, 3, 2), QTime(8, 5, 1));
    addEvent(QStringLiteral("a"), QDate(2027, 3, 1), QTime(23, 0));
    table.append();
    table.setString(EvField::EvName, QStringLiteral("c, never dated"));
    table.post();
    openDialog();

    QAbstractItemModel* model = grid().model();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Time"));
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(cell(0, 0).toString(), QStringLiteral("a"));
    EXPECT_EQ(cell(1, 0).toString(), QStringLiteral("b"));
    EXPECT_EQ(cell(1, 1).toString(), QLocale::system().toString(QDate(2027, 3, 2), QLocale::ShortFormat));
    EXPECT_TRUE(cell(1, 2).toString().contains(QStringLiteral("05")));
    EXPECT_TRUE(cell(2, 1).toString().isEmpty()) << "a date never written shows nothing";
    EXPECT_TRUE(cell(2, 2).toString().isEmpty());
    EXPECT_EQ(cell(0, 1, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(cell(0, 2, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(cell(0, 0, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

    // Date and time are 50 pixels wide at least, and wide enough for their
    // text; the name has the rest beside the scroll bar.
    EXPECT_EQ(grid().width(), 313);
    const int dateWidth = grid().columnWidth(1);
    const int timeWidth = grid().columnWidth(2);
    EXPECT_GE(dateWidth, 50);
    EXPECT_GE(timeWidth, 50);
    EXPECT_GT(dateWidth, grid().fontMetrics().horizontalAdvance(cell(1, 1).toString()));
    EXPECT_GT(timeWidth, grid().fontMetrics().horizontalAdvance(cell(1, 2).toString()));
    EXPECT_EQ(grid().columnWidth(0), 313 - dateWidth - timeWidth - 16 - 7);
    EXPECT_EQ(grid().selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(GridTest, InactiveRowsAreGreyDeletedOnesStruckOutRecurringOnesUnderlined)
{
    struct Case {
        const char* name;
        bool inactive;
        bool deleted;
        bool recurring;
    };
    const Case cases[] = {
        { "a plain", false, false, false },
        { "b inactive", true, false, false },
        { "c deleted", false, true, false },
        { "d recurring", false, false, true },
        { "e all three", true, true, true },
    };
    for (const Case& c : cases) {
        addEvent(QString::fromLatin1(c.name));
        table.edit();
        table.setBool(EvField::EvInactive, c.inactive);
        table.setBool(EvField::EvDelete, c.deleted);
        table.setBool(EvField::EvRec, c.recurring);
        table.post();
    }
    openDialog();
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < 5; ++row) {
        const Case& c = cases[row];
        for (int column = 0; column < 3; ++column) {
            const QVariant colour = cell(row, column, Qt::ForegroundRole);
            EXPECT_EQ(colour.isValid() && colour.value<QBrush>().color() == grey, c.inactive) << c.name;
            const QFont font = cell(row, column, Qt::FontRole).value<QFont>().resolve(grid().font());
            EXPECT_EQ(font.strikeOut(), c.deleted) << c.name;
            EXPECT_EQ(font.underline(), c.recurring) << c.name;
            EXPECT_EQ(font.bold(), grid().font().bold()) << c.name;
        }
    }
}

TEST_F(GridTest, TitleClicksSwitchTheIndexAndItsMarker)
{
    addEvent(QStringLiteral("b"), QDate(2027, 3, 1), QTime(9, 0));
    addEvent(QStringLiteral("a"), QDate(2027, 3, 3), QTime(7, 0));
    addEvent(QStringLiteral("c"), QDate(2027, 3, 2), QTime(8, 0));
    openDialog();
    using M = EvGridView::SortMarker;
    struct Step {
        int column;
        const char* index;
        const char* names;
        M markers[3];
    };
    const Step steps[] = {
        { 0, "DNameIndex", "cba", { M::smUp, M::smNone, M::smNone } },
        { 0, "ANameIndex", "abc", { M::smDown, M::smNone, M::smNone } },
        { 0, "DNameIndex", "cba", { M::smUp, M::smNone, M::smNone } },
        { 1, "ADateIndex", "bca", { M::smNone, M::smDown, M::smNone } },
        { 1, "DDateIndex", "acb", { M::smNone, M::smUp, M::smNone } },
        { 2, "ATimeIndex", "acb", { M::smNone, M::smNone, M::smDown } },
        { 2, "DTimeIndex", "bca", { M::smNone, M::smNone, M::smUp } },
        { 1, "ADateIndex", "bca", { M::smNone, M::smDown, M::smNone } },
        { 0, "ANameIndex", "abc", { M::smDown, M::smNone, M::smNone } },
    };
    EXPECT_EQ(grid().EvGridGetBtnParams(0), M::smDown) << "opens with ANameIndex";
    for (const Step& s : steps) {
        clickTitle(s.column);
        SCOPED_TRACE(s.index);
        EXPECT_EQ(table.activeIndexName(), QString::fromLatin1(s.index));
        EXPECT_EQ(settings.Index, QString::fromLatin1(s.index));
        QString names;
        for (int row = 0; row < 3; ++row)
            names += cell(row, 0).toString();
        EXPECT_EQ(names, QString::fromLatin1(s.names));
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(grid().EvGridGetBtnParams(column), s.markers[column]) << column;
        // Qt draws its down arrow for an ascending order.
        QHeaderView* titles = grid().horizontalHeader();
        EXPECT_EQ(titles->sortIndicatorSection(), s.column);
        EXPECT_EQ(titles->sortIndicatorOrder(), s.index[0] == 'A' ? Qt::AscendingOrder : Qt::DescendingOrder);
        EXPECT_EQ(selectedName(), table.asString(EvField::EvName)) << "the selection stays on the cursor's event";
    }
}

TEST_F(GridTest, ChoosingARowMovesTheCursorAndTheCursorSelectsItsRow)
{
    for (const char* name : { "a", "b", "c", "d" })
        addEvent(QString::fromLatin1(name));
    TcfgForm& dialog = openDialog();
    EXPECT_EQ(selectedName(), QStringLiteral("a"));

    clickRow(2);
    EXPECT_EQ(table.asString(EvField::EvName), QStringLiteral("c"));
    EXPECT_EQ(dialog.cfgEventsSheet->cfgEvEdit->text(), QStringLiteral("c"));

    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(table.asString(EvField::EvName), QStringLiteral("d"));

    table.first();
    EXPECT_EQ(selectedName(), QStringLiteral("a"));
}

TEST_F(GridTest, ARowChosenWhileANameIsPendingIsTheEventClickedOn)
{
    for (const char* name : { "a", "b", "c", "d" })
        addEvent(QString::fromLatin1(name));
    TcfgForm& dialog = openDialog();

    // Renaming "a" to "z" moves it to the end once posted, which happens as
    // the cursor leaves it: the rows below it move up by one.
    dialog.cfgEventsSheet->cfgEvEdit->setText(QStringLiteral("z"));
    EXPECT_EQ(cell(0, 0).toString(), QStringLiteral("z")) << "the grid shows the edit in progress";
    clickRow(2);
    EXPECT_EQ(table.asString(EvField::EvName), QStringLiteral("c"));
    EXPECT_EQ(selectedName(), QStringLiteral("c"));
    EXPECT_EQ(cell(3, 0).toString(), QStringLiteral("z"));
}

// Tab and Shift+Tab leave the grid; the arrow keys move the cursor in it.
TEST_F(GridTest, TabLeavesTheGridAndArrowsMoveWithinIt)
{
    addEvent(QStringLiteral("a"));
    addEvent(QStringLiteral("b"));
    openDialog();
    QApplication::setActiveWindow(form.get());
    grid().setFocus(Qt::OtherFocusReason);
    const quint64 first = table.currentId();

    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_NE(table.currentId(), first);
    QTest::keyClick(&grid(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("cfgAddButton"));
    grid().setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&grid(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), &grid());
    EXPECT_FALSE(grid().isAncestorOf(QApplication::focusWidget()));
}

} // namespace
