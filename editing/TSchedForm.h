#pragma once

#include <QDate>
#include <QDialog>

class EvTable;
class HelpViewer;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QPushButton;
class QSpinBox;

// The schedule dialog: the recurrence of the current event, a step of
// months, days, hours and minutes (0 to 999 each) and an optional finish
// date. Built with the values of the current record; only OK and
// storeRecurrence() write them back. Esc does nothing; the close box
// counts as Cancel.
class TSchedForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 19;
    static constexpr int kMaxStep = 999;

    // `eventDate` is the date the Properties dialog shows for the event: the
    // finish date offered when the event has none.
    TSchedForm(const EvTable& table, QDate eventDate, HelpViewer& help, QWidget* parent = nullptr);

    // Edit mode; the four steps, the finish date (whether or not it is used)
    // and "Recur till" into the current record; posted.
    void storeRecurrence(EvTable& table) const;

    QSpinBox* RecMonthsEdit = nullptr;
    QSpinBox* RecDaysEdit = nullptr;
    QSpinBox* RecHoursEdit = nullptr;
    QSpinBox* RecMinutesEdit = nullptr;
    QCheckBox* UseFinDateCheckBox = nullptr;
    QDateEdit* FinDatePicker = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* stepEdit(const QString& name);
    QGridLayout* buildInterval();
    QGridLayout* buildFinishDate();
    void buildButtons(QGridLayout* layout);
    void loadControls(const EvTable& table, QDate eventDate);
    void UseFinDateCheckBoxClick(bool checked);
    void HelpButtonClick();

    HelpViewer& m_help;
};
