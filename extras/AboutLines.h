#pragma once

#include "platform/SystemInfo.h"

#include <QString>

// The About box's three lines of system information.
class AboutLines {
public:
    // "OS: Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"; without
    // a distribution name the parentheses are left out.
    static QString osLine(const SystemFacts& facts);
    // "CPU: 8664": the processor type number that Windows would report for
    // this kind of processor.
    static QString processorLine(const SystemFacts& facts);
    // "Memory: 65536 К": whole KiB, rounded down, and the Cyrillic Ka.
    static QString memoryLine(const SystemFacts& facts);

    static quint32 processorType(const QString& machine);
};
