// The unit tests' main. ThreadSanitizer only has something to find in tests that start a thread, and
// under it every test costs several times its release time, so the release run learns which tests
// start one and the ThreadSanitizer run runs just those:
// - ZORV_THREADED_TESTS=<file> (release build): every test that started a thread appends its name.
// - ZORV_THREADED_ONLY=<file> (ThreadSanitizer build): a test not named there ends at once with the
//   exit code CTest counts as skipped. Without the file every test runs.
// CTest runs each test in a process of its own, so threads a test leaves running (the disk-streaming
// thread, the timer thread) never hide the next test's.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <gtest/gtest.h>
#include <set>
#include <string>

#if !ZORV_SANITIZED
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace
{
constexpr int skippedExitCode = 77;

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

bool namedIn(const std::string& listFile, const std::string& test)
{
    std::ifstream list(listFile);
    if (!list)
        return true; // no list: run everything
    std::set<std::string> names;
    for (std::string line; std::getline(list, line);)
        names.insert(line);
    return names.count(test) > 0;
}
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
    if (const char* only = std::getenv("ZORV_THREADED_ONLY"))
    {
        const std::string filter = ::testing::GTEST_FLAG(filter);
        const bool oneTest = filter.find_first_of("*?:-") == std::string::npos;
        if (oneTest && !namedIn(only, filter))
        {
            std::cout << filter << " starts no thread: nothing for ThreadSanitizer to check" << std::endl;
            return skippedExitCode;
        }
    }
#if !ZORV_SANITIZED
    if (const char* record = std::getenv("ZORV_THREADED_TESTS"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadedTestRecorder(record));
#endif
    return RUN_ALL_TESTS();
}
