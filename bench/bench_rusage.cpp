// A small launcher the benchmarks run every measured program through, the project's side and
// the peer's alike: it starts the program, waits for it and writes its wall time, peak resident
// memory and CPU time, from the program's own resource usage, to a report file.
// Usage: bench_rusage REPORT PROGRAM [ARG...]   (stdin, stdout and stderr are passed on)
//
// The launcher holds no Qt and little memory of its own: a started program's peak memory
// begins at the size of the process that started it, so the benchmark (which may hold a large
// table) never starts a measured program itself.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_rusage REPORT PROGRAM [ARG...]\n");
        return 125;
    }
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror(argv[2]);
        return 127;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 126;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    const double user = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
    const double system = double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    if (std::FILE* report = std::fopen(argv[1], "w")) {
        std::fprintf(report, "%.6f %ld %.6f %.6f\n", wall, long(usage.ru_maxrss), user, system);
        std::fclose(report);
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
