#include "clock/FontDialog.h"

#include "clock/ColorDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::optional<std::optional<FontDialog::Choice>> nextFontAnswer;
std::optional<FontDialog::Choice> lastPresetChoice;

} // namespace

std::optional<FontDialog::Choice> FontDialog::getFont(const Choice& preset, QWidget* parent)
{
    lastPresetChoice = preset;
    if (nextFontAnswer) {
        const std::optional<Choice> answer = *nextFontAnswer;
        nextFontAnswer.reset();
        return answer;
    }
    FontDialog dialog(preset, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

void FontDialog::setNextAnswer(std::optional<Choice> answer)
{
    nextFontAnswer = answer;
}

std::optional<FontDialog::Choice> FontDialog::lastPreset()
{
    return lastPresetChoice;
}

// Qt's font dialog is embedded as a plain widget without its own buttons;
// this dialog adds the colour row and the OK and Cancel buttons.
FontDialog::FontDialog(const Choice& preset, QWidget* parent)
    : QDialog(parent)
    , m_color(preset.color)
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(tr("Font"));
    m_fonts = new QFontDialog(preset.font, this);
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fonts->installEventFilter(this);
    for (QWidget* part : m_fonts->findChildren<QWidget*>())
        part->installEventFilter(this);

    m_colorButton = new QPushButton(this);
    m_colorButton->setObjectName(QStringLiteral("fontColorButton"));
    connect(m_colorButton, &QPushButton::clicked, this, &FontDialog::pickColor);
    showColor();
    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel(tr("C&olor:"), this);
    colorLabel->setBuddy(m_colorButton);
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

// The embedded font dialog is a dialog too: left alone, Escape would close
// it inside this one (leaving the colour row and the buttons) and Return
// would do nothing. Both belong to this dialog, from any of its fields.
bool FontDialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool embedded = watched == m_fonts || (watched->isWidgetType() && m_fonts->isAncestorOf(static_cast<QWidget*>(watched)));
    if (embedded && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

FontDialog::Choice FontDialog::choice() const
{
    return Choice{m_fonts->currentFont(), m_color};
}

void FontDialog::pickColor()
{
    if (const std::optional<QColor> color = ColorDialog::getColor(m_color, this)) {
        m_color = *color;
        showColor();
    }
}

void FontDialog::showColor()
{
    QPixmap swatch(32, 14);
    swatch.fill(m_color);
    m_colorButton->setIcon(QIcon(swatch));
    m_colorButton->setIconSize(swatch.size());
}

#include "moc_FontDialog.cpp"
