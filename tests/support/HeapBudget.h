#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KOLIBRA_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLIBRA_HEAP_HOOKS 1
#endif
#endif

#ifdef KOLIBRA_HEAP_HOOKS
// The sanitizer runtime's allocation interface (GCC installs no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace kolibra::test {

/** How a piece of work ran under a heap budget in a child process. */
struct HeapRun {
    /** The child's exit code: the work's own answer, or one of the codes below. */
    int status = -1;
    /** The most heap the work held at once, in bytes, when it could be measured (else -1). */
    std::int64_t peakBytes = -1;

    static constexpr int overBudget = 97;
    static constexpr int crashed = 98;
};

namespace detail {
#ifdef KOLIBRA_HEAP_HOOKS
// The child is single-threaded: plain counters are enough.
inline std::int64_t heapLive = 0;
inline std::int64_t heapPeak = 0;
inline std::int64_t heapLimit = 0;

inline void countMalloc(const volatile void*, std::size_t size) {
    heapLive += std::int64_t(size);
    if (heapLive > heapPeak) {
        heapPeak = heapLive;
    }
    // Stop at once rather than let a runaway allocation take the machine's memory.
    if (heapLive > heapLimit) {
        _exit(HeapRun::overBudget);
    }
}

inline void countFree(const volatile void* pointer) {
    heapLive -= std::int64_t(__sanitizer_get_allocated_size(pointer));
}
#endif
} // namespace detail

/**
 * Runs `work` in a forked child whose heap may grow by at most `budgetBytes`, and returns its exit code
 * (`work`'s answer when it returns) with the peak it reached. Under AddressSanitizer, which reserves
 * far more address space than it uses, the sanitizer's allocation hooks count every malloc and free
 * (Qt's containers included) and end the child when it goes past the budget; elsewhere an address
 * space limit does, and an allocation past it fails as it would on a machine out of memory.
 */
inline HeapRun runWithinHeapBudget(std::int64_t budgetBytes, const std::function<int()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::int64_t peak = -1;
#ifdef KOLIBRA_HEAP_HOOKS
        detail::heapLimit = budgetBytes;
        __sanitizer_install_malloc_and_free_hooks(detail::countMalloc, detail::countFree);
        const int status = work();
        peak = detail::heapPeak;
#else
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(budgetBytes);
        const rlimit capped{limit, limit};
        setrlimit(RLIMIT_AS, &capped);
        const int status = work();
#endif
        const ssize_t written = write(pipeEnds[1], &peak, sizeof peak);
        _exit(written == sizeof peak ? status : HeapRun::crashed);
    }
    close(pipeEnds[1]);
    HeapRun run;
    int waited = 0;
    if (child > 0 && waitpid(child, &waited, 0) == child) {
        run.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : HeapRun::crashed;
        if (read(pipeEnds[0], &run.peakBytes, sizeof run.peakBytes) != sizeof run.peakBytes) {
            run.peakBytes = -1;
        }
    }
    close(pipeEnds[0]);
    return run;
}

} // namespace kolibra::test
