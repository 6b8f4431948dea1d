/*
 * Keeps both of a clipper's gains in two forms, the base in decibels and the running value as a
 * linear factor, so 0 dB is stored as 0 and as 1.
 */
#include "dsp/amps/ModelStages.h"
#include "dsp/framework/GainHelperV2.h"

void setFixedGains(NXAmpCompressorBasic& model, float inputDb, float outputDb) noexcept
{
    model.inputGain.baseGain = inputDb;
    model.inputGain.setCurrentAndTargetValue(decibelsToGain(inputDb));
    model.outputGain.baseGain = outputDb;
    model.outputGain.setCurrentAndTargetValue(decibelsToGain(outputDb));
}
