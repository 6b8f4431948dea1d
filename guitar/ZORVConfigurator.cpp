#include "guitar/ZORVConfigurator.h"
#include "dsp/NXFxModuleV1.h"
#include "dsp/SwitchableAmpProcessor.h"
#include "engine/NXInstrument.h"

ZORVConfigurator::ZORVConfigurator(NXInstrument* owner, NXParameterList* list) : instrument(owner), params(list) {}

void ZORVConfigurator::configInstAmp(float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp)
{
    if (amp != nullptr)
        amp->process(channels, numChannels, numFrames);
}

void ZORVConfigurator::configInstFX1(float** channels, int numChannels, int numFrames, NXFxModuleV1* fx) const
{
    if (fx != nullptr)
        fx->process(channels, numChannels, numFrames);
}
