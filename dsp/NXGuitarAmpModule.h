#pragma once
// The guitar amp chain. (Passes the signal through until the amp models exist: a disabled
// switchable processor leaves its buffers untouched.)

#include "dsp/NXAmpModule.h"

class NXInstrument;
class NXParameterList;

class NXGuitarAmpModule : public NXAmpModule
{
public:
    NXGuitarAmpModule(NXInstrument* instrument, NXParameterList* params);
};
