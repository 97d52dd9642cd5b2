// Started by an event in bench/wall_clock.sh: appends the real time
// (seconds since the epoch, with nanoseconds) to the file named by its
// argument. Linked statically, so libfaketime, preloaded into the program
// that starts it, neither shifts its clock nor slows its start.
#include <cstdio>
#include <ctime>

int main(int argc, char* argv[])
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (argc < 2)
        return 2;
    FILE* out = std::fopen(argv[1], "a");
    if (!out)
        return 3;
    std::fprintf(out, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    return std::fclose(out) == 0 ? 0 : 4;
}
