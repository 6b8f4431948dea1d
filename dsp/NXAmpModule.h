#pragma once
#include "dsp/SwitchableAmpProcessor.h"

/** An amp chain that runs at a sample rate of its own choosing. */
class NXAmpModule : public SwitchableAmpProcessor
{
};
