#pragma once

#include <QWidget>

class CfgParamPanels;
class EvGridView;
class EvTable;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLayout;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
struct Settings;

// The events page of the Properties dialog as laid out (cfgEventsSheet):
// the fields of the current event down the left, the grid at the top right
// with "&Add" and "&Remove" under it, and the parameter panels across the
// bottom. CfgEventsPage gives the controls their behaviour.
class CfgEventsSheet : public QWidget {
    Q_OBJECT
public:
    CfgEventsSheet(EvTable& table, Settings& settings, int scrollBarWidth, QWidget* parent = nullptr);

    QLineEdit* cfgEvEdit = nullptr;
    QComboBox* cfgTypeCombo = nullptr;
    QCheckBox* cfgInactiveCheckBox = nullptr;
    QCheckBox* cfgDelCheckBox = nullptr;
    QDateEdit* cfgDatePicker = nullptr;
    QTimeEdit* cfgTimePicker = nullptr;
    QCheckBox* cfgRecDBCheckBox = nullptr;
    QPushButton* ScheduleButton = nullptr;
    QLineEdit* cfgCSEdit = nullptr;
    QToolButton* cfgCSButton = nullptr;
    QToolButton* cfgCSTestButton = nullptr;
    QPushButton* cfgAddButton = nullptr;
    QPushButton* cfgRemoveButton = nullptr;
    EvGridView* EvGrid = nullptr;
    CfgParamPanels* panels = nullptr;

private:
    QLayout* buildEventFields();
    QLayout* buildDateFields();
    QLayout* buildRecurrenceFields();
    QLayout* buildSoundFields();
    QLayout* buildGridColumn(EvTable& table, Settings& settings, int scrollBarWidth);
};
