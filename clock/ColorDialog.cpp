#include "clock/ColorDialog.h"

#include <QColorDialog>

namespace {

std::optional<std::optional<QColor>> nextColorAnswer;
std::optional<QColor> lastPresetColor;

} // namespace

std::optional<QColor> ColorDialog::getColor(const QColor& preset, QWidget* parent)
{
    lastPresetColor = preset;
    if (nextColorAnswer) {
        const std::optional<QColor> answer = *nextColorAnswer;
        nextColorAnswer.reset();
        return answer;
    }
    QColorDialog dialog(preset, parent);
    dialog.setObjectName(QStringLiteral("ClockColorDialog"));
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

void ColorDialog::setNextAnswer(std::optional<QColor> answer)
{
    nextColorAnswer = answer;
}

std::optional<QColor> ColorDialog::lastPreset()
{
    return lastPresetColor;
}
