#pragma once
// The guitar amp chain. (The amp slot passes the signal through until the amp models exist.)

#include "dsp/NXAmpModule.h"

class NXParameterList;

class NXGuitarAmpModule : public NXAmpModule
{
public:
    NXGuitarAmpModule(NXInstrument* instrument, NXParameterList* params);
};
