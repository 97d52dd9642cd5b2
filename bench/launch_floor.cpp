// The floor of the launch figure in bench/lightness.sh: the least a program
// can do to start another at a whole second. It sleeps on a monotonic timer
// until each of the next COUNT seconds of the real-time clock, then starts
// PROGRAM ARGUMENT with a bare posix_spawn and reaps it. What the program
// it starts notes (launch_stamp) is then this machine's own cost of waking
// and starting a process, without anything of the scheduler.
//
//   launch_floor COUNT PROGRAM ARGUMENT
#include <spawn.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern char** environ;

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    const int count = std::atoi(argv[1]);
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0)
        return 3;
    for (int i = 0; i < count; ++i) {
        timespec real {}, mono {};
        clock_gettime(CLOCK_REALTIME, &real);
        clock_gettime(CLOCK_MONOTONIC, &mono);
        itimerspec due {};
        due.it_value.tv_sec = mono.tv_sec;
        due.it_value.tv_nsec = mono.tv_nsec + (1000000000L - real.tv_nsec);
        due.it_value.tv_sec += due.it_value.tv_nsec / 1000000000L;
        due.it_value.tv_nsec %= 1000000000L;
        std::uint64_t expired = 0;
        if (timerfd_settime(timer, TFD_TIMER_ABSTIME, &due, nullptr) != 0
            || read(timer, &expired, sizeof expired) != sizeof expired)
            return 4;
        char* args[] = {argv[2], argv[3], nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, argv[2], nullptr, nullptr, args, environ) != 0)
            return 5;
        waitpid(child, nullptr, 0);
    }
    return 0;
}
