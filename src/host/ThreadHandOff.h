#pragma once

#include <QMetaObject>
#include <QThread>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

// ThreadSanitizer sees only the synchronisation done by instrumented code. The Qt we link is not
// instrumented, and its queues, thread pool and futures synchronise through futexes it cannot see, so
// every hand-over of our data through them would read as a race. The hand-over points below tell it
// what Qt guarantees: what a thread wrote before handing something on happens before the receiving
// thread takes it. Outside a ThreadSanitizer build they compile to nothing.
#if defined(__SANITIZE_THREAD__)
#define KOLIBRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KOLIBRA_THREAD_SANITIZER 1
#endif
#endif

#ifdef KOLIBRA_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace kolibra {

/** Everything this thread wrote so far happens before the matching acceptHandOff(key) on another thread. */
inline void markHandOff([[maybe_unused]] const void* key) {
#ifdef KOLIBRA_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(key));
#endif
}

/** Takes over what was written before markHandOff(key) on the thread that handed `key` on. */
inline void acceptHandOff([[maybe_unused]] const void* key) {
#ifdef KOLIBRA_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(key));
#endif
}

/**
 * Marks the thread's own address from `thread` itself as it finishes, so that whoever saw it end through
 * QThread::wait() and then calls acceptHandOff(&thread) takes over all it did.
 */
inline void markHandOffWhenFinished([[maybe_unused]] QThread& thread) {
#ifdef KOLIBRA_THREAD_SANITIZER
    // Nothing is captured: the thread reads no memory of ours on its way out.
    QObject::connect(&thread, &QThread::finished, [] { markHandOff(QThread::currentThread()); });
#endif
}

/**
 * A callable that carries its captures safely from the thread that posts it to the thread that runs it,
 * through a queue the sanitizer cannot see into (a queued call, the thread pool). Each copy or move
 * marks its own address once built and accepts its source's before reading it, and running or
 * destroying it accepts first, so the hand-over holds however many times Qt moves it on the way.
 */
template <typename Call> class HandedOff {
public:
    explicit HandedOff(Call call) : m_call(std::move(call)) { markHandOff(this); }
    HandedOff(const HandedOff& other) : m_call((acceptHandOff(&other), other.m_call)) { markHandOff(this); }
    HandedOff(HandedOff&& other) noexcept(std::is_nothrow_move_constructible_v<Call>)
        : m_call((acceptHandOff(&other), std::move(other.m_call))) {
        markHandOff(this);
    }
    HandedOff& operator=(const HandedOff&) = delete;
    HandedOff& operator=(HandedOff&&) = delete;
    ~HandedOff() { acceptHandOff(this); }

    // What the run wrote is marked again on the way out: Qt may destroy the call on the thread that
    // posted it, once both it and the receiver have let go.
    template <typename... Args> decltype(auto) operator()(Args&&... args) {
        acceptHandOff(this);
        const MarkOnExit mark{this};
        return std::invoke(m_call, std::forward<Args>(args)...);
    }

private:
    struct MarkOnExit {
        const void* key;
        ~MarkOnExit() { markHandOff(key); }
    };

    Call m_call;
};

/** Wraps `call` for a hand-over to another thread; see HandedOff. */
template <typename Call> HandedOff<std::decay_t<Call>> handedOff(Call&& call) {
    return HandedOff<std::decay_t<Call>>(std::forward<Call>(call));
}

#ifdef KOLIBRA_THREAD_SANITIZER
/** The one lock every post of ours to another thread takes under ThreadSanitizer; see postHandedOff. */
inline std::mutex& postingLock() {
    static std::mutex lock;
    return lock;
}
#endif

/**
 * Runs `call` on `receiver`'s thread through its event queue, handed over as above. Under
 * ThreadSanitizer the posts also take a lock of ours: Qt grows the receiver's queue under a lock of its
 * own that the sanitizer cannot see, and two threads posting to one receiver would read as a race.
 */
template <typename Call> void postHandedOff(QObject* receiver, Call&& call) {
#ifdef KOLIBRA_THREAD_SANITIZER
    const std::lock_guard lock(postingLock());
#endif
    QMetaObject::invokeMethod(receiver, handedOff(std::forward<Call>(call)), Qt::QueuedConnection);
}

} // namespace kolibra
