#pragma once

#include "events/EvFieldCatalog.h"

#include <QByteArray>

// The X-KALVEX- properties that carry the fields iCalendar has no word for:
// X-KALVEX- followed by the field's stored name in capitals, the value in
// the text form of `kvxdat dump` (a date "YYYY-MM-DD", a time "HH:MM:SS",
// TRUE or FALSE, an integer, or the text).
class IcsKalvexProps {
public:
    static inline const char kPrefix[] = "X-KALVEX-";
    // A value with control characters that iCalendar text cannot keep is
    // percent-encoded, with the parameter X-KALVEX-ENCODING=PERCENT.
    static inline const char kEncoding[] = "X-KALVEX-ENCODING";
    static inline const char kPercent[] = "PERCENT";
    static QByteArray propertyName(EvField field);
};
