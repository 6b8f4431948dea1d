#pragma once
// A recursive mutex with priority inheritance: a low-priority thread holding a lock that the audio
// thread waits for is raised to the audio thread's priority for as long as it holds it. On Windows it
// is a critical section (the framework's), whose owner the system's priority boost lifts instead.
// Meets the standard Lockable requirements, so std::lock_guard and std::unique_lock work with it.

#if defined(_WIN32)
#include <juce_core/juce_core.h>

class NXRecursiveMutex
{
public:
    NXRecursiveMutex() noexcept = default;
    NXRecursiveMutex(const NXRecursiveMutex&) = delete;
    NXRecursiveMutex& operator=(const NXRecursiveMutex&) = delete;

    void lock() noexcept { section.enter(); }
    void unlock() noexcept { section.exit(); }
    bool try_lock() noexcept { return section.tryEnter(); }

private:
    juce::CriticalSection section;
};
#else
#include <pthread.h>

class NXRecursiveMutex
{
public:
    NXRecursiveMutex() noexcept
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~NXRecursiveMutex() { pthread_mutex_destroy(&mutex); }
    NXRecursiveMutex(const NXRecursiveMutex&) = delete;
    NXRecursiveMutex& operator=(const NXRecursiveMutex&) = delete;

    void lock() noexcept { pthread_mutex_lock(&mutex); }
    void unlock() noexcept { pthread_mutex_unlock(&mutex); }
    bool try_lock() noexcept { return pthread_mutex_trylock(&mutex) == 0; }

private:
    pthread_mutex_t mutex;
};
#endif
