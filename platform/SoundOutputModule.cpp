#include "platform/SoundOutput.h"

#include "platform/EmbeddedModule.h"

#include <QtDebug>

#include <dlfcn.h>

// The module's file, put into the program by the build (platform/CMakeLists.txt).
extern "C" const char _binary_kvx_sound_module_so_start[];
extern "C" const char _binary_kvx_sound_module_so_end[];

std::unique_ptr<SoundOutput> SoundOutput::load()
{
    static void* const module = [] {
        QString error;
        void* loaded = EmbeddedModule::open(
            "kalvex-sound-output", _binary_kvx_sound_module_so_start, _binary_kvx_sound_module_so_end, &error);
        if (!loaded)
            qWarning("Kalvex!: no sound output: %s", qPrintable(error));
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
