#include "platform/SoundOutput.h"

#include <QByteArray>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

// The module's file, put into the program by the build (platform/CMakeLists.txt).
extern "C" const char _binary_kvx_sound_module_so_start[];
extern "C" const char _binary_kvx_sound_module_so_end[];

namespace {

// A file in memory that holds the module; -1 when it cannot be made.
int moduleFile()
{
    const int fd = ::memfd_create("kalvex-sound-output", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const char* next = _binary_kvx_sound_module_so_start;
    while (next < _binary_kvx_sound_module_so_end) {
        const ssize_t written = ::write(fd, next, size_t(_binary_kvx_sound_module_so_end - next));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ::close(fd);
            return -1;
        }
        next += written;
    }
    return fd;
}

} // namespace

std::unique_ptr<SoundOutput> SoundOutput::load()
{
    // Loaded once and never let go: Qt Multimedia keeps threads and
    // objects of its own once it is up.
    static void* const module = [] () -> void* {
        const int fd = moduleFile();
        if (fd < 0) {
            qWarning("Kalvex!: no sound output: cannot hold its module in memory (%s)", std::strerror(errno));
            return nullptr;
        }
        void* loaded = ::dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            qWarning("Kalvex!: no sound output: %s", ::dlerror());
        ::close(fd);
        return loaded;
    }();
    if (!module)
        return nullptr;
    using Make = SoundOutput* (*)();
    const auto make = reinterpret_cast<Make>(::dlsym(module, "kvx_make_sound_output"));
    if (!make) {
        qWarning("Kalvex!: no sound output: %s", ::dlerror());
        return nullptr;
    }
    return std::unique_ptr<SoundOutput>(make());
}
