#include "platform/SoundOutput.h"

#include "platform/EmbeddedModule.h"

#include <QtDebug>

// The module's file, put into the program by the build (platform/CMakeLists.txt).
extern "C" const char _binary_kvx_sound_module_so_start[];
extern "C" const char _binary_kvx_sound_module_so_end[];

std::unique_ptr<SoundOutput> SoundOutput::load()
{
    using Make = SoundOutput* (*)();
    static const Make make = [] {
        QString error;
        const auto entry = reinterpret_cast<Make>(EmbeddedModule::entryPoint("kalvex-sound-output",
            _binary_kvx_sound_module_so_start, _binary_kvx_sound_module_so_end, "kvx_make_sound_output", &error));
        if (!entry)
            qWarning("Kalvex!: no sound output: %s", qPrintable(error));
        return entry;
    }();
    return make ? std::unique_ptr<SoundOutput>(make()) : nullptr;
}
