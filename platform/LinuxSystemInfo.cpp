#include "platform/LinuxSystemInfo.h"

#include <QFile>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

LinuxSystemInfo::LinuxSystemInfo()
    : LinuxSystemInfo({QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")})
{
}

LinuxSystemInfo::LinuxSystemInfo(QStringList osReleaseFiles)
    : m_osReleaseFiles(std::move(osReleaseFiles))
{
}

SystemFacts LinuxSystemInfo::facts() const
{
    SystemFacts facts;
    utsname names {};
    if (::uname(&names) == 0) {
        facts.systemName = QString::fromLocal8Bit(names.sysname);
        facts.release = QString::fromLocal8Bit(names.release);
        facts.machine = QString::fromLocal8Bit(names.machine);
    }
    struct sysinfo memory {};
    if (::sysinfo(&memory) == 0)
        facts.totalMemoryBytes = quint64(memory.totalram) * quint64(memory.mem_unit);
    facts.prettyName = readPrettyName();
    return facts;
}

QString LinuxSystemInfo::readPrettyName() const
{
    for (const QString& path : m_osReleaseFiles) {
        QFile file(path);
        // A small file by its definition; a larger one is not read whole.
        if (file.open(QIODevice::ReadOnly))
            return prettyName(file.read(64 * 1024));
    }
    return QString();
}

// Lines are KEY=value with shell-style quoting: the value may be in double
// or single quotes, and a backslash escapes the character after it.
QString LinuxSystemInfo::prettyName(const QByteArray& osRelease)
{
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        QByteArray value = line.mid(int(sizeof "PRETTY_NAME=") - 1);
        QByteArray text;
        char quote = 0;
        if (!value.isEmpty() && (value.front() == '"' || value.front() == '\'')) {
            quote = value.front();
            value.remove(0, 1);
        }
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char c = value.at(i);
            if (c == quote)
                break;
            if (c == '\\' && quote != '\'' && i + 1 < value.size())
                text.append(value.at(++i));
            else
                text.append(c);
        }
        return QString::fromUtf8(text).trimmed();
    }
    return QString();
}
