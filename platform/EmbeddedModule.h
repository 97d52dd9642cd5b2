#pragma once

#include <QString>

// A shared module whose file the linker put into the program as data, so
// that a program file copied alone still has it. Modules hold the parts
// that need a large library (Qt Multimedia, Qt Network): the library is
// mapped with the first use of that part, not at every start.
namespace EmbeddedModule {

// Opens the module held in [begin, end) from a file in memory (name goes
// into that file's name) and gives its entry point, the function named
// symbol. Null, with the reason in *error, when either cannot be had. The
// module stays loaded for good: its libraries keep threads and objects of
// their own once they are up.
void* entryPoint(const char* name, const char* begin, const char* end, const char* symbol, QString* error);

} // namespace EmbeddedModule
