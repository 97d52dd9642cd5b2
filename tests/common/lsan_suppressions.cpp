// Linked into every test program; only sanitizer builds read this hook.
// Fontconfig keeps its cache of font patterns for the life of the process and
// never frees it, so every test that lays out text would report it as leaked.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
