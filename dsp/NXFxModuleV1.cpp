#include "dsp/NXFxModuleV1.h"
#include "engine/NXInstrument.h"
#include "params/QOMParameterList.h"
#include <algorithm>

namespace
{
// The stereo delay line is laid out for the highest rate a host offers, so that the resize the
// first block after a rate change performs on the audio thread never allocates.
constexpr float highestRate = 192000.0f;
constexpr float stereoDelaySeconds = 0.002f;
} // namespace

NXFxModuleV1::NXFxModuleV1(NXInstrument* owner, NXParameterList* params)
    : stereoDelay(highestRate, stereoDelaySeconds), instrument(owner)
{
    prepareStereoMode();
    owner->fxModule = this;
    if (auto* list = dynamic_cast<QOMParameterList*>(params))
        list->fxModule = this;
}

void NXFxModuleV1::reInit(bool full)
{
    sampleRate = instrument->sampleRate;
    updateDoublingFrames();
    prepareStereoMode();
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

void NXFxModuleV1::prepareStereoMode()
{
    stereoHighPass.prepare(sampleRate, 300.0f, 2, 1.0f);
    stereoShelf.prepare(rbjHighShelf, sampleRate, 4000.0f, 1.0f, 6.0f);
    stereoDelay.reset();
    stereoDelay.changeSampleRate(sampleRate);
}

void NXFxModuleV1::updateBPM(double tempo, int denominator) {}
