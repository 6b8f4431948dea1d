#include "dsp/NXFxModuleV1.h"
#include "engine/NXInstrument.h"
#include "params/QOMParameterList.h"
#include <algorithm>

NXFxModuleV1::NXFxModuleV1(NXInstrument* owner, NXParameterList* params) : instrument(owner)
{
    owner->fxModule = this;
    if (auto* list = dynamic_cast<QOMParameterList*>(params))
        list->fxModule = this;
}

void NXFxModuleV1::reInit(bool full)
{
    sampleRate = instrument->sampleRate;
    updateDoublingFrames();
}

void NXFxModuleV1::setDoublingDelay(float milliseconds) noexcept
{
    doublingSeconds = milliseconds / 1000.0f;
    updateDoublingFrames();
}

void NXFxModuleV1::updateDoublingFrames() noexcept
{
    doublingFrames = std::max(1, static_cast<int>(doublingSeconds * sampleRate));
    doublingChanged = true;
}

void NXFxModuleV1::updateBPM(double tempo, int denominator) {}
