#pragma once
// One packed sample file of a loaded sample database, shared by every sample stored in it.
//
// Threads: the sample pool creates and deletes it on the loading thread. acquire and release are
// called by the loader, by voices on the audio thread and by the disk-streaming thread; each takes
// this file's own short lock. acquire opens the file (a blocking system call) only for the first
// user; release closes it when the last user leaves. readAt takes no lock of this file: its callers
// hold the file (the Windows form holds its stream's own lock from the position to the read's end).
// Owns: the handle, open exactly while at least one user holds the file: a POSIX descriptor
// (NXDBFilePosix.cpp), or on Windows a C stream opened for shared reading (windows/NXDBFileWin32.cpp).

#include "platform/NXRecursiveMutex.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class NXDBFile
{
public:
    /** The file fileName inside folder. A name that is not a plain file name, or a folder that is
        not an absolute path, never opens. */
    NXDBFile(std::string dbName, std::string fileName, const std::string& folder);
    ~NXDBFile();
    NXDBFile(const NXDBFile&) = delete;
    NXDBFile& operator=(const NXDBFile&) = delete;

    /** One more user; the first one opens the file. True when the file is open afterwards. */
    bool acquire();
    /** One user fewer; the last one closes the file. Does nothing while nobody holds it. */
    void release();
    /** Closes the file whatever its count: its database is being removed. */
    void closeNow();

    bool isOpen() const;
    int getOpenCount() const;

    /** Reads up to bytes at an absolute position; stops early only at the end of the file or on an
        error. Returns the bytes read. The caller holds the file (acquire). */
    size_t readAt(void* buffer, size_t bytes, int64_t position) const;
    /** Size of the open file in bytes; 0 when it is closed or cannot be examined. */
    int64_t getSize() const;

    const std::string& getDBName() const noexcept { return dbName; }
    const std::string& getFileName() const noexcept { return fileName; }
    const std::string& getFullPath() const noexcept { return fullPath; }

    /** True for a name that stays inside its folder: not empty, no separator, not "." or "..". */
    static bool isPlainFileName(const std::string& name);

private:
#if defined(_WIN32)
    using Handle = std::FILE*;
    static constexpr Handle closed = nullptr;
#else
    using Handle = int;
    static constexpr Handle closed = -1;
#endif

    /** The platform's open of fullPath for reading; closed when it fails. */
    Handle openHandle() const;
    void closeHandle();

    std::string dbName;
    std::string fileName;
    std::string fullPath;
    Handle handle = closed;
    int openCount = 0;
    mutable NXRecursiveMutex lock;
};
