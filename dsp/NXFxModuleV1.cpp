#include "dsp/NXFxModuleV1.h"
#include "engine/NXInstrument.h"
#include "params/QOMParameterList.h"

NXFxModuleV1::NXFxModuleV1(NXInstrument* owner, NXParameterList* params) : instrument(owner)
{
    owner->fxModule = this;
    if (auto* list = dynamic_cast<QOMParameterList*>(params))
        list->fxModule = this;
}

void NXFxModuleV1::reInit(bool full)
{
    sampleRate = instrument->sampleRate;
}

void NXFxModuleV1::updateBPM(double tempo, int denominator) {}
