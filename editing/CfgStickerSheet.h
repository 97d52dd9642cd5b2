#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class StickerLook;
struct Settings;

// The Properties dialog's "Sticker" page: whether the sticker shows at
// start-up, and its note. The note and the check box go back to the
// settings on OK only; "Font..." and "Color..." restyle the sticker at once
// through the sticker's own commands, and Cancel does not undo them.
class CfgStickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMemoWidth = 497;
    static constexpr int kMemoHeight = 273;

    // sticker may be null: the two buttons then do nothing.
    explicit CfgStickerSheet(StickerLook* sticker, QWidget* parent = nullptr);

    void loadSettings(const Settings& settings);
    void storeSettings(Settings& settings) const;
    // The note takes the sticker's font and colours.
    void restyleNote();

    QCheckBox* cfgShowStickerCheckBox = nullptr;
    QPlainTextEdit* cfgStickerMemo = nullptr;
    QPushButton* cfgStickerFontButton = nullptr;
    QPushButton* cfgStickerColorButton = nullptr;

private:
    void cfgStickerFontButtonClick();
    void cfgStickerColorButtonClick();

    StickerLook* m_sticker;
};
