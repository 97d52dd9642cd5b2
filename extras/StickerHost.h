#pragma once

// What the sticker asks of the main window: writing its settings when it
// is destroyed, the tray item that shows or hides it, and the Properties
// dialog's note, which follows the sticker's look while the dialog is open.
class StickerHost {
public:
    virtual ~StickerHost() = default;

    virtual void SaveStickerSettings() = 0;
    // The sticker was hidden by its own menu or closed.
    virtual void stickerHidden() = 0;
    // The sticker's font or colour changed.
    virtual void stickerLookChanged() = 0;
};
