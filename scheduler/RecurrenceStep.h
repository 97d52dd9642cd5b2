#pragma once

#include <QtGlobal>

// Lengths of the fixed steps, in milliseconds.
inline constexpr qint64 kMsPerMinute = 60 * 1000;
inline constexpr qint64 kMsPerHour = 60 * kMsPerMinute;
inline constexpr qint64 kMsPerDay = 24 * kMsPerHour;

// The step of a recurring event: months, then days, then hours and minutes.
// Parts are never negative; a negative stored value counts as 0, so that no
// step can lead backwards in time.
struct RecurrenceStep {
    int months = 0;
    int days = 0;
    int hours = 0;
    int minutes = 0;

    static RecurrenceStep of(int months, int days, int hours, int minutes)
    {
        return { nonNegative(months), nonNegative(days), nonNegative(hours), nonNegative(minutes) };
    }

    bool isZero() const { return months == 0 && days == 0 && hours == 0 && minutes == 0; }
    bool operator==(const RecurrenceStep&) const = default;

private:
    static int nonNegative(int value) { return value < 0 ? 0 : value; }
};
