#pragma once
// The guitar amp chain: the pedal module runs as the amp module's pre-amp, after the DI tap and in
// front of the amp slot. (The amp slot passes the signal through until the amp models are wired.)

#include "dsp/NXAmpModule.h"
#include "dsp/amps/NXGuitarPedalModule.h"

class NXParameterList;

/** Holds the pedal module so that it is built before the amp module that runs it. */
struct NXGuitarAmpPedals
{
    NXGuitarPedalModule pedalModule_;
};

class NXGuitarAmpModule : public NXGuitarAmpPedals, public NXAmpModule
{
public:
    NXGuitarAmpModule(NXInstrument* instrument, NXParameterList* params);
};
