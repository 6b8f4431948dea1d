/*
 * Convolves the amp signal with the selected cabinet response and mixes the result at a level that
 * follows the selected entry.
 */
#include "dsp/stage/NXMicCab.h"
#include "dsp/framework/GainHelperV2.h"

NXMicCab::NXMicCab(int cabinetType, int microphoneType, Build build) : cabinet(cabinetType, microphoneType, build)
{
    level.reset(440);
    // Starting from zero, the first entry's level ramps up.
    level.setCurrentAndTargetValue(0.0f);
    updateIRLevel();
}

void NXMicCab::updateIRLevel() noexcept
{
    const float dB = cabinet.currentEntry().levelDb;
    // 6 dB becomes a factor of about 2.0, 9 dB about 2.82.
    const float target = dB <= -100.0f ? 0.0f : std::pow(10.0f, dB / 20.0f);
    if (target != level.getTargetValue())
        level.setTargetValue(target);
}

void NXMicCab::selectCabinet(int c) noexcept
{
    cabinet.setCabType(c);
    updateIRLevel();
}

void NXMicCab::selectMicrophone(int m) noexcept
{
    cabinet.setMicType(m);
    updateIRLevel();
}

void NXMicCab::setSampleRate(float rate) noexcept
{
    MixableChannel::setSampleRate(rate);
    setPannedChannelSampleRate(mixView(), rate);
    cabinet.setSampleRate(rate);
    // 0.01f lies just below 0.01, so floor gives 440 steps at 44.1 kHz and 479 at 48 kHz.
    level.reset(static_cast<int>(std::floor(static_cast<double>(rate) * static_cast<double>(0.01f))));
}

void NXMicCab::reset() noexcept
{
    MixableChannel::reset();
    cabinet.reset();
}

void NXMicCab::process(int numSamples, float* const* out) noexcept
{
    if (mixing)
        mixPannedChannel(mixView(), numSamples, buffers(), out);
}
