#pragma once

#include <QList>
#include <QStackedWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

// The six parameter panels of the events page, one above the other in one
// place (505 x 89); only the panel in front is seen. Each opens with a bold
// heading over a rule. The panel without parameters is in front as built.
class CfgParamPanels : public QStackedWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 505;
    static constexpr int kHeight = 89;

    explicit CfgParamPanels(QWidget* parent = nullptr);

    // The panel that an event type brings to the front.
    QWidget* panelOfType(int type) const;
    // The five panels that hold parameters, in type order.
    QList<QWidget*> parameterPanels() const;

    QWidget* cfgNoneSheet = nullptr;
    QWidget* cfgAppSheet = nullptr;
    QWidget* cfgShutSheet = nullptr;
    QWidget* cfgStartupSheet = nullptr;
    QWidget* cfgMMSheet = nullptr;
    QWidget* cfgURLSheet = nullptr;

    QLineEdit* cfgPathEdit = nullptr;
    QToolButton* cfgPathButton = nullptr;
    QLineEdit* cfgParamEdit = nullptr;
    QComboBox* cfgShutTypeCombo = nullptr;
    QCheckBox* IntervalCheckBox = nullptr;
    QFrame* cfgstupPanel = nullptr;
    QTimeEdit* IBTimePicker = nullptr;
    QTimeEdit* IETimePicker = nullptr;
    QLineEdit* MMAddressEdit = nullptr;
    QLineEdit* MMSubjEdit = nullptr;
    QPlainTextEdit* MMBodyDBMemo = nullptr;
    QLineEdit* cfgURLEdit = nullptr;

private:
    QWidget* addPanel(const QString& name, const QString& heading, QVBoxLayout** body);
    void buildNonePanel();
    void buildAppPanel();
    void buildShutPanel();
    void buildStartupPanel();
    void buildMailPanel();
    void buildUrlPanel();
    QLineEdit* lineEdit(QWidget* panel, const QString& name);
};
