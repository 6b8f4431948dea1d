#pragma once
// The guitar amp chain. (Passes the signal through until the amp models exist.)

#include "dsp/NXAmpModule.h"

class NXInstrument;
class NXParameterList;

class NXGuitarAmpModule : public NXAmpModule
{
public:
    NXGuitarAmpModule(NXInstrument* instrument, NXParameterList* params);

    void process(float** channels, int numChannels, int numFrames) noexcept override {}
    void reset() override {}
};
