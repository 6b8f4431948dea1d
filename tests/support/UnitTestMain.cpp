// The unit tests' main. ThreadSanitizer only has something to find in tests that start a thread, and
// under it every test costs several times its release time, so the AddressSanitizer run (or a release
// run) learns which tests start one and the ThreadSanitizer build runs just their suites
// (cmake/ZorvTestSuites.cmake): ZORV_THREADED_TESTS=<file>: every test that started a thread appends
// its name.
// CTest runs each suite in a process of its own; a test that only uses a thread an earlier test of
// its suite left running (the disk-streaming thread, the timer thread) is not listed, but its suite is.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZORV_THREAD_SANITIZED 1
#endif
#if __has_feature(address_sanitizer)
// The sanitizer's own thread start, which its weak pthread_create stands for until a program defines
// its own.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
#define ZORV_ADDRESS_SANITIZED 1
#endif
#endif

#if !ZORV_THREAD_SANITIZED
#if !ZORV_ADDRESS_SANITIZED
#include <dlfcn.h>
#endif
#define ZORV_RECORDS_THREADS 1
#endif

namespace
{
#if ZORV_RECORDS_THREADS
std::atomic<long> threadsStarted { 0 };

class ThreadedTestRecorder : public ::testing::EmptyTestEventListener
{
public:
    explicit ThreadedTestRecorder(std::string listFile) : file(std::move(listFile)) {}

    void OnTestStart(const ::testing::TestInfo&) override { atStart = threadsStarted.load(); }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (threadsStarted.load() == atStart)
            return;
        // One short append per test: parallel test processes do not interleave within a line.
        std::ofstream(file, std::ios::app) << test.test_suite_name() << '.' << test.name() << '\n';
    }

private:
    std::string file;
    long atStart = 0;
};
#endif

} // namespace

#if ZORV_RECORDS_THREADS
// Every thread of the process starts here, std::thread's and JUCE's alike. Under AddressSanitizer the
// start goes on through its interceptor, which keeps its bookkeeping of the new thread.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* argument)
{
    ++threadsStarted;
#if ZORV_ADDRESS_SANITIZED
    return __interceptor_pthread_create(thread, attributes, body, argument);
#else
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, body, argument);
#endif
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#if ZORV_RECORDS_THREADS
    if (const char* record = std::getenv("ZORV_THREADED_TESTS"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadedTestRecorder(record));
#endif
    return RUN_ALL_TESTS();
}
