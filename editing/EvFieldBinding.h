#pragma once

#include "events/EvFieldCatalog.h"

#include <QObject>
#include <QVariant>

#include <functional>

class EvTable;
class QWidget;

// Keeps one control in step with one field of the event table's current
// record, the way a data-aware control does. The control shows the field
// now, whenever the cursor moves and whenever the table changes; a change
// made in the control puts the table into edit state and writes the field,
// then either leaves the change pending (the next post, cursor move or save
// posts it) or posts it at once.
//
// Controls and the values they carry: QLineEdit and QPlainTextEdit the
// text of a text or memo field (a line edit also takes the field's width as
// its length limit), a checkable button a flag, QComboBox the list index of
// an integer field, QSpinBox an integer, QDateTimeEdit (QDateEdit,
// QTimeEdit) a date or a time of day as the field's type says.
//
// While the table has no record at all, text controls show nothing and
// check boxes are clear; lists, spin boxes and pickers keep what they show.
class EvFieldBinding : public QObject {
    Q_OBJECT
public:
    enum class Commit { Pending, Posted };
    // Turns a value entered in the control into the one to store; the
    // control then shows what is stored.
    using Adjust = std::function<QVariant(const QVariant&)>;

    // The binding belongs to the control and ends with it.
    EvFieldBinding(EvTable& table, EvField field, QWidget* control, Commit commit = Commit::Pending);

    EvField field() const { return m_field; }
    QWidget* control() const { return m_control; }
    void setAdjust(Adjust adjust) { m_adjust = std::move(adjust); }

    // Shows the current record's field again, without writing anything.
    void load();

    // Edit mode, field := value, and a post when asked for. False, changing
    // nothing, when there is no record to write to or the value does not
    // fit the field.
    static bool write(EvTable& table, EvField field, const QVariant& value, Commit commit);
    // The current record's field as a control carries it: text, flag,
    // integer, date or time of day (a null field as the zero value).
    static QVariant read(const EvTable& table, EvField field);

signals:
    // A change made in the control reached the record.
    void written(EvField field);

private:
    enum class Kind { LineEdit, PlainText, Button, Combo, Spin, DateTime };

    void connectControl();
    void controlChanged();
    QVariant controlValue() const;
    void showValue(const QVariant& value);
    bool keepsValueWithoutRecord() const;

    EvTable& m_table;
    EvField m_field;
    QWidget* m_control;
    Kind m_kind;
    Commit m_commit;
    Adjust m_adjust;
    bool m_loading = false;
    bool m_writing = false;
};
