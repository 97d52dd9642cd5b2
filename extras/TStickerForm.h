#pragma once

#include "editing/StickerLook.h"

#include <QPoint>
#include <QWidget>

class QAction;
class QMenu;
class StickerHost;
class StickerLabel;
class TNoTask;
struct Settings;

// The sticker: a note on the desktop in a borderless window that is not
// kept on top. Its text, font, colours and place are the main window's
// settings; it is shown at start-up when ShowSticker says so, dragged with
// the left button, and restyled through its own menu or the Properties
// dialog. Closing only hides it; its destruction, at exit, writes the
// sticker settings.
//
// The window takes its label's size, so the window's colour is the
// sticker's background. Neither grows past the screen the sticker is on.
class TStickerForm : public QWidget, public StickerLook {
    Q_OBJECT
public:
    TStickerForm(Settings& settings, StickerHost& host, QWidget* parent = nullptr);
    ~TStickerForm() override; // runs FormDestroy

    // Positions are within the window.
    void StickerLabelMouseDown(Qt::MouseButtons buttons, const QPoint& pos);
    void StickerLabelMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    void StHideItemClick();
    void StFontItemClick();
    void StColorItemClick();

    // The label takes StickerText and the window the label's new size.
    void applyText();

    QFont stickerFont() const override;
    QColor stickerTextColor() const override;
    QColor stickerColor() const override;
    bool chooseStickerFont(QWidget* parent) override;
    bool chooseStickerColor(QWidget* parent) override;

    ::StickerLabel* StickerLabel;
    QMenu* StickerPopupMenu;
    QAction* StHideItem;
    QAction* StSep;
    QAction* StFontItem;
    QAction* StColorItem;
    TNoTask* StickNoTask;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormDestroy();
    void buildMenu();
    void applyFont();
    void colourWindow();
    void fitToLabel(const QRect& screen);
    QRect screenArea() const;
    QPoint pointerInWindow(const QMouseEvent& event) const;

    Settings& m_settings;
    StickerHost& m_host;
    QPoint m_dragOrigin;
};
