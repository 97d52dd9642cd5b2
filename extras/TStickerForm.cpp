#include "extras/TStickerForm.h"

#include "clock/ClockPlacement.h"
#include "clock/ColorDialog.h"
#include "clock/ColorRef.h"
#include "clock/FontDialog.h"
#include "clock/StoredFont.h"
#include "extras/StickerHost.h"
#include "extras/StickerLabel.h"
#include "extras/TNoTask.h"
#include "platform/ScreenCentring.h"
#include "settings/Settings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

TStickerForm::TStickerForm(Settings& settings, StickerHost& host, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , StickerLabel(new ::StickerLabel(this))
    , StickerPopupMenu(new QMenu(this))
    , StickNoTask(new TNoTask(this))
    , m_settings(settings)
    , m_host(host)
{
    setObjectName(QStringLiteral("StickerForm"));
    setWindowTitle(QStringLiteral("Kalvex! sticker"));
    setAutoFillBackground(true);
    StickNoTask->setObjectName(QStringLiteral("StickNoTask"));
    // Every move over the sticker, with or without a button, records its
    // place; the label lets the mouse through to the window.
    setMouseTracking(true);
    StickerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    buildMenu();

    // The size is fitted to the screen that the stored place is on, or
    // the one nearest to it; then the place is brought onto a screen.
    // The font before the text, so that the text is measured once, in its
    // own font.
    applyFont();
    StickerLabel->setText(m_settings.StickerText);
    const QList<QRect> screens = availableScreenAreas();
    const QPoint stored(m_settings.StickerLeft, m_settings.StickerTop);
    const QScreen* home = QGuiApplication::screenAt(stored);
    if (!home)
        home = QGuiApplication::primaryScreen();
    fitToLabel(home ? home->availableGeometry() : QRect());
    move(ClockPlacement::onScreen(QRect(stored, size()), screens));
    // A repaired place is the sticker's place from now on, as the clock's is.
    m_settings.StickerLeft = x();
    m_settings.StickerTop = y();
    colourWindow();
    setVisible(m_settings.ShowSticker);
}

TStickerForm::~TStickerForm()
{
    FormDestroy();
}

void TStickerForm::FormDestroy()
{
    m_host.SaveStickerSettings();
}

void TStickerForm::buildMenu()
{
    StickerPopupMenu->setObjectName(QStringLiteral("StickerPopupMenu"));
    StHideItem = StickerPopupMenu->addAction(QStringLiteral("&Hide"));
    StHideItem->setObjectName(QStringLiteral("StHideItem"));
    StSep = StickerPopupMenu->addSeparator();
    StSep->setObjectName(QStringLiteral("StSep"));
    StFontItem = StickerPopupMenu->addAction(QStringLiteral("&Font..."));
    StFontItem->setObjectName(QStringLiteral("StFontItem"));
    StColorItem = StickerPopupMenu->addAction(QStringLiteral("&Color..."));
    StColorItem->setObjectName(QStringLiteral("StColorItem"));
    connect(StHideItem, &QAction::triggered, this, &TStickerForm::StHideItemClick);
    connect(StFontItem, &QAction::triggered, this, &TStickerForm::StFontItemClick);
    connect(StColorItem, &QAction::triggered, this, &TStickerForm::StColorItemClick);
}

void TStickerForm::StickerLabelMouseDown(Qt::MouseButtons buttons, const QPoint& pos)
{
    if (buttons.testFlag(Qt::LeftButton))
        m_dragOrigin = pos;
}

void TStickerForm::StickerLabelMouseMove(Qt::MouseButtons buttons, const QPoint& pos)
{
    if (buttons.testFlag(Qt::LeftButton)) {
        const QPoint delta = pos - m_dragOrigin;
        if (delta.x() != 0 || delta.y() != 0)
            move(this->pos() + delta);
    }
    m_settings.StickerLeft = x();
    m_settings.StickerTop = y();
}

void TStickerForm::StHideItemClick()
{
    hide();
    m_host.stickerHidden();
}

void TStickerForm::StFontItemClick()
{
    chooseStickerFont(this);
}

void TStickerForm::StColorItemClick()
{
    chooseStickerColor(this);
}

void TStickerForm::applyText()
{
    StickerLabel->setText(m_settings.StickerText);
    fitToLabel(screenArea());
}

QFont TStickerForm::stickerFont() const
{
    return StickerLabel->font();
}

QColor TStickerForm::stickerTextColor() const
{
    return StickerLabel->textColor();
}

QColor TStickerForm::stickerColor() const
{
    return ColorRef::toColor(m_settings.StickerColor);
}

// The face name is not stored here: the sticker settings take it from the
// label's font when they are written.
bool TStickerForm::chooseStickerFont(QWidget* parent)
{
    const std::optional<FontDialog::Choice> choice
        = FontDialog::getFont({StickerLabel->font(), StickerLabel->textColor()}, parent);
    if (!choice)
        return false;
    const QFont font = StoredFont::saneSize(choice->font);
    StickerLabel->setFont(font);
    StickerLabel->setTextColor(choice->color);
    fitToLabel(screenArea());
    StoredFont::store(font, choice->color, m_settings.StickerFSize, m_settings.StickerFColor, m_settings.StickerFB,
        m_settings.StickerFI, m_settings.StickerFU, m_settings.StickerFS);
    m_host.stickerLookChanged();
    return true;
}

bool TStickerForm::chooseStickerColor(QWidget* parent)
{
    const std::optional<QColor> color = ColorDialog::getColor(stickerColor(), parent);
    if (!color)
        return false;
    m_settings.StickerColor = ColorRef::fromColor(*color);
    colourWindow();
    m_host.stickerLookChanged();
    return true;
}

void TStickerForm::applyFont()
{
    const Settings& s = m_settings;
    StickerLabel->setFont(StoredFont::make(
        StickerLabel->font(), s.StickerFName, s.StickerFSize, s.StickerFB, s.StickerFI, s.StickerFU, s.StickerFS));
    StickerLabel->setTextColor(ColorRef::toColor(s.StickerFColor));
    m_settings.StickerFSize = StickerLabel->font().pointSize();
}

void TStickerForm::colourWindow()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorRef::toColor(m_settings.StickerColor));
    setPalette(colours);
}

