// The unit tests' main. ThreadSanitizer only has something to find in tests that start a thread, and
// under it every test costs several times its release time, so the release run learns which tests
// start one and the ThreadSanitizer build runs just their suites (cmake/ZorvTestSuites.cmake):
// ZORV_THREADED_TESTS=<file> (release build): every test that started a thread appends its name.
// CTest runs each suite in a process of its own; a test that only uses a thread an earlier test of
// its suite left running (the disk-streaming thread, the timer thread) is not listed, but its suite is.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#if !ZORV_SANITIZED
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace
{
#if !ZORV_SANITIZED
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

#if !ZORV_SANITIZED
// Every thread of the process starts here, std::thread's and JUCE's alike (the sanitizers have an
// interceptor of their own, hence the release build only).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    ++threadsStarted;
    return next(thread, attributes, body, argument);
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#if !ZORV_SANITIZED
    if (const char* record = std::getenv("ZORV_THREADED_TESTS"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadedTestRecorder(record));
#endif
    return RUN_ALL_TESTS();
}
