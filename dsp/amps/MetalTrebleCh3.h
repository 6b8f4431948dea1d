#pragma once
// Channel 3 of the Metal Treble: Modern (node 0), Vintage (node 1) and Raw (node 2), each with
// its own pre-EQ, then the master. Modern and Vintage add the bass path. Built with Raw selected,
// every tone knob at 5, gain at 10.

#include "dsp/amps/MetalTrebleStages.h"

namespace GAMP_MESATRIPLE
{
struct Ch3ModuleRaw : TrebleVoicing
{
    Ch3ModuleRaw();
};

struct Ch3ModuleVin : TrebleVoicing
{
    Ch3ModuleVin();
};

struct Ch3ModuleMod : TrebleVoicing
{
    Ch3ModuleMod();
};

class Ch3Module : public TrebleChannel
{
public:
    enum Mode
    {
        modern = 0,
        vintage = 1,
        raw = 2
    };
    Ch3Module();

    Ch3ModuleRaw rawMode;
    Ch3ModuleVin vintageMode;
    Ch3ModuleMod modernMode;
};
} // namespace GAMP_MESATRIPLE
