#pragma once

#include "extras/StickerCaption.h"

#include <QColor>
#include <QWidget>

// The sticker's text, drawn on a transparent background by the caption
// rule of StickerCaption and sized to it: as wide as the longest line and
// as high as its lines, an empty text as one blank. The size never exceeds
// the largest size set (the screen the sticker is on): a longer text is
// cut at the right and bottom edges, whole lines that do not fit are not
// drawn at all.
class StickerLabel : public QWidget {
    Q_OBJECT
public:
    explicit StickerLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_color; }
    void setLargestSize(const QSize& size);

    // The size for the text in the label's font, before the limit.
    QSize textSize() const;
    // textSize() within the limit; the label takes it with adjustSize().
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QList<StickerCaption::Line> m_lines;
    QColor m_color = Qt::black;
    QSize m_largest;
};
