#pragma once

#include <QString>

// A shared module whose file the linker put into the program as data, so
// that a program file copied alone still has it. Modules hold the parts
// that need a large library (Qt Multimedia, Qt Network): the library is
// mapped with the first use of that part, not at every start.
namespace EmbeddedModule {

// A module's entry point of type Function; null, with the reason in error,
// when it cannot be had.
template <typename Function>
struct Entry {
    Function call = nullptr;
    QString error;
};

// Opens the module held in [begin, end) from a file in memory (name goes
// into that file's name) and gives its entry point, the function named
// symbol. When either cannot be had, warns that the program goes without
// (lacking names what: "no sound output"). The module stays loaded for
// good: its libraries keep threads and objects of their own once they are
// up. Callers keep the answer in a static, so each module is opened once.
void* entryPoint(const char* name, const char* begin, const char* end, const char* symbol, const char* lacking,
    QString* error);

template <typename Function>
Entry<Function> load(const char* name, const char* begin, const char* end, const char* symbol, const char* lacking)
{
    Entry<Function> entry;
    entry.call = reinterpret_cast<Function>(entryPoint(name, begin, end, symbol, lacking, &entry.error));
    return entry;
}

} // namespace EmbeddedModule
