#include "engine/NXDBFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

NXDBFile::Handle NXDBFile::openHandle() const
{
    const int opened = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    return opened < 0 ? closed : opened;
}

size_t NXDBFile::readAt(void* buffer, size_t bytes, int64_t position) const
{
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (handle >= 0 && done < bytes)
    {
        const ssize_t got =
            ::pread(handle, out + done, bytes - done, static_cast<off_t>(position) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the end of the file, or an error: never wait for data that does not come
        done += static_cast<size_t>(got);
    }
    return done;
}

int64_t NXDBFile::getSize() const
{
    struct stat info;
    if (handle < 0 || ::fstat(handle, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

void NXDBFile::closeHandle()
{
    if (handle < 0)
        return;
    // Closed once even when a signal interrupts it: the descriptor is released either way, and a
    // second close could hit a descriptor that another thread has opened meanwhile.
    ::close(handle);
    handle = -1;
}
