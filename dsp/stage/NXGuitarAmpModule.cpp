/*
 * Wires the pedals and six heads into the amp module, registers it with its owners and starts on
 * the first head.
 */
#include "dsp/stage/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "params/QOMParameterList.h"

NXGuitarAmpModule::NXGuitarAmpModule(NXInstrument* instrument, NXParameterList* params, Build build)
    : NXGuitarAmpModels(build),
      NXAmpModule(instrument, { &amp57D_, &ampTwinReverb_, &ampJC120_, &ampJCM800_, &ampTriple_, &ampDouble_ },
                  &pedalModule_, build)
{
    instrument->ampModule = this;
    // Another kind of list, or null, is simply not registered.
    if (auto* list = dynamic_cast<QOMParameterList*>(params))
        list->ampModule = this;
    ampSelector_.selectNode(0);
}
