#pragma once
// The guitar's amp as the amp page shows it: the pedal module in front, six heads behind the amp
// module's crossfading selector, the cabinet, microphone, room and DI channels behind them.
//
//   pedals ─ [ 57 Tweed | 65 Twang | Jazz 120 | Lead 800 | Metal Treble | Mesa Double ] ─ channels
//
// The Mesa Double's plate-current tables come from the shared table cache (computed once per rate
// in the background, then read from the per-user cache folder).

#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include "dsp/stage/NXAmpModule.h"

class NXParameterList;

/** Holds the pedals and the heads so that they are built before the amp module that runs them. */
struct NXGuitarAmpModels
{
    explicit NXGuitarAmpModels(AmpProcessor::Build doubleBuild) : ampDouble_(doubleBuild) {}

    NXGuitarPedalModule pedalModule_;
    NXGuitarAmp57D amp57D_;
    NXGuitarAmpTwinReverb ampTwinReverb_;
    NXGuitarAmpJC120 ampJC120_;
    NXGuitarAmpJCM800 ampJCM800_;
    NXGuitarAmpTriple ampTriple_;
    NXGuitarAmpDouble ampDouble_;
};

class NXGuitarAmpModule : public NXGuitarAmpModels, public NXAmpModule
{
public:
    /** params must be the instrument's QOMParameterList; the module registers with it. The plug-in
        defers the Mesa Double's channels to its first preparation (prepareTables) and the
        convolutions to setMaximumBlockSize. */
    NXGuitarAmpModule(NXInstrument* instrument, NXParameterList* params, Build build = Build::now);

    virtual void updateDB() {}
    /** The owner prepares to play: a deferred head is built now, and the heads may read their
        large tables. */
    void prepareTables() { ampDouble_.prepareTables(); }
};
