#include "shell/PluginEntry.h"
#include "shell/Zorv3AudioProcessor.h"

namespace
{
thread_local juce::AudioProcessor* createdOnThisThread = nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    createdOnThisThread = new Zorv3AudioProcessor();
    return createdOnThisThread;
}

juce::AudioProcessor* takeProcessorCreatedOnThisThread() noexcept
{
    return std::exchange(createdOnThisThread, nullptr);
}
