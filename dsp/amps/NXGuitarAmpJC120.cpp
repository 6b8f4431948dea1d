/*
 * Assembles a clean amp in which one knob may drive several stages through curves linked in the
 * constructors. Distortion and chorus sit inside switches, and the switches are what joins the
 * chain. The distortion knob differs from the others here: its control overrides setValue to
 * compute the clipper's amount itself, and setDistortion then decides whether the stage is heard.
 */
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/framework/GainHelperV2.h"

using namespace GAMP_JC120;

DistortionControl::DistortionControl() : SingleValueControl(0.0f)
{
    clipper.setDist(0.0f);
    tone.createHSF(44100.0f, 20000.0f, 1.0f, -9.0f);
    // The first two knob positions coincide at 0, which leaves a single slope from 20000 Hz down
    // to 5000 Hz at 10.
    tone.addFreqControl(this, { 0, 0, 10, 20000, 20000, 5000 });
    addSubProcessor(&oversampling);
    addSubProcessor(&level);
    addSubProcessor(&tone);
}

void DistortionControl::setValue(float v) noexcept
{
    // Stored before the two update calls below, which recompute level and tone from the controls
    // linked to them.
    value = v;
    // Linear between the end points and held flat outside them: 5 gives 0.4, 12 still gives 0.8.
    const float d = v < x0 ? y0 : v > x1 ? y1 : y0 + (v - x0) / (x1 - x0) * (y1 - y0);
    clipper.setDist(d);
    level.updateGainFromControls();
    tone.updateFreqFromControls();
}

FundamentalEQ::FundamentalEQ()
{
    filters[0].createLSF(44100.0f, 125.0f, 0.5f, -12.0f);
    filters[1].createPeakFilter(44100.0f, 200.0f, 0.5f, 5.0f);
    filters[2].createPeakFilter(44100.0f, 600.0f, 0.5f, -6.0f);
    filters[3].createPeakFilter(44100.0f, 4400.0f, 0.4f, 5.0f);
    filters[4].createLPF(44100.0f, 20000.0f, 0.0f, 2);
    trim.setCurrentAndTargetValue(0.7079458f);
    // The base constructor has already added the five filters, so the trim runs after them.
    addSubProcessor(&trim);
}

void FundamentalEQ::setBright(bool b) noexcept
{
    if (b == bright)
        return;
    bright = b;
    struct Voice
    {
        float hz, dB;
    };
    // Has to match the constructor's values: bright starts false, so this row is first applied on
    // the way back from the bright voice.
    static constexpr Voice normal[] = { { 125, -12 }, { 200, 5 }, { 600, -6 }, { 4400, 5 } };
    static constexpr Voice brightVoice[] = { { 50, -1 }, { 80, 1 }, { 550, -7 }, { 6500, 10 } };
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& v = b ? brightVoice[i] : normal[i];
        filters[i].setInitFreq(v.hz);
        filters[i].setInitGain(v.dB);
    }
    filters[4].setInitFreq(b ? 14000.0f : 20000.0f);
}

TrebleControl::TrebleControl() : FilterStage(5.0f)
{
    filters[0].createHSF(44100.0f, 3000.0f, 0.5f, 0.0f);
    filters[0].addGainControl(this, { 0, 5, 10, -15, 0, 0 });
}

VolumeControlJC120::VolumeControlJC120() : VolumeControl(5.0f)
{
    distortion.addBandCompressor(&lowBand.getModel(), 20.0f, 200.0f);
    distortion.addBandCompressor(&middleBand.getModel(), 200.0f, 3000.0f);
    distortion.addBandCompressor(&highBand.getModel(), 3000.0f, 20000.0f);
    lowBand.addOutputGainControl(this, { 0, 5, 10, 0, 0, -3 });
    middleBand.addInputGainControl(this, { 0, 5, 10, 0, 0, 3 });
    wireStages(&preGainStage, &postGainStage);
}

NXGuitarAmpJC120::NXGuitarAmpJC120()
{
    auto& eq = fundamentalEQ;
    // At knob 5 these curves give the filters' normal bases: -12, 5, -6 and 5 dB.
    eq[0].addGainControl(&bass, { 0, 5, 10, -18, -12, -6 });
    eq[1].addGainControl(&bass, { 0, 5, 10, 0, 5, 11 });
    eq[2].addGainControl(&middle, { 0, 5, 10, -15, -6, 0 });
    eq[3].addGainControl(&treble, { 0, 5, 10, 0, 5, 14 });
    distortionSwitch.addSubProcessor(&distortion);
    chorusSwitch.addSubProcessor(&chorus);
    addSubProcessor(&distortionSwitch);
    addSubProcessor(&chorusSwitch);
    addSubProcessor(&fundamentalEQ);
    addSubProcessor(&volumeOversampling);
    addSubProcessor(&treble);
    addSubProcessor(&master);
}

void NXGuitarAmpJC120::setDistortion(float v) noexcept
{
    // The control is set even when the stage stays off, so the stage already has the current
    // amount when it is switched in.
    distortion.setValue(v);
    distortionSwitch.setEnabled(v >= distortionOnFrom);
}
