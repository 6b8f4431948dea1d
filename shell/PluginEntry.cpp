#include "shell/Zorv3AudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Zorv3AudioProcessor();
}
