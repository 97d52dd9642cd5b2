#pragma once

#include "events/EvRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

// The event that `kvxdat add` builds from options a person types:
//
//   --at "YYYY-MM-DD HH:MM[:SS]"   when (required)
//   --name TEXT                    what the event is called (required)
//   --every STEP                   recurring: a number and a unit, repeated
//                                  ("1d", "2h", "1mo2d"); units mo (months),
//                                  w (7 days), d, h, min
//   --until YYYY-MM-DD             the last day of a recurring event
//   --notify [--sound FILE]        a notification (the default)
//   --url URL                      opens the page
//   --run PROGRAM ARGS...          starts the program; everything after it
//                                  is its arguments
class ShortForm {
public:
    static std::optional<EvRecord> parse(const QStringList& args, QString* error);

    // Arguments as one parameter text that the program splits back into
    // the same words.
    static QString joinWords(const QStringList& words);
};
