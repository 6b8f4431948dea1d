#pragma once
// Channel 1 of the Metal Treble: Pushed (node 0) and Clean (node 1), then the master. Clean has no
// post-EQ; neither has a bass path. Built with Clean selected, every tone knob at 5, gain at 3.

#include "dsp/amps/MetalTrebleStages.h"

namespace GAMP_MESATRIPLE
{
struct Ch1ModuleClean : TrebleVoicing
{
    Ch1ModuleClean();
};

struct Ch1ModulePushed : TrebleVoicing
{
    Ch1ModulePushed();
};

class Ch1Module : public TrebleChannel
{
public:
    enum Mode
    {
        pushed = 0,
        clean = 1
    };
    Ch1Module();

    Ch1ModuleClean cleanMode;
    Ch1ModulePushed pushedMode;
};
} // namespace GAMP_MESATRIPLE
