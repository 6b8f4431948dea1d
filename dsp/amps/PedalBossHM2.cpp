/*
 * Chains a fixed EQ, an oversampled three-band clipper with a gain in front, and a level stage.
 */
#include "dsp/amps/PedalBossHM2.h"

GPedalBossHM2::PreEQ::PreEQ()
{
    filters[0].createHPF(44100.0f, 60.0f, 0.0f, 4);
    filters[1].createPeakFilter(44100.0f, 120.0f, 2.0f, 5.0f);
    // Together with the high shelf below, this cuts both sides and leaves the range between 500
    // and 2000 Hz standing out.
    filters[2].createLSF(44100.0f, 500.0f, 0.6f, -20.0f);
    filters[3].createHSF(44100.0f, 2000.0f, 2.0f, -22.0f);
    filters[4].createLPF(44100.0f, 4000.0f, 0.0f, 3);
}

GPedalBossHM2::DistControl::DistControl() : VolumeControl(5.0f)
{
    distortion.addBandCompressor(&lowBand.getModel(), 20.0f, 500.0f);
    distortion.addBandCompressor(&middleBand.getModel(), 500.0f, 2000.0f);
    distortion.addBandCompressor(&highBand.getModel(), 2000.0f, 20000.0f);
    wireStages(&gain, nullptr);
}

PedalBossHM2::PedalBossHM2()
{
    addSubProcessor(&preEQ);
    addSubProcessor(&distortionOversampling);
    addSubProcessor(&level);
}
