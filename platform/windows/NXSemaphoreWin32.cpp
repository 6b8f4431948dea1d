/*
 * Each operation is one call on a Win32 semaphore handle, which the object owns and closes.
 */
#include "platform/NXSemaphore.h"
#include <climits>
#include <windows.h>

// The handle is declared before the flag, so it is already created when valid tests it.
NXSemaphore::NXSemaphore() noexcept
    : semaphore(CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr)), valid(semaphore != nullptr)
{
}

NXSemaphore::~NXSemaphore()
{
    if (valid)
        CloseHandle(semaphore);
}

void NXSemaphore::signal() noexcept
{
    ReleaseSemaphore(semaphore, 1, nullptr);
}

void NXSemaphore::wait() noexcept
{
    WaitForSingleObject(semaphore, INFINITE);
}

bool NXSemaphore::tryWait() noexcept
{
    return WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0;
}

bool NXSemaphore::waitFor(int milliseconds) noexcept
{
    return WaitForSingleObject(semaphore, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}
