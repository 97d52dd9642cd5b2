#include "editing/EvFieldBinding.h"

#include "events/EvTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>

namespace {

bool isDate(EvField field)
{
    return EvFieldCatalog::type(field) == EvFieldType::Date;
}

} // namespace

EvFieldBinding::EvFieldBinding(EvTable& table, EvField field, QWidget* control, Commit commit)
    : QObject(control)
    , m_table(table)
    , m_field(field)
    , m_control(control)
    , m_kind(Kind::LineEdit)
    , m_commit(commit)
{
    if (qobject_cast<QPlainTextEdit*>(control))
        m_kind = Kind::PlainText;
    else if (qobject_cast<QAbstractButton*>(control))
        m_kind = Kind::Button;
    else if (qobject_cast<QComboBox*>(control))
        m_kind = Kind::Combo;
    else if (qobject_cast<QSpinBox*>(control))
        m_kind = Kind::Spin;
    else if (qobject_cast<QDateTimeEdit*>(control))
        m_kind = Kind::DateTime;
    Q_ASSERT(m_kind != Kind::LineEdit || qobject_cast<QLineEdit*>(control));

    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && EvFieldCatalog::isText(field))
        edit->setMaxLength(EvFieldCatalog::width(field));
    connect(&m_table, &EvTable::afterScroll, this, &EvFieldBinding::load);
    connect(&m_table, &EvTable::dataChanged, this, &EvFieldBinding::load);
    connectControl();
    load();
}

void EvFieldBinding::load()
{
    // The control being written from already shows the value; showing the
    // record half-way through the write would undo the user's change.
    if (m_writing)
        return;
    const bool hasRecord = m_table.isEditing() || !m_table.isEmpty();
    if (!hasRecord && keepsValueWithoutRecord())
        return;
    const QVariant value = read(m_table, m_field);
    // Only a different value is shown, so that a control being typed into
    // keeps its cursor and undo history.
    if (value == controlValue())
        return;
    QScopedValueRollback loading(m_loading, true);
    showValue(value);
}

bool EvFieldBinding::write(EvTable& table, EvField field, const QVariant& value, Commit commit)
{
    if (!table.edit())
        return false;
    bool stored = false;
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        stored = table.setString(field, value.toString());
        break;
    case EvFieldType::Int16:
    case EvFieldType::Int32:
        stored = table.setInteger(field, value.toLongLong());
        break;
    case EvFieldType::Bool:
        stored = table.setBool(field, value.toBool());
        break;
    case EvFieldType::Date:
        stored = table.setDate(field, value.toDate());
        break;
    case EvFieldType::Time:
        stored = table.setTime(field, value.toTime());
        break;
    }
    if (commit == Commit::Posted)
        table.post();
    return stored;
}

QVariant EvFieldBinding::read(const EvTable& table, EvField field)
{
    switch (EvFieldCatalog::type(field)) {
    case EvFieldType::Text:
    case EvFieldType::Memo:
        return table.asString(field);
    case EvFieldType::Int16:
    case EvFieldType::Int32:
        return table.asInteger(field);
    case EvFieldType::Bool:
        return table.asBool(field);
    case EvFieldType::Date:
        return table.asDate(field);
    case EvFieldType::Time:
        return table.asTime(field);
    }
    return QVariant();
}

void EvFieldBinding::connectControl()
{
    switch (m_kind) {
    case Kind::LineEdit:
        connect(static_cast<QLineEdit*>(m_control), &QLineEdit::textChanged, this, &EvFieldBinding::controlChanged);
        break;
    case Kind::PlainText:
        connect(static_cast<QPlainTextEdit*>(m_control), &QPlainTextEdit::textChanged, this,
            &EvFieldBinding::controlChanged);
        break;
    case Kind::Button:
        connect(
            static_cast<QAbstractButton*>(m_control), &QAbstractButton::toggled, this, &EvFieldBinding::controlChanged);
        break;
    case Kind::Combo:
        connect(
            static_cast<QComboBox*>(m_control), &QComboBox::currentIndexChanged, this, &EvFieldBinding::controlChanged);
        break;
    case Kind::Spin:
        connect(static_cast<QSpinBox*>(m_control), &QSpinBox::valueChanged, this, &EvFieldBinding::controlChanged);
        break;
    case Kind::DateTime:
        connect(static_cast<QDateTimeEdit*>(m_control), &QDateTimeEdit::dateTimeChanged, this,
            &EvFieldBinding::controlChanged);
        break;
    }
}

void EvFieldBinding::controlChanged()
{
    if (m_loading || m_writing)
        return;
    QVariant value = controlValue();
    if (m_adjust) {
        const QVariant adjusted = m_adjust(value);
        if (adjusted != value) {
            QScopedValueRollback loading(m_loading, true);
            showValue(adjusted);
            value = adjusted;
        }
    }
    bool stored = false;
    {
        QScopedValueRollback writing(m_writing, true);
        stored = write(m_table, m_field, value, m_commit);
    }
    // Show what the record holds now: the stored value when it was cut to
    // fit, the old one when there was no record to write to.
    load();
    if (stored)
        emit written(m_field);
}

QVariant EvFieldBinding::controlValue() const
{
    switch (m_kind) {
    case Kind::LineEdit:
        return static_cast<QLineEdit*>(m_control)->text();
    case Kind::PlainText:
        return static_cast<QPlainTextEdit*>(m_control)->toPlainText();
    case Kind::Button:
        return static_cast<QAbstractButton*>(m_control)->isChecked();
    case Kind::Combo:
        return static_cast<QComboBox*>(m_control)->currentIndex();
    case Kind::Spin:
        return static_cast<QSpinBox*>(m_control)->value();
    case Kind::DateTime: {
        const auto* picker = static_cast<QDateTimeEdit*>(m_control);
        return isDate(m_field) ? QVariant(picker->date()) : QVariant(picker->time());
    }
    }
    return QVariant();
}

void EvFieldBinding::showValue(const QVariant& value)
{
    switch (m_kind) {
    case Kind::LineEdit:
        static_cast<QLineEdit*>(m_control)->setText(value.toString());
        break;
    case Kind::PlainText:
        static_cast<QPlainTextEdit*>(m_control)->setPlainText(value.toString());
        break;
    case Kind::Button:
        static_cast<QAbstractButton*>(m_control)->setChecked(value.toBool());
        break;
    case Kind::Combo:
        static_cast<QComboBox*>(m_control)->setCurrentIndex(value.toInt());
        break;
    case Kind::Spin:
        static_cast<QSpinBox*>(m_control)->setValue(value.toInt());
        break;
    case Kind::DateTime:
        if (isDate(m_field))
            static_cast<QDateTimeEdit*>(m_control)->setDate(value.toDate());
        else
            static_cast<QDateTimeEdit*>(m_control)->setTime(value.toTime());
        break;
    }
}

bool EvFieldBinding::keepsValueWithoutRecord() const
{
    return m_kind == Kind::Combo || m_kind == Kind::Spin || m_kind == Kind::DateTime;
}

#include "moc_EvFieldBinding.cpp"
