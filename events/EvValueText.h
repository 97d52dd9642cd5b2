#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// The text forms of dates, times of day and flags used wherever a value
// crosses a text boundary (field reads as text, the kvxdat tool). They do not
// depend on the user's locale, so a text written on one machine reads back on
// any other.
class EvValueText {
public:
    // "YYYY-MM-DD".
    static QString formatDate(QDate date);
    // "HH:MM:SS", with ".mmm" appended when the milliseconds are not 0.
    static QString formatTime(QTime time);
    static QString formatBool(bool value);

    // Exactly the forms above; anything else gives no value.
    static std::optional<QDate> parseDate(QStringView text);
    static std::optional<QTime> parseTime(QStringView text);
    // "True" or "False" in any case.
    static std::optional<bool> parseBool(QStringView text);
};
