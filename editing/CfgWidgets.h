#pragma once

#include <QStyle>

class QDateEdit;
class QLabel;
class QLayout;
class QTimeEdit;
class QToolButton;
class QWidget;

// The building blocks the editing dialogs share: headings, labels with
// accelerators, small tool buttons and the date and time pickers.
class CfgWidgets {
public:
    // A bold heading followed by a rule across the rest of the row; the
    // label and the rule get the names given. A caption holding "&&" needs
    // a buddy for the pair to show as one "&"; no accelerator results.
    static QLayout* heading(QWidget* parent, const QString& labelName, const QString& ruleName, const QString& caption,
        QWidget* buddy = nullptr);
    // A label whose accelerator focuses `buddy`.
    static QLabel* label(const QString& caption, QWidget* buddy, QWidget* parent);
    // A flat button with an icon and a tooltip ("Browse", "Test").
    static QToolButton* speedButton(
        QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap icon);
    // Date picker with a drop-down calendar in the short date format.
    static QDateEdit* datePicker(QWidget* parent, const QString& name);
    // Time picker with up-down arrows in the long time format.
    static QTimeEdit* timePicker(QWidget* parent, const QString& name);

    // The user's short date format, with the year in four digits: a
    // two-digit year cannot be edited without guessing its century.
    static QString shortDateFormat();

    // Window flags of a dialog with a fixed border and only a close box.
    static Qt::WindowFlags fixedDialogFlags();
};
