#include "dsp/amps/DualRectifierTubeStages.h"

// The generator builds every stage cold: it is what makes the documents.
namespace MesaDouble3CH
{
juce::String findStateDocument(const juce::String&)
{
    return {};
}
} // namespace MesaDouble3CH
