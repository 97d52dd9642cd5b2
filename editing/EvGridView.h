#pragma once

#include "events/EvIndexOrder.h"

#include <QTableView>

class EvGridModel;
class EvTable;
struct Settings;

// The events grid (EvGrid): the event table's name, date and time in the
// order of the active index, one row per event, read-only. The selected row
// is the table's current record in both directions: moving the cursor
// selects its row, choosing a row moves the cursor.
//
// A click on a column title sorts by that column (EvGridTitleBtnClick): the
// matching ascending index, or the descending one when the ascending one is
// already active. The choice becomes the setting Index at once. The title of
// the active index's column shows the down marker for an ascending index
// and the up marker for a descending one.
class EvGridView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kGridWidth = 313;
    // The date and time columns are this wide, or as wide as their longest
    // text needs in the user's formats and font.
    static constexpr int kDateTimeWidth = 50;

    enum class SortMarker { smNone, smUp, smDown };

    EvGridView(EvTable& table, Settings& settings, int scrollBarWidth, QWidget* parent = nullptr);

    EvGridModel* gridModel() const { return m_model; }

    // The index that a click on a column's title makes active.
    static EvIndex indexAfterTitleClick(int column, EvIndex active);
    void EvGridTitleBtnClick(int column);
    // The column whose values an index sorts by.
    static int columnOfIndex(EvIndex index);
    // The marker that a column's title shows (EvGridGetBtnParams).
    SortMarker EvGridGetBtnParams(int column) const;

private:
    void setColumnWidths(int scrollBarWidth);
    int textColumnWidth(const QStringList& samples) const;
    void followCursor();
    void rowChosen(const QModelIndex& current);
    void showSortMarkers();

    EvTable& m_table;
    Settings& m_settings;
    EvGridModel* m_model;
    bool m_following = false;
};
