#pragma once

#include "events/EvFieldCatalog.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

class EvRecord;
class EvTable;

// The events grid's rows: a view on the event table in the order of its
// active index, reading each shown cell from the table when it is painted,
// so the grid costs the same for ten events as for a hundred thousand.
// The row of a record being edited shows the edit in progress.
//
// Looks, as the grid shows each event: inactive events in the grey of
// disabled text, events deleted on completion struck out, recurring events
// underlined. Dates in the short date format, times in the long time format,
// both right-aligned; a field never written shows nothing.
class EvGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, DateColumn, TimeColumn, ColumnCount };

    explicit EvGridModel(const EvTable& table, QObject* parent = nullptr);

    // The field a column shows: EvName, EvDate, EvTime.
    static EvField columnField(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Repaints the row at the table's cursor, whose record is being edited.
    void refreshCurrentRow();

    // Dates and times as the grid shows them.
    QString dateText(QDate date) const { return m_locale.toString(date, QLocale::ShortFormat); }
    QString timeText(QTime time) const { return m_locale.toString(time, m_timeFormat); }

private:
    void tableChanged();
    const EvRecord& recordOfRow(int row) const;
    QString cellText(const EvRecord& record, int column) const;

    const EvTable& m_table;
    int m_rows = 0;
    QLocale m_locale;
    QString m_timeFormat;
};
