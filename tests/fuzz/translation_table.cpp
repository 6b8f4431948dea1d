// The translation tables are read from the product's folder at start: a damaged or foreign file
// must leave the interface with texts (its own or the keys), never a crash.
#include "FuzzEnvironment.h"
#include "base/NXLocalisedStrings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    NXLocalisedStrings::getTranslationFile(0).getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the language; the rest is its table.
    const int language = data[0] % 2;
    NXLocalisedStrings::getTranslationFile(language).replaceWithData(data + 1, size - 1);
    NXLocalisedStrings::langType_ = -1;
    NXLocalisedStrings::setLanguage(language);
    // A table may map a text to anything, even nothing: only the lookups themselves are checked.
    for (const char* key : { "Open", "Save", "Tab loaded", "" })
        juce::ignoreUnused(juce::translate(key));
    return 0;
}
