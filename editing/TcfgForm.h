#pragma once

#include "editing/EditingContext.h"

#include <QDialog>
#include <QStyle>

class CfgConnectSheet;
class CfgEventsPage;
class CfgEventsSheet;
class CfgParamSheet;
class CfgStickerSheet;
class QPushButton;
class QTabWidget;
struct Settings;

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

    // After OK: the settings of the Parameters, Sticker and Connection
    // pages go back into the main window's members.
    void storeSettings(Settings& settings) const;
    // The sticker note takes the sticker's font and colours again.
    void restyleStickerNote();

    // The help context of each page.
    static int helpContextOfPage(int page);

    QTabWidget* cfgPageControl = nullptr;
    CfgEventsSheet* cfgEventsSheet = nullptr;
    CfgParamSheet* cfgParamSheet = nullptr;
    CfgStickerSheet* cfgStickerSheet = nullptr;
    CfgConnectSheet* cfgConnectSheet = nullptr;
    QPushButton* cfgOkButton = nullptr;
    QPushButton* cfgCancelButton = nullptr;
    QPushButton* cfgHelpButton = nullptr;

    CfgEventsPage* eventsPage() const { return m_eventsPage; }

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPages(const EditingContext& context);
    void addSettingsPage(QWidget* page, const QString& title, QStyle::StandardPixmap icon);
    void buildButtons();
    void cfgHelpButtonClick();

    HelpViewer& m_help;
    CfgEventsPage* m_eventsPage = nullptr;
};
