// The host hands us state blobs from its projects: any bytes must restore or be refused, never crash.
#include "FuzzEnvironment.h"
#include "shell/Zorv3AudioProcessor.h"

namespace
{
Zorv3AudioProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    processor = new Zorv3AudioProcessor();
    processor->waitUntilLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    processor->setStateInformation(data, static_cast<int>(size));
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    return 0;
}
