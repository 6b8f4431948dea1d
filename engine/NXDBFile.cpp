#include "engine/NXDBFile.h"

#include <filesystem>
#include <mutex>

NXDBFile::NXDBFile(std::string dbName_, std::string fileName_, const std::string& folder)
    : dbName(std::move(dbName_)), fileName(std::move(fileName_))
{
    // The name comes from the library's configuration file: it must not reach outside the folder.
    // A folder that is not absolute (a missing setting reads as "FileNotFound") must not resolve
    // against whatever the host's working folder happens to be.
    if (isPlainFileName(fileName) && std::filesystem::path(folder).is_absolute())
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
    handle = openHandle();
    if (handle == closed)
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
    return handle != closed;
}

int NXDBFile::getOpenCount() const
{
    std::lock_guard<NXRecursiveMutex> guard(lock);
    return openCount;
}

bool NXDBFile::isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}
