#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The sticker as the Properties dialog's sticker page sees it: its look,
// and its own font and colour commands, which change it at once.
class StickerLook {
public:
    virtual ~StickerLook() = default;

    virtual QFont stickerFont() const = 0;
    virtual QColor stickerTextColor() const = 0;
    virtual QColor stickerColor() const = 0;

    // The sticker's "Font..." and "Color..." commands: ask the user, and
    // restyle the sticker and its settings when the user confirms. True
    // when something was chosen.
    virtual bool chooseStickerFont(QWidget* parent) = 0;
    virtual bool chooseStickerColor(QWidget* parent) = 0;
};
