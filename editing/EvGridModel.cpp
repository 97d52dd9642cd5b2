#include "editing/EvGridModel.h"

#include "events/EvTable.h"
#include "scheduler/LongTimeFormat.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

EvGridModel::EvGridModel(const EvTable& table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_rows(table.recordCount())
    , m_locale(QLocale::system())
    , m_timeFormat(LongTimeFormat::system())
{
    connect(&m_table, &EvTable::dataChanged, this, &EvGridModel::tableChanged);
}

EvField EvGridModel::columnField(int column)
{
    switch (column) {
    case DateColumn:
        return EvField::EvDate;
    case TimeColumn:
        return EvField::EvTime;
    default:
        return EvField::EvName;
    }
}

int EvGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int EvGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EvGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return QVariant();
    const EvRecord& record = recordOfRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(record, index.column());
    case Qt::TextAlignmentRole:
        return index.column() == NameColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                            : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Selected rows are drawn in the highlight text colour regardless.
        if (record.asBool(EvField::EvInactive))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return QVariant();
    case Qt::FontRole: {
        const bool deleted = record.asBool(EvField::EvDelete);
        const bool recurring = record.asBool(EvField::EvRec);
        if (!deleted && !recurring)
            return QVariant();
        // Only these two attributes are set; the view's own font supplies
        // the rest, bold and italic included.
        QFont font;
        font.setStrikeOut(deleted);
        font.setUnderline(recurring);
        return font;
    }
    default:
        return QVariant();
    }
}

QVariant EvGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case DateColumn:
        return QStringLiteral("Date");
    case TimeColumn:
        return QStringLiteral("Time");
    default:
        return QVariant();
    }
}

Qt::ItemFlags EvGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void EvGridModel::refreshCurrentRow()
{
    const int row = m_table.recNo();
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void EvGridModel::tableChanged()
{
    // The table says only that something changed. Rows added or removed
    // rebuild the view; otherwise the rows on screen are painted again,
    // which also shows a new order after a sort or a moved record.
    const int rows = m_table.recordCount();
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (m_rows > 0) {
        emit dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
    }
}

const EvRecord& EvGridModel::recordOfRow(int row) const
{
    if (m_table.state() == EvTable::State::Edit && row == m_table.recNo())
        return m_table.currentRecord();
    return m_table.recordAt(row);
}

QString EvGridModel::cellText(const EvRecord& record, int column) const
{
    const EvField field = columnField(column);
    if (record.isNull(field))
        return QString();
    switch (column) {
    case DateColumn:
        return dateText(record.asDate(field));
    case TimeColumn:
        return timeText(record.asTime(field));
    default:
        return record.text(field);
    }
}

#include "moc_EvGridModel.cpp"
