/*
 * Sets up a clean amp as a fixed EQ, an oversampled two-band distortion, three tone filters and a
 * master level, in that order. The constructor links the knobs crosswise: bass and middle also
 * move the fixed EQ, and treble also moves filters inside the distortion bands. setBright changes
 * the base values of that same EQ.
 */
#include "dsp/amps/NXGuitarAmpTwinReverb.h"

using namespace GAMP_TWIN;

FundamentalEQ::FundamentalEQ()
{
    // setBright repeats these numbers for its off state, so change both together.
    filters[0].createLSF(44100.0f, 50.0f, 0.75f, -18.0f);
    filters[1].createPeakFilter(44100.0f, 450.0f, 0.6f, -13.0f);
    filters[2].createHSF(44100.0f, 1800.0f, 0.5f, 9.0f);
    filters[3].createLPF(44100.0f, 13000.0f, 0.0f, 4);
}

VolumeControlTwin::VolumeControlTwin() : VolumeControl(3.5f)
{
    distortion.addBandCompressor(&lowBand.getModel(), 20.0f, 750.0f);
    distortion.addBandCompressor(&highBand.getModel(), 750.0f, 20000.0f);
    lowBand.addInputGainControl(this, { 1, 3.5f, 10, -3, 0, 24 });
    highBand.addInputGainControl(this, { 1, 3.5f, 10, -3, 0, 24 });
    // No pre gain here: each band has its own input gain, up 24 dB at knob 10.
    wireStages(nullptr, &postGainStage);
}

ToneKnob::ToneKnob(bool shelf, float hz) : FilterStage(5.5f)
{
    if (shelf)
        filters[0].createHSF(44100.0f, hz, 0.5f, 0.0f);
    else
        filters[0].createPeakFilter(44100.0f, hz, 0.5f, 0.0f);
}

NXGuitarAmpTwinReverb::NXGuitarAmpTwinReverb()
{
    bass[0].addGainControl(&bass, { 1, 5.5f, 10, -3, 0, 9 });
    // Bass at 1 lifts the shelf's corner to 300 Hz, so the cut reaches higher; from 5.5 up it
    // stays at 50.
    fundamentalEQ[0].addFreqControl(&bass, { 1, 5.5f, 10, 300, 50, 50 });
    middle[0].addGainControl(&middle, { 1, 5.5f, 10, -6, 0, 6 });
    fundamentalEQ[1].addGainControl(&middle, { 1, 5.5f, 10, -21, -13, -5 });
    treble[0].addGainControl(&treble, { 1, 5.5f, 10, -6, 0, 6 });
    // The unchecked cast holds only while makeBand builds this band as a CMModelARSmooth.
    static_cast<CMModelARSmooth&>(volume.lowBand.getModel())
        .getPostFilter()
        ->addFreqControl(&treble, { 1, 5.5f, 10, 1000, 3000, 20000 });
    static_cast<CMModelARSmooth&>(volume.highBand.getModel())
        .getPostFilter()
        ->addFreqControl(&treble, { 1, 5.5f, 10, 2500, 9000, 20000 });
    addSubProcessor(&fundamentalEQ);
    setBright(false);
    addSubProcessor(&volumeOversampling);
    addSubProcessor(&bass);
    addSubProcessor(&middle);
    addSubProcessor(&treble);
    addSubProcessor(&master);
}

void NXGuitarAmpTwinReverb::setBright(bool b) noexcept
{
    if (b == bright)
        return;
    bright = b;
    auto& eq = fundamentalEQ;
    eq[0].setInitFreq(b ? 20.0f : 50.0f);
    eq[0].setInitGain(b ? -21.0f : -18.0f);
    eq[1].setInitFreq(b ? 600.0f : 450.0f);
    eq[1].setInitGain(b ? -10.0f : -13.0f);
    eq[1].setInitQ(b ? 0.5f : 0.6f);
    eq[2].setInitFreq(b ? 4600.0f : 1800.0f);
    eq[2].setInitGain(b ? 18.0f : 9.0f);
    eq[3].setInitFreq(b ? 15000.0f : 13000.0f);
}
