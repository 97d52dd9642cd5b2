#pragma once

#include <QtGlobal>

// Division that rounds towards minus infinity, so that instants before 1970
// (negative milliseconds) fall on the right day, second or tick.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}
