#include "net/HostName.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

bool isDomainName(QByteArrayView name)
{
    if (!name.contains('.') || name.startsWith('.') || name.endsWith('.'))
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QByteArray HostName::fullyQualified()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    const QByteArray shortName(name);
    if (isDomainName(shortName))
        return shortName;
    QFile hosts(QStringLiteral("/etc/hosts"));
    if (shortName.isEmpty() || !hosts.open(QIODevice::ReadOnly))
        return {};
    return fromHosts(shortName, hosts.read(1024 * 1024));
}

QByteArray HostName::fromHosts(QByteArrayView shortName, QByteArrayView hosts)
{
    for (QByteArray line : hosts.toByteArray().split('\n')) {
        const qsizetype hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 3)
            continue;
        bool named = false;
        for (qsizetype i = 2; i < words.size(); ++i)
            named |= words[i] == shortName;
        if (named && isDomainName(words[1]))
            return words[1];
    }
    return {};
}
