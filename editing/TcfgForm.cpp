/*
 * Builds the Properties dialog: a tab widget with an events page and three settings pages inside a
 * scroll area, and an OK, Cancel and Help row below it. The events tab is driven by a
 * CfgEventsPage that the form creates over the events sheet; ShowCurrentEvent and ShowNoEvents are
 * forwarded to it. The other sheets load from the context's settings in the constructor and write
 * back only through storeSettings(). The window is fixed at 626 by 491 but shrinks to fit its
 * screen each time it goes from hidden to visible, and the tabs then scroll.
 */
#include "editing/TcfgForm.h"

#include "editing/CfgConnectSheet.h"
#include "editing/CfgEventsPage.h"
#include "editing/CfgEventsSheet.h"
#include "editing/CfgParamSheet.h"
#include "editing/CfgStickerSheet.h"
#include "editing/CfgWidgets.h"
#include "platform/HelpViewer.h"
#include "platform/ScreenCentring.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The fixed client size; it also sizes the tab widget, so the pages keep their full layout inside
// the scroll area.
const QSize kClientSize(626, 491);
// A title bar and borders as common window-manager themes draw them.
const QSize kFrameAllowance(16, 40);

} // namespace

TcfgForm::TcfgForm(const EditingContext& context, QWidget* parent)
    : QDialog(parent, CfgWidgets::fixedDialogFlags())
    , m_help(context.help)
{
    setObjectName(QStringLiteral("cfgForm"));
    setWindowTitle(QStringLiteral("Properties"));
    setFixedSize(kClientSize);

    buildPages(context);
    buildButtons();

    // F1 opens the dialog's own topic.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // F1 always opens the dialog's own topic, whichever tab is current; the Help button opens the
    // current tab's topic instead.
    connect(help, &QShortcut::activated, this, [this] { m_help.showHelpContext(kHelpContext); });

    // Pages load only after buildPages() and buildButtons() have created every sheet and button.
    m_eventsPage->loadPage();
    cfgParamSheet->loadSettings(context.settings);
    cfgStickerSheet->loadSettings(context.settings);
    cfgConnectSheet->loadSettings(context.settings);
}

TcfgForm::~TcfgForm() = default;

void TcfgForm::buildPages(const EditingContext& context)
{
    cfgPageControl = new QTabWidget(this);
    cfgPageControl->setObjectName(QStringLiteral("cfgPageControl"));
    cfgEventsSheet = new CfgEventsSheet(context.table, context.settings, context.scrollBarWidth, cfgPageControl);
    cfgPageControl->addTab(
        cfgEventsSheet, style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Events"));
    // Needs the events sheet already built, since it takes it by reference.
    m_eventsPage = new CfgEventsPage(context, *cfgEventsSheet, this);
    cfgParamSheet = new CfgParamSheet(context.sound, context.files, context.sayTime, cfgPageControl);
    addSettingsPage(cfgParamSheet, QStringLiteral("Parameters"), QStyle::SP_MediaVolume);
    cfgStickerSheet = new CfgStickerSheet(context.sticker, cfgPageControl);
    addSettingsPage(cfgStickerSheet, QStringLiteral("Sticker"), QStyle::SP_FileDialogInfoView);
    cfgConnectSheet = new CfgConnectSheet(context.time, cfgPageControl);
    // The store is given here, before the constructor calls loadSettings() on this sheet.
    cfgConnectSheet->setSecretStore(context.secrets);
    addSettingsPage(cfgConnectSheet, QStringLiteral("Connection"), QStyle::SP_DriveNetIcon);
    // Tabs are added in the order of the Page enum, so EventsPage, index 0, is the events tab and
    // helpContextOfPage() can map tab indices to pages.
    cfgPageControl->setCurrentIndex(EventsPage);
}

void TcfgForm::addSettingsPage(QWidget* page, const QString& title, QStyle::StandardPixmap icon)
{
    cfgPageControl->addTab(page, style()->standardIcon(icon), title);
}

void TcfgForm::storeSettings(Settings& settings) const
{
    cfgParamSheet->storeSettings(settings);
    cfgStickerSheet->storeSettings(settings);
    cfgConnectSheet->storeSettings(settings);
}

void TcfgForm::restyleStickerNote()
{
    cfgStickerSheet->restyleNote();
}

void TcfgForm::buildButtons()
{
    cfgOkButton = new QPushButton(QStringLiteral("OK"), this);
    cfgOkButton->setObjectName(QStringLiteral("cfgOkButton"));
    cfgOkButton->setDefault(true);
    cfgCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cfgCancelButton->setObjectName(QStringLiteral("cfgCancelButton"));
    cfgHelpButton = new QPushButton(QStringLiteral("Help"), this);
    cfgHelpButton->setObjectName(QStringLiteral("cfgHelpButton"));
    connect(cfgOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cfgCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(cfgHelpButton, &QPushButton::clicked, this, &TcfgForm::cfgHelpButtonClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cfgOkButton);
    buttons->addWidget(cfgCancelButton);
    buttons->addWidget(cfgHelpButton);

    // The pages scroll on a screen too small for the whole dialog; the
    // buttons stay in view below them.
    auto* pagesArea = new QScrollArea(this);
    pagesArea->setObjectName(QStringLiteral("cfgPagesArea"));
    pagesArea->setFrameShape(QFrame::NoFrame);
    pagesArea->setFocusPolicy(Qt::NoFocus);
    pagesArea->setWidgetResizable(true);
    pagesArea->setWidget(cfgPageControl);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pagesArea, 1);
    layout->addLayout(buttons);
    // Width 626 less the two 8-pixel margins gives 610. The height also subtracts the layout
    // spacing and a button's height, so at full size the pages fit exactly and on a smaller dialog
    // the scroll area scrolls them instead of squeezing them.
    cfgPageControl->setMinimumSize(kClientSize.width() - 16,
        kClientSize.height() - 16 - layout->spacing() - cfgOkButton->sizeHint().height());
}

// Shrinks the dialog to the available part of its screen, less room for the
// window manager's frame, which is not known before the dialog first shows.
void TcfgForm::setVisible(bool visible)
{
    // Only on a hidden-to-visible change; hiding, or showing an already visible dialog, keeps the
    // current size.
    if (visible && !isVisible()) {
        // Falls back to the primary screen when the dialog has none yet; with no screen at all the
        // size stays as it is.
        const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
        if (where) {
            const QSize room = where->availableGeometry().size() - kFrameAllowance;
            // Example: an available area of 800 by 480 leaves room of 784 by 440, so the dialog
            // becomes 626 by 440. On any area of at least 642 by 531 it stays 626 by 491.
            setFixedSize(kClientSize.boundedTo(room));
        }
    }
    QDialog::setVisible(visible);
}

void TcfgForm::ShowCurrentEvent()
{
    m_eventsPage->ShowCurrentEvent();
}

void TcfgForm::ShowNoEvents()
{
    m_eventsPage->ShowNoEvents();
}

int TcfgForm::helpContextOfPage(int page)
{
    switch (page) {
    case ParametersPage:
        return 17;
    case StickerPage:
        return 40;
    case ConnectionPage:
        return 14;
    default:
        // Also the answer for the events page and for any index outside the enum, such as -1 when
        // no tab is current.
        return 12;
    }
}

void TcfgForm::cfgHelpButtonClick()
{
    m_help.showHelpContext(helpContextOfPage(cfgPageControl->currentIndex()));
}

void TcfgForm::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the dialog; Cancel and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TcfgForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreenWhenShown(this);
}

#include "moc_TcfgForm.cpp"
