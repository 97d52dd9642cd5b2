#pragma once

#include <QSize>
#include <QString>

// The desktop clock's size rule. The clock font's size in points, S, counts
// as the width in pixels of one character: the clock is 7 x S wide with
// seconds and 5 x S without, the 12-hour display adds (L + s) x S, where L is
// the length of the longer of the AM and PM designators and s is 1 when
// seconds are shown, and the clock is S + 4 high.
class ClockSize {
public:
    // The range of font sizes the clock accepts; a size outside it (from a
    // hand-edited settings file) would make the window vanish or fill the
    // desktop.
    static constexpr int kMinFontSize = 6;
    static constexpr int kMaxFontSize = 200;

    static int width(int fontSize, bool seconds, bool twelveHour, int designatorLength);
    static int height(int fontSize);
    static QSize size(int fontSize, bool seconds, bool twelveHour, int designatorLength);

    // The length in characters of the longer designator.
    static int designatorLength(const QString& am, const QString& pm);
    // fontSize brought into the accepted range.
    static int saneFontSize(int fontSize);
};
