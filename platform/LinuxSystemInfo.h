#pragma once

#include "platform/SystemInfo.h"

#include <QStringList>

// The computer's facts from uname(2), sysinfo(2) and the distribution's
// os-release file: the first of the files given that can be read (by
// default /etc/os-release, then /usr/lib/os-release, as os-release(5)
// says).
class LinuxSystemInfo final : public SystemInfo {
public:
    LinuxSystemInfo();
    explicit LinuxSystemInfo(QStringList osReleaseFiles);

    SystemFacts facts() const override;

    // PRETTY_NAME from the text of an os-release file, its quotes and
    // escapes removed; empty when the file has none.
    static QString prettyName(const QByteArray& osRelease);

private:
    QString readPrettyName() const;

    QStringList m_osReleaseFiles;
};
