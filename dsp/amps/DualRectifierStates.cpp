/*
 * Looks up a compiled-in state document by resource name and decodes it as UTF-8; absent or
 * zero-length data gives an empty string.
 */
#include "dsp/amps/DualRectifierTubeStages.h"
#include <ZorvAmpStates.h>

namespace MesaDouble3CH
{
juce::String findStateDocument(const juce::String& resourceName)
{
    int size = 0;
    const char* data = BinaryDataAmpStates::getNamedResource(resourceName.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8(data, size);
}
} // namespace MesaDouble3CH
