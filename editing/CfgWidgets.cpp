#include "editing/CfgWidgets.h"

#include "events/EvRecord.h"
#include "platform/MnemonicText.h"
#include "scheduler/LongTimeFormat.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTimeEdit>
#include <QToolButton>

QLayout* CfgWidgets::heading(
    QWidget* parent, const QString& labelName, const QString& ruleName, const QString& caption, QWidget* buddy)
{
    auto* label = new FittedLabel(caption, parent);
    label->setObjectName(labelName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    if (buddy)
        label->setBuddy(buddy);

    auto* rule = new QFrame(parent);
    rule->setObjectName(ruleName);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(rule, 1);
    return row;
}

QLabel* CfgWidgets::label(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new FittedLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QToolButton* CfgWidgets::speedButton(
    QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

QDateEdit* CfgWidgets::datePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(shortDateFormat());
    picker->setDateRange(EvRecord::dateOfDay(EvRecord::kMinDay), EvRecord::dateOfDay(EvRecord::kMaxDay));
    return picker;
}

QTimeEdit* CfgWidgets::timePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(LongTimeFormat::system());
    return picker;
}

QString CfgWidgets::shortDateFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

Qt::WindowFlags CfgWidgets::fixedDialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

