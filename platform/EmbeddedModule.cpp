#include "platform/EmbeddedModule.h"

#include <QByteArray>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A file in memory that holds the module; -1 with errno set when it cannot
// be made.
int moduleFile(const char* name, const char* begin, const char* end)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const char* next = begin;
    while (next < end) {
        const ssize_t written = ::write(fd, next, size_t(end - next));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int reason = written < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = reason;
            return -1;
        }
        next += written;
    }
    return fd;
}

} // namespace

void* EmbeddedModule::entryPoint(const char* name, const char* begin, const char* end, const char* symbol,
    const char* lacking, QString* error)
{
    const int fd = moduleFile(name, begin, end);
    void* entry = nullptr;
    if (fd < 0) {
        *error = QStringLiteral("cannot hold its module in memory (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        void* module = ::dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), RTLD_NOW | RTLD_LOCAL);
        ::close(fd);
        entry = module ? ::dlsym(module, symbol) : nullptr;
        if (!entry)
            *error = QString::fromLocal8Bit(::dlerror());
    }
    if (!entry)
        qWarning("Kalvex!: %s: %s", lacking, qPrintable(*error));
    return entry;
}
