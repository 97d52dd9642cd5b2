#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

#include <optional>

class QFontDialog;
class QPushButton;

// The font dialog of the clock and the sticker: typeface, size, style,
// underline and strike-out as in Qt's font dialog, plus the colour of the
// text, which Qt's dialog does not offer. Shown modally; tests set the next
// answer instead of answering a real dialog.
class FontDialog : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        QFont font;
        QColor color;
    };

    // The user's choice, or nothing when the user cancelled.
    static std::optional<Choice> getFont(const Choice& preset, QWidget* parent = nullptr);

    // The next getFont() shows nothing and returns answer (nothing: as if
    // cancelled).
    static void setNextAnswer(std::optional<Choice> answer);
    // What the last getFont() was preset with.
    static std::optional<Choice> lastPreset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FontDialog(const Choice& preset, QWidget* parent);
    Choice choice() const;
    void pickColor();
    void showColor();

    QFontDialog* m_fonts = nullptr;
    QPushButton* m_colorButton = nullptr;
    QColor m_color;
};
