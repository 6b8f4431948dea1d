// The Windows form of the packed file's handle: a C stream, opened for reading while other programs
// (an installer, a second host) may read or write the same file. The C run time limits how many
// streams a process may have open; the sample pool raises that limit (NXStreamThreadLayer).

#include "engine/NXDBFile.h"

#include <io.h>
#include <share.h>
#include <string>
#include <windows.h>

namespace
{
/** The UTF-16 form of a UTF-8 path; empty when the path is not valid UTF-8. */
std::wstring widePath(const std::string& path)
{
    const int length = static_cast<int>(path.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (wide <= 0)
        return {};
    std::wstring converted(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, converted.data(), wide);
    return converted;
}

/** Holds the stream's own lock, so that a position and the read from it are one step for every
    thread that reads the file. */
class StreamLock
{
public:
    explicit StreamLock(std::FILE* locked) noexcept : stream(locked) { _lock_file(stream); }
    ~StreamLock() { _unlock_file(stream); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    std::FILE* stream;
};
} // namespace

NXDBFile::Handle NXDBFile::openHandle() const
{
    const auto path = widePath(fullPath);
    return path.empty() ? closed : _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
}

size_t NXDBFile::readAt(void* buffer, size_t bytes, int64_t position) const
{
    if (handle == closed || position < 0)
        return 0;
    const StreamLock guard(handle);
    // The run time's stream position is the byte offset from the start of the file.
    const std::fpos_t at = position;
    if (std::fsetpos(handle, &at) != 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < bytes)
    {
        const size_t got = std::fread(out + done, 1, bytes - done, handle);
        if (got == 0)
            break; // the end of the file, or an error: never wait for data that does not come
        done += got;
    }
    return done;
}

int64_t NXDBFile::getSize() const
{
    if (handle == closed)
        return 0;
    const __int64 size = _filelengthi64(_fileno(handle));
    return size < 0 ? 0 : static_cast<int64_t>(size);
}

void NXDBFile::closeHandle()
{
    if (handle == closed)
        return;
    // A stream that fails to close is closed all the same: it is never used again.
    std::fclose(handle);
    handle = closed;
}