void TStickerForm::fitToLabel(const QRect& screen)
{
    StickerLabel->setLargestSize(screen.isValid() ? screen.size() : QSize());
    StickerLabel->move(0, 0);
    // A note without text would be a sliver too thin to find and drag.
    const QSize emptyNote(120, 48);
    resize(StickerLabel->text().trimmed().isEmpty() ? StickerLabel->size().expandedTo(emptyNote) : StickerLabel->size());
}

QRect TStickerForm::screenArea() const
{
    const QScreen* on = screen();
    return on ? on->availableGeometry() : QRect();
}

// Closing (by the window manager, Alt+F4) only hides the sticker. It is
// hidden before the main window is told, so that the tray item reads right.
void TStickerForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    hide();
    m_host.stickerHidden();
}

// The label passes the mouse on to the window, so both reach the handlers.
void TStickerForm::mousePressEvent(QMouseEvent* event)
{
    StickerLabelMouseDown(event->buttons(), pointerInWindow(*event));
}

void TStickerForm::mouseMoveEvent(QMouseEvent* event)
{
    StickerLabelMouseMove(event->buttons(), pointerInWindow(*event));
}

// Taken from the pointer's place on the screen and the place last given to
// the window, so that a window manager slow to report a move cannot make
// the sticker jump.
QPoint TStickerForm::pointerInWindow(const QMouseEvent& event) const
{
    return event.globalPosition().toPoint() - geometry().topLeft();
}

void TStickerForm::contextMenuEvent(QContextMenuEvent* event)
{
    StickerPopupMenu->popup(event->globalPos());
}

#include "moc_TStickerForm.cpp"
