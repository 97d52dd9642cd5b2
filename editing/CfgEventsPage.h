#pragma once

#include "editing/EditingContext.h"
#include "editing/EvFieldBinding.h"
#include "editing/OpenFileChooser.h"

#include <QList>
#include <QObject>

class CfgEventsSheet;

// What the events page does: it edits the event table in place. The bound
// controls (name, flags, type, date, time, custom sound, the panels'
// fields) write into the current record as the user changes them; the
// handlers below add, remove, change the type, choose files and open the
// schedule dialog. ShowCurrentEvent and ShowNoEvents bring the page up to
// date with the table; the main window calls them while the dialog is open
// and the cursor moves or an event is deleted.
class CfgEventsPage : public QObject {
    Q_OBJECT
public:
    CfgEventsPage(const EditingContext& context, CfgEventsSheet& sheet, QObject* parent = nullptr);

    // What the page shows when the dialog is built.
    void loadPage();

    void ShowCurrentEvent();
    void ShowNoEvents();
    // Brings the panel of an event type to the front and sets which
    // controls the type uses.
    void ApplyTypeView(int type);

    void cfgAddButtonClick();
    void cfgRemoveButtonClick();
    void cfgTypeComboChange(int type);
    void cfgRecDBCheckBoxClick(bool checked);
    void cfgCSButtonClick();
    void cfgPathButtonClick();
    void cfgCSTestButtonClick();
    void IntervalCheckBoxClick(bool checked);
    void ScheduleButtonClick();

    static OpenFileChooser::Request wavOpenDialog();
    static OpenFileChooser::Request pathOpenDialog();

private:
    void bindControls();
    void connectHandlers();
    EvFieldBinding* bind(QWidget* control, EvField field, EvFieldBinding::Commit commit);
    void loadBindings();
    void chooseFileFor(EvField field, const OpenFileChooser::Request& request);
    // Puts the cursor back on an event after a modal dialog; false when the
    // event is gone.
    bool returnToEvent(quint64 event);
    void followShownEvent();
    QList<QWidget*> recordControls() const;

    EditingContext m_context;
    CfgEventsSheet& m_sheet;
    QList<EvFieldBinding*> m_bindings;
    quint64 m_shownEvent = 0; // the event the page showed last
};
