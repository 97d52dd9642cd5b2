#pragma once

#include "platform/TimeOfDayClock.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QTime>
#include <QWidget>

class TimeSource;

// The desktop clock's face: the local time as HH:MM, or HH:MM:SS with the
// seconds shown, in 12-hour form with the AM or PM designator of its locale
// after a space. Each digit takes a cell as wide as an "8" in the clock's
// font, so the text does not jitter as the digits change; the text is
// centred. The clock draws no background of its own: the window's colour
// shows through.
//
// It owns the time-of-day alarm clock that drives the chimes, and repaints
// from that clock's ticks while it is shown: one at each change of the face
// (every second with the seconds shown, every minute without); hidden, it
// asks for no ticks.
class DingClock : public QWidget {
    Q_OBJECT
public:
    DingClock(const TimeSource& time, QWidget* parent = nullptr);

    TimeOfDayClock& alarmClock() { return m_alarmClock; }

    void setShowSeconds(bool show);
    bool showSeconds() const { return m_showSeconds; }
    void setTwelveHour(bool twelveHour);
    bool twelveHour() const { return m_twelveHour; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }

    // The clock's size by the size rule, for its font, seconds, hour format
    // and locale.
    QSize clockSize() const;
    // What the clock shows at the time of day `time`.
    QString timeText(QTime time) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onTick(QTime now);
    TimeOfDayClock::Ticks faceTicks() const;
    int textWidth(const QString& digits, const QString& designator, int cell) const;

    const TimeSource& m_time;
    TimeOfDayClock m_alarmClock;
    bool m_showSeconds = true;
    bool m_twelveHour = false;
    QColor m_textColor = Qt::black;
    QString m_shownText;
};
