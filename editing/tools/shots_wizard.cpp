// The event wizard, one picture per page, filled in as a user might.

#include "editing/FakeOpenFileChooser.h"
#include "editing/TkvxWizForm.h"
#include "editing/WizPages.h"
#include "editing/WizardFlow.h"
#include "editing/tools/ScreenshotRegistry.h"
#include "editing/tools/ScreenshotSamples.h"
#include "platform/TimeSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The services the wizard is given: a clock fixed at one moment, so every page shows the same date
// and time, a fake file chooser and no help.
struct WizardServices {
    FakeTimeSource time { QDateTime(QDate(2027, 3, 1), QTime(9, 30)) };
    FakeOpenFileChooser files;
    NoHelp help;
};

WizardServices& services()
{
    // One set shared by every picture, made on first use and kept for the rest of the run.
    static WizardServices s;
    return s;
}

// A type whose pages include `page`, with sample values on its own page.
EventType fillFor(WizPages& pages, int page)
{
    // The name is filled in whatever the page, so every picture shows the same event.
    pages.wizNameEdit->setText(QStringLiteral("Dentist"));
    switch (page) {
    case WizardFlow::Shutdown:
        pages.wizShutTypeCombo->setCurrentIndex(int(ShutdownType::PowerOff));
        return EventType::Shutdown;
    case WizardFlow::Launch:
        pages.wizPathEdit->setText(QStringLiteral("/usr/bin/rsync"));
        pages.wizParamEdit->setText(QStringLiteral("-a /home/ann/Documents /media/backup"));
        return EventType::LaunchOpen;
    case WizardFlow::MailMessage:
        pages.wizMMAddressEdit->setText(QStringLiteral("ann@example.org"));
        pages.wizMMSubjEdit->setText(QStringLiteral("Dentist at half past two"));
        pages.wizMMBodyEdit->setPlainText(QStringLiteral("Bring the insurance card."));
        return EventType::MailMessage;
    case WizardFlow::Url:
        pages.wizURLEdit->setText(QStringLiteral("https://example.org/dentist"));
        return EventType::OpenUrl;
    case WizardFlow::Startup:
        pages.IntervalCheckBox->setChecked(true);
        return EventType::StartupMessage;
    // Every page not listed above, the recurrence page among them, falls back to a notification
    // with a sound file.
    default:
        pages.wizCSEdit->setText(QStringLiteral("/home/ann/Sounds/bell.wav"));
        return EventType::Notification;
    }
}

std::unique_ptr<QWidget> wizardAt(int page)
{
    WizardServices& s = services();
    auto wizard = std::make_unique<TkvxWizForm>(s.time, s.files, s.help);
    const EventType type = fillFor(*wizard->pages, page);
    // The combo index is the enum value itself, so the combo's items must follow the enum's order.
    wizard->pages->wizTypeCombo->setCurrentIndex(int(type));
    // The recurrence page shows a repeat every 7 days, switched on.
    if (page == WizardFlow::Recurrence) {
        wizard->pages->wizRecCheckBox->setChecked(true);
        wizard->pages->wizRecDaysEdit->setValue(7);
    }
    // Presses Next until the wizard stands on the page. The type chosen by fillFor must have a
    // flow that passes this page, or the loop never stops.
    while (wizard->wizardPage() != page)
        wizard->wizNextButton->click();
    return wizard;
}

bool registerPages()
{
    for (int page = 0; page < WizardFlow::kPageCount; ++page) {
        // Numbered from 1 with two digits: page 0 gives wizard-01.png, page 11 gives
        // wizard-12.png.
        const QString file = QStringLiteral("wizard-%1.png").arg(page + 1, 2, 10, QLatin1Char('0'));
        // The page is captured by value, so each builder keeps its own number after the loop moves
        // on.
        ScreenshotRegistry::add(file, [page] { return wizardAt(page); });
    }
    return true;
}

// Calling registerPages here registers every page's builder during static initialisation.
[[maybe_unused]] const bool wizardShotsRegistered = registerPages();

} // namespace
