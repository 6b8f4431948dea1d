/*
 * Builds processors for JUCE; two thread-local variables let a caller on the same thread set the
 * purpose beforehand and collect the pointer afterwards.
 */
#include "shell/PluginEntry.h"
#include "shell/Zorv3AudioProcessor.h"

namespace
{
thread_local juce::AudioProcessor* createdOnThisThread = nullptr;
thread_local bool describingOnly = false;
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The purpose is fixed at construction: ending the scope later leaves this instance as made.
    createdOnThisThread = new Zorv3AudioProcessor(describingOnly ? Zorv3AudioProcessor::Purpose::describing
                                                                 : Zorv3AudioProcessor::Purpose::playing);
    return createdOnThisThread;
}

ScopedDescribingOnly::ScopedDescribingOnly() noexcept
{
    describingOnly = true;
}

ScopedDescribingOnly::~ScopedDescribingOnly()
{
    describingOnly = false;
}

juce::AudioProcessor* takeProcessorCreatedOnThisThread() noexcept
{
    return std::exchange(createdOnThisThread, nullptr);
}
