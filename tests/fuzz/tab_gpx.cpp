// Guitar Pro 6 containers and the GPIF score inside them. An input that starts with "<" goes straight to
// the score reader, any other through the container (magic, bit stream, file-system image).
#include "FuzzEnvironment.h"
#include "tab/NXGPXReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NXTabSong song;
    if (size > 0 && data[0] == '<')
        NXGPXReader::parseSong(song, data, size);
    else
        NXGPXReader(data, size).readSong(song);
    return 0;
}
