/*
 * Chains a knob-driven pair of tone filters, an oversampled two-band clipper with a gain in front,
 * and a level stage.
 */
#include "dsp/amps/PedalTS808.h"

GPedalTS808::PreEQ::PreEQ() : FilterStage(5.0f)
{
    filters[0].createLSF(44100.0f, 50.0f, 0.4f, -33.0f);
    // The corner stays at 50 Hz up to knob 5, then rises to 100 at 10.
    filters[0].addFreqControl(this, { 0, 5, 10, 50, 50, 100 });
    filters[1].createLPF(44100.0f, 750.0f, 0.0f, 1);
    filters[1].addFreqControl(this, { 0, 5, 10, 300, 750, 3000 });
}

GPedalTS808::PedalGain::PedalGain() : VolumeControl(5.0f)
{
    distortion.addBandCompressor(&lowBand.getModel(), 20.0f, 700.0f);
    distortion.addBandCompressor(&highBand.getModel(), 700.0f, 20000.0f);
    wireStages(&gain, nullptr);
}

PedalTS808::PedalTS808()
{
    addSubProcessor(&tone);
    addSubProcessor(&driveOversampling);
    addSubProcessor(&level);
}
