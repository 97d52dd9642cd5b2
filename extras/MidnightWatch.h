#pragma once

#include <QObject>

class TimeOfDayClock;

// Tells when the date may have changed: at midnight, and whenever the
// clock it watches notices a jump (a resume, a change of the system time
// or of the UTC offset), which may cross midnight either way. It arms the
// watched clock's alarm for 00:00:00 and owns nothing else, so the clock
// sleeps between its own wake-ups and nothing polls.
class MidnightWatch : public QObject {
    Q_OBJECT
public:
    explicit MidnightWatch(TimeOfDayClock& clock, QObject* parent = nullptr);

signals:
    void dayMayHaveChanged();
};
