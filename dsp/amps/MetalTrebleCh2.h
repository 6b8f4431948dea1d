#pragma once
// Channel 2 of the Metal Treble: Modern (node 0), Vintage (node 1) and Raw (node 2), then the
// master. All three share the channel-2 pre-EQ; Modern and Vintage add the bass path. Built with
// Raw selected, every tone knob at 5, gain at 0.

#include "dsp/amps/MetalTrebleStages.h"

namespace GAMP_MESATRIPLE
{
struct Ch2ModuleMod : TrebleVoicing
{
    Ch2ModuleMod();
};

struct Ch2ModuleVin : TrebleVoicing
{
    Ch2ModuleVin();
};

struct Ch2ModuleRaw : TrebleVoicing
{
    Ch2ModuleRaw();
};

class Ch2Module : public TrebleChannel
{
public:
    enum Mode
    {
        modern = 0,
        vintage = 1,
        raw = 2
    };
    Ch2Module();

    Ch2ModuleMod modernMode;
    Ch2ModuleVin vintageMode;
    Ch2ModuleRaw rawMode;
};
} // namespace GAMP_MESATRIPLE
