#pragma once

#include "editing/EditingContext.h"

#include <QDialog>
#include <QStyle>

class CfgEventsPage;
class CfgEventsSheet;
class QPushButton;
class QTabWidget;

// The Properties dialog. Built anew for each opening, always on the
// "Events" page, whose controls edit the event table in place; the other
// pages edit copies of settings that the main window takes back after OK.
// OK accepts; Cancel and the close box reject; Esc does nothing. "Help"
// opens the topic of the page on top.
//
// While the dialog is open the main window keeps the events page in step
// with the table: ShowCurrentEvent after every cursor move (unless the
// table is empty) and after a deletion that leaves events, ShowNoEvents
// when a deletion empties it.
class TcfgForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 15;
    enum Page { EventsPage, ParametersPage, StickerPage, ConnectionPage };

    explicit TcfgForm(const EditingContext& context, QWidget* parent = nullptr);
    ~TcfgForm() override;

    void ShowCurrentEvent();
    void ShowNoEvents();

    // The help context of each page.
    static int helpContextOfPage(int page);

    QTabWidget* cfgPageControl = nullptr;
    CfgEventsSheet* cfgEventsSheet = nullptr;
    QWidget* cfgParamSheet = nullptr;
    QWidget* cfgStickerSheet = nullptr;
    QWidget* cfgConnectSheet = nullptr;
    QPushButton* cfgOkButton = nullptr;
    QPushButton* cfgCancelButton = nullptr;
    QPushButton* cfgHelpButton = nullptr;

    CfgEventsPage* eventsPage() const { return m_eventsPage; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPages(const EditingContext& context);
    QWidget* addSettingsPage(const QString& name, const QString& title, QStyle::StandardPixmap icon);
    void buildButtons();
    void cfgHelpButtonClick();

    HelpViewer& m_help;
    CfgEventsPage* m_eventsPage = nullptr;
};
