#include "engine/NXDBFile.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

NXDBFile::NXDBFile(std::string dbName_, std::string fileName_, const std::string& folder)
    : dbName(std::move(dbName_)), fileName(std::move(fileName_))
{
    // The name comes from the library's configuration file: it must not reach outside the folder.
    // A folder that is not absolute (a missing setting reads as "FileNotFound") must not resolve
    // against whatever the host's working folder happens to be.
    if (isPlainFileName(fileName) && !folder.empty() && folder[0] == '/')
        fullPath = folder + "/" + fileName;
}

NXDBFile::~NXDBFile()
{
    closeNow();
}

bool NXDBFile::acquire()
{
    std::lock_guard<NXRecursiveMutex> guard(lock);
    if (openCount > 0)
    {
        ++openCount;
        return true;
    }
    if (fullPath.empty())
        return false;
    handle = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    openCount = 1;
    return true;
}

void NXDBFile::release()
{
    std::lock_guard<NXRecursiveMutex> guard(lock);
    if (openCount == 0)
        return;
    if (--openCount == 0)
        closeHandle();
}

void NXDBFile::closeNow()
{
    std::lock_guard<NXRecursiveMutex> guard(lock);
    openCount = 0;
    closeHandle();
}

bool NXDBFile::isOpen() const
{
    std::lock_guard<NXRecursiveMutex> guard(lock);
    return handle >= 0;
}

int NXDBFile::getOpenCount() const
{
    std::lock_guard<NXRecursiveMutex> guard(lock);
    return openCount;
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

bool NXDBFile::isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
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
