/*
 * Wires the pedal module in as the chain's pre-amp and registers the chain with its instrument and
 * with a QOMParameterList.
 */
#include "dsp/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "params/QOMParameterList.h"

NXGuitarAmpModule::NXGuitarAmpModule(NXInstrument* instrument, NXParameterList* params)
    : NXAmpModule(instrument, {}, &pedalModule_)
{
    instrument->ampModule = this;
    if (auto* list = dynamic_cast<QOMParameterList*>(params))
        list->ampModule = this;
}
