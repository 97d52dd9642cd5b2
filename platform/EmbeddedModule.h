#pragma once

#include <QString>

// A shared module whose file the linker put into the program as data, so
// that a program file copied alone still has it. Modules hold the parts
// that need a large library (Qt Multimedia, Qt Network): the library is
// mapped with the first use of that part, not at every start.
namespace EmbeddedModule {

// Opens the module held in [begin, end) from a file in memory; name goes
// into that file's name. Null, with the reason in *error, when it cannot be
// opened. The caller keeps the handle for good: the modules' libraries keep
// threads and objects of their own once they are up.
void* open(const char* name, const char* begin, const char* end, QString* error);

} // namespace EmbeddedModule
