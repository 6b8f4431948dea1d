/*
 * One atomic counts the instances, so only the destructor reaching zero calls giveBack, which does
 * nothing without glibc.
 */
#include "shell/NXHeapReturn.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

std::atomic<int> NXHeapReturn::liveInstances { 0 };

NXHeapReturn::NXHeapReturn() noexcept
{
    ++liveInstances;
}

NXHeapReturn::~NXHeapReturn()
{
    if (--liveInstances == 0)
        giveBack();
}

void NXHeapReturn::giveBack() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
