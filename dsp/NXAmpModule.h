#pragma once
#include "dsp/SwitchableAmpProcessor.h"

/** An amp chain that runs at a sample rate of its own choosing. */
class NXAmpModule : public SwitchableAmpProcessor
{
public:
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }

protected:
    float sampleRate = 44100.0f;
};
