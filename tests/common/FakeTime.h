#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// libfaketime, which gives a started program a clock of the test's choosing.
inline const QString kFakeTimeLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

// Whether this test process runs with the address sanitizer's runtime; the
// program it starts is built alike.
inline bool underAddressSanitizer()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libasan.so");
}

// Has a program started with `env` run on libfaketime's clock. A sanitizer
// build refuses to start when another library is loaded before its runtime,
// and preloading the runtime first deadlocks its allocator against
// libfaketime, so there the order check is switched off instead.
inline void useFakeTime(QProcessEnvironment& env)
{
    env.insert(QStringLiteral("LD_PRELOAD"), kFakeTimeLibrary);
    if (!underAddressSanitizer())
        return;
    QString options = env.value(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS"));
    if (!options.isEmpty())
        options += QLatin1Char(':');
    env.insert(QStringLiteral("ASAN_OPTIONS"), options + QStringLiteral("verify_asan_link_order=0"));
}
