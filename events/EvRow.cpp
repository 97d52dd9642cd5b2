#include "events/EvRow.h"

#include <algorithm>

void EvRow::refreshKeys()
{
    id = record->id();
    date = record->number(EvField::EvDate);
    time = record->number(EvField::EvTime);
    recurs = record->flag(EvField::EvRec);
    // Zero padding sorts a name before every longer name it begins, as the
    // full comparison does.
    const QStringView text = record->textView(EvField::EvName);
    nameUnits = quint16(std::min<qsizetype>(text.size(), 0xFFFF));
    for (int word = 0; word < kNameWords; ++word) {
        quint64 packed = 0;
        for (qsizetype i = 4 * word; i < 4 * word + 4; ++i)
            packed = (packed << 16) | (i < text.size() ? foldUnit(text[i].unicode()) : 0);
        name[size_t(word)] = packed;
    }
}
