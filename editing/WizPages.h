#pragma once

#include <QStackedWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

// The eleven pages of the event wizard, one above the other; only the page
// in front is seen. Each page opens with a bold heading over a rule. The
// pages hold the controls and their values as laid out; the wizard window
// moves between the pages and makes the controls react to each other.
class WizPages : public QStackedWidget {
    Q_OBJECT
public:
    explicit WizPages(QWidget* parent = nullptr);

    // Name page.
    QLineEdit* wizNameEdit = nullptr;
    QCheckBox* wizInactiveCheckBox = nullptr;
    QCheckBox* wizDeleteCheckBox = nullptr;
    // Type and shutdown pages.
    QComboBox* wizTypeCombo = nullptr;
    QComboBox* wizShutTypeCombo = nullptr;
    // Launch page.
    QLineEdit* wizPathEdit = nullptr;
    QToolButton* cfgS15Button = nullptr;
    QLineEdit* wizParamEdit = nullptr;
    // Mail message page.
    QLineEdit* wizMMAddressEdit = nullptr;
    QLineEdit* wizMMSubjEdit = nullptr;
    QPlainTextEdit* wizMMBodyEdit = nullptr;
    // URL page.
    QLineEdit* wizURLEdit = nullptr;
    // Startup message page.
    QCheckBox* IntervalCheckBox = nullptr;
    QFrame* cfgstupPanel = nullptr;
    QTimeEdit* IBTimePicker = nullptr;
    QTimeEdit* IETimePicker = nullptr;
    // Custom sound page.
    QLineEdit* wizCSEdit = nullptr;
    QToolButton* cfgCSButton = nullptr;
    // Date and time page.
    QDateEdit* wizDatePicker = nullptr;
    QTimeEdit* wizTimePicker = nullptr;
    // Recurrence page; each step edit has a label that is enabled with it.
    QCheckBox* wizRecCheckBox = nullptr;
    QSpinBox* wizRecMonthsEdit = nullptr;
    QSpinBox* wizRecDaysEdit = nullptr;
    QSpinBox* wizRecHoursEdit = nullptr;
    QSpinBox* wizRecMinutesEdit = nullptr;
    QLabel* wizRecMonthsLabel = nullptr;
    QLabel* wizRecDaysLabel = nullptr;
    QLabel* wizRecHoursLabel = nullptr;
    QLabel* wizRecMinutesLabel = nullptr;
    QCheckBox* UseFinDateCheckBox = nullptr;
    QDateEdit* FinDatePicker = nullptr;

private:
    QVBoxLayout* addPage(const QString& panelName, const QString& heading);
    void buildWelcomePage();
    void buildNamePage();
    void buildTypePage();
    void buildShutdownPage();
    void buildLaunchPage();
    void buildMailPage();
    void buildUrlPage();
    void buildStartupPage();
    void buildSoundPage();
    void buildWhenPage();
    void buildRecurrencePage();
    void buildRecurrenceSteps(QVBoxLayout* page);
};
