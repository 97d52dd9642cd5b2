#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QSize>
#include <QString>

// How much wider a caption with an accelerator is drawn than its metrics
// say: the underlined letter is shaped apart from its neighbours, which
// undoes the kerning across it (the "T" and "o" of "&To"), and Qt's size
// hints measure the caption as one run. Header-only: used by the dialogs of
// several folders.
inline int mnemonicExtraWidth(const QFontMetrics& metrics, const QString& caption)
{
    QString shown = caption;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    const qsizetype marker = shown.indexOf(QLatin1Char('&'));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (marker < 0 || marker >= shown.size())
        return 0;
    const QString runs[] = {shown.left(marker), shown.mid(marker, 1), shown.mid(marker + 1)};
    int apart = 0;
    for (const QString& run : runs) {
        // Each run is placed on its own, rounded to a whole pixel.
        if (!run.isEmpty())
            apart += metrics.horizontalAdvance(run) + 1;
    }
    return qMax(0, apart - metrics.horizontalAdvance(shown));
}

// A widget whose size hints leave room for its caption as it is drawn.
template <typename Widget>
class MnemonicFit : public Widget {
public:
    using Widget::Widget;

    QSize sizeHint() const override { return widened(Widget::sizeHint()); }
    QSize minimumSizeHint() const override { return widened(Widget::minimumSizeHint()); }

private:
    QSize widened(QSize size) const
    {
        if (size.isValid())
            size.rwidth() += mnemonicExtraWidth(this->fontMetrics(), this->text());
        return size;
    }
};

using FittedLabel = MnemonicFit<QLabel>;
using FittedRadioButton = MnemonicFit<QRadioButton>;
