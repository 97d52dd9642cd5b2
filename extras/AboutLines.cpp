#include "extras/AboutLines.h"

#include <QStringList>

QString AboutLines::osLine(const SystemFacts& facts)
{
    QString line = QStringLiteral("OS: %1 %2").arg(facts.systemName, facts.release);
    if (!facts.prettyName.isEmpty())
        line += QStringLiteral(" (%1)").arg(facts.prettyName);
    return line;
}

QString AboutLines::processorLine(const SystemFacts& facts)
{
    return QStringLiteral("CPU: %1").arg(processorType(facts.machine));
}

// The letter is what the byte 0xCA stands for in code page 1251, CYRILLIC
// CAPITAL LETTER KA, short for kilobytes; the byte on its own is not a
// character in a UTF-8 locale.
QString AboutLines::memoryLine(const SystemFacts& facts)
{
    return QStringLiteral("Memory: %1 ").arg(facts.totalMemoryBytes >> 10) + QChar(0x041A);
}

// The processor types of the Windows system information query: 586
// (PROCESSOR_INTEL_PENTIUM) for every 32-bit x86, 8664
// (PROCESSOR_AMD_X8664) for x86-64. Windows on ARM reports no processor
// type there (0), and so does anything else.
quint32 AboutLines::processorType(const QString& machine)
{
    static const struct {
        const char* machine;
        quint32 type;
    } table[] = {
        {"i386", 586}, {"i486", 586}, {"i586", 586}, {"i686", 586}, {"x86", 586},
        {"x86_64", 8664}, {"amd64", 8664},
    };
    for (const auto& row : table) {
        if (machine == QLatin1String(row.machine))
            return row.type;
    }
    return 0;
}
