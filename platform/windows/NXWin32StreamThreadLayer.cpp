// The Win32 form of the disk-streaming thread's platform layer (Windows builds only; other builds
// compile the POSIX form). Every call here maps one-to-one onto the POSIX form: the disk thread's
// tests run on both (the Windows ones under Wine).

#include "platform/NXStreamThreadLayer.h"
#include <cstdio>
#include <windows.h>

namespace
{
class Win32WakeSemaphore final : public NXWakeSemaphore
{
public:
    explicit Win32WakeSemaphore(HANDLE created) noexcept : handle(created) {}
    ~Win32WakeSemaphore() override { CloseHandle(handle); }

    // The system refuses a release beyond the maximum count: that wake-up is dropped.
    bool release() noexcept override { return ReleaseSemaphore(handle, 1, nullptr) != FALSE; }
    void wait() noexcept override { WaitForSingleObject(handle, INFINITE); }
    bool tryWait() noexcept override { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

private:
    HANDLE handle;
};

struct ThreadStart
{
    NXStreamThreadLayer::Routine routine;
};

DWORD WINAPI runRoutine(LPVOID argument)
{
    const auto routine = static_cast<ThreadStart*>(argument)->routine;
    delete static_cast<ThreadStart*>(argument);
    routine(nullptr);
    return 0;
}

class Win32StreamThread final : public NXStreamThread
{
public:
    explicit Win32StreamThread(HANDLE created) noexcept : handle(created) {}
    ~Win32StreamThread() override
    {
        join();
        CloseHandle(handle);
    }

    void join() override
    {
        if (!joined)
            WaitForSingleObject(handle, INFINITE);
        joined = true;
    }

private:
    HANDLE handle;
    bool joined = false;
};

class Win32StreamThreadLayer final : public NXStreamThreadLayer
{
public:
    std::unique_ptr<NXWakeSemaphore> createSemaphore(int maxWakeUps) override
    {
        const HANDLE handle = CreateSemaphoreW(nullptr, 0, maxWakeUps, nullptr);
        if (handle == nullptr)
            return nullptr;
        return std::make_unique<Win32WakeSemaphore>(handle);
    }

    std::unique_ptr<NXStreamThread> startThread(Routine routine) override
    {
        auto* start = new ThreadStart { routine };
        const HANDLE handle = CreateThread(nullptr, 0, runRoutine, start, 0, nullptr);
        if (handle == nullptr)
        {
            delete start;
            return nullptr;
        }
        SetThreadPriority(handle, THREAD_PRIORITY_HIGHEST); // a refusal leaves normal priority
        return std::make_unique<Win32StreamThread>(handle);
    }

    // The packed files are read through C streams, whose number the C run time limits.
    void raiseOpenFileLimit(int files) override { _setmaxstdio(files); }
};
} // namespace

NXStreamThreadLayer& NXStreamThreadLayer::forThisPlatform()
{
    static Win32StreamThreadLayer layer;
    return layer;
}
