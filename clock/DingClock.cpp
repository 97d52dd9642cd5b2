#include "clock/DingClock.h"

#include "clock/ClockSize.h"
#include "platform/TimeSource.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

DingClock::DingClock(const TimeSource& time, QWidget* parent)
    : QWidget(parent)
    , m_time(time)
    , m_alarmClock(time)
{
    setObjectName(QStringLiteral("DingClock"));
    m_alarmClock.setObjectName(QStringLiteral("DingClockAlarm"));
    connect(&m_alarmClock, &TimeOfDayClock::tick, this, &DingClock::onTick);
}

void DingClock::setShowSeconds(bool show)
{
    m_showSeconds = show;
    if (isVisible())
        m_alarmClock.setTicks(faceTicks());
    update();
}

TimeOfDayClock::Ticks DingClock::faceTicks() const
{
    return m_showSeconds ? TimeOfDayClock::Ticks::EverySecond : TimeOfDayClock::Ticks::EveryMinute;
}

void DingClock::setTwelveHour(bool twelveHour)
{
    m_twelveHour = twelveHour;
    update();
}

void DingClock::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

QSize DingClock::clockSize() const
{
    const QLocale loc = locale();
    // A font given in pixels has no point size of its own.
    const int points = font().pointSize() > 0 ? font().pointSize() : QFontInfo(font()).pointSize();
    return ClockSize::size(points, m_showSeconds, m_twelveHour,
                           ClockSize::designatorLength(loc.amText(), loc.pmText()));
}

QString DingClock::timeText(QTime time) const
{
    int hour = time.hour();
    if (m_twelveHour)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    QString text = QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (m_showSeconds)
        text += QStringLiteral(":%1").arg(time.second(), 2, 10, QLatin1Char('0'));
    if (m_twelveHour)
        text += QLatin1Char(' ') + (time.hour() < 12 ? locale().amText() : locale().pmText());
    return text;
}

// The time part goes cell by cell, each digit centred in its cell; the
// designator follows as ordinary text.
void DingClock::paintEvent(QPaintEvent*)
{
    const QString text = timeText(m_time.now().time());
    m_shownText = text;
    const int designatorStart = m_twelveHour ? int(text.indexOf(QLatin1Char(' '))) : int(text.size());
    const QString digits = text.left(designatorStart);
    const QString designator = text.mid(designatorStart);

    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_textColor);
    const QFontMetrics metrics(font());
    const int cell = metrics.horizontalAdvance(QLatin1Char('8'));
    int x = (width() - textWidth(digits, designator, cell)) / 2;
    // Digits and capitals sit between the baseline and the cap height.
    const int baseline = (height() + metrics.capHeight()) / 2;
    for (const QChar c : digits) {
        const bool isDigit = c.isDigit();
        const int advance = isDigit ? cell : metrics.horizontalAdvance(c);
        const int offset = isDigit ? (cell - metrics.horizontalAdvance(c)) / 2 : 0;
        painter.drawText(x + offset, baseline, QString(c));
        x += advance;
    }
    if (!designator.isEmpty())
        painter.drawText(x, baseline, designator);
}

int DingClock::textWidth(const QString& digits, const QString& designator, int cell) const
{
    const QFontMetrics metrics(font());
    int total = metrics.horizontalAdvance(designator);
    for (const QChar c : digits)
        total += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return total;
}

void DingClock::showEvent(QShowEvent* event)
{
    m_alarmClock.setTicks(faceTicks());
    QWidget::showEvent(event);
}

void DingClock::hideEvent(QHideEvent* event)
{
    m_alarmClock.setTicks(TimeOfDayClock::Ticks::Never);
    QWidget::hideEvent(event);
}

// The ticks come when the face changes; one that comes for another reason
// (the alarm was set) needs no painting.
void DingClock::onTick(QTime now)
{
    if (timeText(now) != m_shownText)
        update();
}

#include "moc_DingClock.cpp"
