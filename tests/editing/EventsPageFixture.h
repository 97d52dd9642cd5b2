#pragma once

#include "CfgFixture.h"

#include "editing/CfgEventsPage.h"
#include "editing/CfgEventsSheet.h"
#include "editing/CfgParamPanels.h"
#include "editing/EvGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

// The events page of an open Properties dialog, with helpers that fill the
// table and check the page's two states.
class EventsPageTest : public CfgFixture {
protected:
    CfgEventsSheet& sheet() { return *form->cfgEventsSheet; }
    CfgParamPanels& panels() { return *form->cfgEventsSheet->panels; }

    // Every control of an event's own fields, with the state the page
    // gives it; the names say which control a failure is about.
    QList<QWidget*> eventControls()
    {
        CfgEventsSheet& s = sheet();
        return { s.cfgEvEdit, s.cfgTypeCombo, s.cfgInactiveCheckBox, s.cfgDelCheckBox, s.cfgDatePicker, s.cfgTimePicker,
            s.cfgRecDBCheckBox, s.ScheduleButton, s.cfgCSEdit, s.cfgCSButton, s.cfgCSTestButton, s.cfgRemoveButton };
    }

    void expectEmptyState()
    {
        for (QWidget* w : eventControls())
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(panels().currentWidget(), panels().cfgNoneSheet);
        for (QWidget* panel : panels().parameterPanels())
            EXPECT_FALSE(panel->isEnabled()) << panel->objectName().toStdString();
        EXPECT_TRUE(sheet().cfgAddButton->isEnabled());
        EXPECT_TRUE(sheet().EvGrid->isEnabled());
    }

    // Fills every parameter field, so that a type change shows what it
    // clears.
    quint64 addFullEvent(const QString& name, int type)
    {
        const quint64 id = addEvent(name, QDate(2027, 3, 1), QTime(12, 0), type);
        table.locateId(id);
        table.edit();
        for (EvField f : { EvField::EvPath, EvField::EvParam, EvField::EvURL, EvField::EvMMAddress, EvField::EvMMSubj,
                 EvField::EvMMBody, EvField::EvCS })
            table.setString(f, EvFieldCatalog::name(f) + QStringLiteral(" value"));
        table.setInteger(EvField::EvShutType, 3);
        table.post();
        return id;
    }
};
