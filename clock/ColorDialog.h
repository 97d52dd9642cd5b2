#pragma once

#include <QColor>

#include <optional>

class QWidget;

// The colour dialog of the clock and the sticker (ClockColorDialog), shown
// modally. Tests set the next answer instead of answering a real dialog.
class ColorDialog {
public:
    // The chosen colour, or nothing when the user cancelled.
    static std::optional<QColor> getColor(const QColor& preset, QWidget* parent = nullptr);

    // The next getColor() shows nothing and returns answer (nothing: as if
    // cancelled).
    static void setNextAnswer(std::optional<QColor> answer);
    // What the last getColor() was preset with.
    static std::optional<QColor> lastPreset();
};
