#include "platform/SoundOutput.h"

#include "platform/EmbeddedModule.h"

#include <QtDebug>

// The module's file, put into the program by the build (platform/CMakeLists.txt).
extern "C" const char _binary_kvx_sound_module_so_start[];
extern "C" const char _binary_kvx_sound_module_so_end[];

std::unique_ptr<SoundOutput> SoundOutput::load()
{
    using Make = SoundOutput* (*)();
    static const auto make = EmbeddedModule::load<Make>("kalvex-sound-output", _binary_kvx_sound_module_so_start,
        _binary_kvx_sound_module_so_end, "kvx_make_sound_output", "no sound output");
    return make.call ? std::unique_ptr<SoundOutput>(make.call()) : nullptr;
}
