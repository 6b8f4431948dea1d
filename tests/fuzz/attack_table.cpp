// The attack table of a sample library is a text file a user may edit or damage.
#include "FuzzEnvironment.h"
#include "base/NXSafeXml.h"
#include "engine/NXSample.h"
#include "guitar/ZORVConfigurator.h"
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Read as the configurator reads the file; every key names a sample while its numbers are small,
    // so that the entries are applied, not only parsed.
    // A file's bytes reach the reader in a larger, zero-padded block; JUCE's decoder reads one byte
    // past a lone byte-order mark.
    // As the configurator does, a table that is not strict UTF-8 is refused before it is decoded.
    if (!NXSafeXml::isAcceptable(data, size))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto text = juce::String::createStringFromData(bytes.c_str(), static_cast<int>(size));
    NXSample sample;
    ZORVConfigurator::applyAttackTable(text,
                                       [&](const std::string& group, int note, int layer, int cycle) -> NXSample*
                                       {
                                           const bool known = !group.empty() && note >= 0 && note < 128 && layer >= 0 &&
                                                              layer < 8 && cycle >= 0 && cycle < 8;
                                           return known ? &sample : nullptr;
                                       });
    return 0;
}
