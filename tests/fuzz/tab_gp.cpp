// Guitar Pro 3, 4 and 5 files arrive from users (drops, the tab page) and unattended from a project's
// tab path. The first byte picks the reader, so every input exercises a reader past the version block.
#include "FuzzEnvironment.h"
#include "tab/NXGP5Reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const versions[] = { "FICHIER GUITAR PRO v3.00", "FICHIER GUITAR PRO v4.06",
                                            "FICHIER GUITAR PRO v5.00", "FICHIER GUITAR PRO v5.10" };
    const juce::String version = versions[data[0] % 4];
    std::unique_ptr<NXGP3Reader> reader;
    if (data[0] % 4 == 0)
        reader = std::make_unique<NXGP3Reader>(version);
    else if (data[0] % 4 == 1)
        reader = std::make_unique<NXGP4Reader>(version);
    else
        reader = std::make_unique<NXGP5Reader>(version);
    NXTabInputStream in(data + 1, size - 1);
    NXTabSong song;
    try
    {
        reader->readSong(in, song);
    }
    catch (const NXTabLoadError&)
    {
    }
    return 0;
}
