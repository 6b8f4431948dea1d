#include "engine/NXSamplePool.h"
#include "engine/NXSample.h"
#include <juce_core/juce_core.h>

bool NXSamplePool::purgeAtStart_ = false;

namespace
{
constexpr int configMissing = 7;
}

NXSamplePool* NXSamplePool::getInstance()
{
    static NXSamplePool pool;
    return &pool;
}

int NXSamplePool::addDB(const std::string& configPath, const std::string&, int, const NXInstrument*)
{
    return juce::File(configPath).existsAsFile() ? 0 : configMissing;
}

void NXSamplePool::removeDB(const std::string&) {}

void NXSamplePool::loadTuning(const std::string&) {}

NXSample* NXSamplePool::getSample(const std::string&, const std::string&, int, int, int)
{
    return nullptr;
}
