#include "editing/EvGridView.h"

#include "editing/EvGridModel.h"
#include "events/EvTable.h"
#include "settings/Settings.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>

#include <algorithm>

EvGridView::EvGridView(EvTable& table, Settings& settings, int scrollBarWidth, QWidget* parent)
    : QTableView(parent)
    , m_table(table)
    , m_settings(settings)
    , m_model(new EvGridModel(table, this))
{
    setObjectName(QStringLiteral("EvGrid"));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control; the arrow keys move within
    // it. Cycling through the cells would trap the keyboard in the grid.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setFixedWidth(kGridWidth);

    // Every row has the same height, so a long table is laid out at once.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(true);
    setColumnWidths(scrollBarWidth);

    connect(titles, &QHeaderView::sectionClicked, this, &EvGridView::EvGridTitleBtnClick);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &EvGridView::rowChosen);
    // Connected after the model, so the rows are up to date when the
    // selection follows.
    connect(&m_table, &EvTable::dataChanged, this, &EvGridView::followCursor);
    connect(&m_table, &EvTable::afterScroll, this, &EvGridView::followCursor);
    showSortMarkers();
    followCursor();
}

void EvGridView::setColumnWidths(int scrollBarWidth)
{
    // The longest texts: a two-digit day in every month (month names differ
    // in length), and times in both halves of the day.
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates.append(m_model->dateText(QDate(2028, month, 28)));
    const QStringList times { m_model->timeText(QTime(23, 58, 58)), m_model->timeText(QTime(11, 58, 58)) };
    const int dateWidth = std::max(kDateTimeWidth, textColumnWidth(dates));
    const int timeWidth = std::max(kDateTimeWidth, textColumnWidth(times));
    setColumnWidth(EvGridModel::DateColumn, dateWidth);
    setColumnWidth(EvGridModel::TimeColumn, timeWidth);
    // The name takes what is left beside the vertical scroll bar.
    setColumnWidth(EvGridModel::NameColumn, kGridWidth - dateWidth - timeWidth - scrollBarWidth - 7);
}

int EvGridView::textColumnWidth(const QStringList& samples) const
{
    int widest = 0;
    for (const QString& text : samples)
        widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    // The cell's margins on both sides and the grid line.
    return widest + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 3;
}

EvIndex EvGridView::indexAfterTitleClick(int column, EvIndex active)
{
    switch (column) {
    case EvGridModel::DateColumn:
        return active == EvIndex::ADateIndex ? EvIndex::DDateIndex : EvIndex::ADateIndex;
    case EvGridModel::TimeColumn:
        return active == EvIndex::ATimeIndex ? EvIndex::DTimeIndex : EvIndex::ATimeIndex;
    default:
        return active == EvIndex::ANameIndex ? EvIndex::DNameIndex : EvIndex::ANameIndex;
    }
}

void EvGridView::EvGridTitleBtnClick(int column)
{
    const EvIndex index = indexAfterTitleClick(column, m_table.activeIndex());
    m_settings.Index = EvIndexOrder::name(index);
    m_table.setActiveIndex(index);
    showSortMarkers();
}

EvGridView::SortMarker EvGridView::EvGridGetBtnParams(int column) const
{
    const EvIndex active = m_table.activeIndex();
    if (columnOfIndex(active) != column)
        return SortMarker::smNone;
    return EvIndexOrder(active).isDescending() ? SortMarker::smUp : SortMarker::smDown;
}

int EvGridView::columnOfIndex(EvIndex index)
{
    switch (index) {
    case EvIndex::ADateIndex:
    case EvIndex::DDateIndex:
        return EvGridModel::DateColumn;
    case EvIndex::ATimeIndex:
    case EvIndex::DTimeIndex:
        return EvGridModel::TimeColumn;
    default:
        return EvGridModel::NameColumn;
    }
}

void EvGridView::followCursor()
{
    QScopedValueRollback following(m_following, true);
    const int row = m_table.recNo();
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex current = m_model->index(row, EvGridModel::NameColumn);
    if (currentIndex().row() != row || !selectionModel()->isRowSelected(row, QModelIndex()))
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(current);
}

void EvGridView::rowChosen(const QModelIndex& current)
{
    if (m_following || !current.isValid() || current.row() >= m_table.recordCount())
        return;
    // The identity is taken before the cursor moves: moving posts a pending
    // edit, which may move that record and so change what lies at the row.
    m_table.locateId(m_table.idAt(current.row()));
    // A mouse press goes on to select the row under the pointer once this
    // returns; put the selection back on the cursor's row afterwards.
    QMetaObject::invokeMethod(this, &EvGridView::followCursor, Qt::QueuedConnection);
}

void EvGridView::showSortMarkers()
{
    for (int column = 0; column < EvGridModel::ColumnCount; ++column) {
        const SortMarker marker = EvGridGetBtnParams(column);
        if (marker == SortMarker::smNone)
            continue;
        // Qt draws its "down" arrow for an ascending order.
        horizontalHeader()->setSortIndicator(
            column, marker == SortMarker::smDown ? Qt::AscendingOrder : Qt::DescendingOrder);
        return;
    }
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

#include "moc_EvGridView.cpp"
