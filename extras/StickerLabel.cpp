#include "extras/StickerLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

StickerLabel::StickerLabel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StickerLabel"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Sized once it has its text and font: measuring the empty text in the
    // default font would load that font for nothing.
    m_lines = StickerCaption::lines(QString());
}

void StickerLabel::setText(const QString& text)
{
    m_text = text;
    m_lines = StickerCaption::lines(text);
    updateGeometry();
    adjustSize();
    update();
}

void StickerLabel::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

void StickerLabel::setLargestSize(const QSize& size)
{
    m_largest = size;
    adjustSize();
}

QSize StickerLabel::textSize() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (const StickerCaption::Line& line : m_lines)
        width = std::max(width, metrics.horizontalAdvance(StickerCaption::plain(line)));
    if (m_lines.size() == 1 && m_lines.first().isEmpty())
        width = metrics.horizontalAdvance(QLatin1Char(' '));
    const qsizetype count = m_lines.size();
    const qint64 height = qint64(count - 1) * metrics.lineSpacing() + metrics.height();
    return QSize(width, int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
}

QSize StickerLabel::sizeHint() const
{
    QSize size = textSize();
    if (m_largest.isValid())
        size = size.boundedTo(m_largest);
    return size.expandedTo(QSize(1, 1));
}

void StickerLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(m_color);
    QFont underlined = font();
    underlined.setUnderline(true);
    const QFontMetrics metrics(font());
    const int spacing = metrics.lineSpacing();
    const int first = std::max(0, event->rect().top() / spacing - 1);
    const int last = std::min<qsizetype>(m_lines.size() - 1, event->rect().bottom() / spacing + 1);
    for (int i = first; i <= last; ++i) {
        int x = 0;
        const int baseline = i * spacing + metrics.ascent();
        for (const StickerCaption::Run& run : m_lines.at(i)) {
            if (x > width())
                break;
            painter.setFont(run.underlined ? underlined : font());
            painter.drawText(x, baseline, run.text);
            x += QFontMetrics(painter.font()).horizontalAdvance(run.text);
        }
    }
}

void StickerLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        adjustSize();
    }
    QWidget::changeEvent(event);
}

#include "moc_StickerLabel.cpp"
