// kolibra-peak-memory PROGRAM [ARGUMENT...]: runs PROGRAM, its output thrown away, and prints the most
// resident memory it held at once, in KiB; exits 1 when it did not succeed.
//
// A child's peak as the kernel reports it starts from the resident size of the process it was forked
// from: measured straight from a large test process, every peak would read as at least that process's
// size. Forked from this small program instead, the figure is the measured program's own.
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: kolibra-peak-memory PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return 1;
    }
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}
