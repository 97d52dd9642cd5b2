#pragma once

#include "editing/WizardEvent.h"

#include <QDialog>

class EvTable;
class HelpViewer;
class OpenFileChooser;
class QFrame;
class QLabel;
class QPushButton;
class TimeSource;
class WizPages;

// The event wizard: collects one new event page by page, without touching
// the event table while it is open. After the wizard was closed with
// "Finish" (exec() returned Accepted), appendEvent() adds the event.
//
// It has no close box, and Esc does nothing: it closes only through
// "Cancel" or through "Finish" on the last page.
class TkvxWizForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 11;

    // Reads the time once: the date pickers start on today, the time picker
    // on the time of day at which the wizard is built.
    TkvxWizForm(const TimeSource& time, OpenFileChooser& files, HelpViewer& help, QWidget* parent = nullptr);

    // The page in front, 0 to 10 (WizardFlow::Page).
    int wizardPage() const { return WizardPage; }
    EventType chosenType() const;
    // The event as the pages hold it now.
    WizardEvent collectedEvent() const;
    // Appends the collected event to the table and posts it.
    void appendEvent(EvTable& table) const;

    // Esc and the window system's close command land here; they do nothing.
    void reject() override;

    QFrame* wizPicPanel = nullptr;
    QLabel* wizImage = nullptr;
    WizPages* pages = nullptr;
    QFrame* wizMainBevel = nullptr;
    QPushButton* wizHelpButton = nullptr;
    QPushButton* wizBackButton = nullptr;
    QPushButton* wizNextButton = nullptr;
    QPushButton* wizCalncelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFrame();
    void buildButtons();
    void connectHandlers();
    void loadStartValues(const QDateTime& now);
    void goToPage(int page);

    void wizNextButtonClick();
    void wizBackButtonClick();
    void wizHelpButtonClick();
    void IntervalCheckBoxClick();
    void IETimePickerChange();
    void cfgS15ButtonClick();
    void cfgCSButtonClick();
    void wizRecCheckBoxClick();
    void UseFinDateCheckBoxClick();

    int WizardPage = 0;
    OpenFileChooser& m_files;
    HelpViewer& m_help;
};
