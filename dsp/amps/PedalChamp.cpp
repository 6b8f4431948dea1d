/*
 * Builds a pedal whose single drive knob moves two shelves, a gain and a clipper's distortion,
 * followed by a level stage.
 */
#include "dsp/amps/PedalChamp.h"

PedalChampDriveControl::PedalChampDriveControl() : SingleValueControl(0.0f)
{
    bassCut.createLSF(44100.0f, 180.0f, 0.5f, -18.0f);
    bassCut.addGainControl(this, { 0, 5, 10, 0, -18, -36 });
    trebleCut.createHSF(44100.0f, 4000.0f, 0.5f, -15.0f);
    trebleCut.addGainControl(this, { 0, 5, 10, 0, -15, -30 });
    clipper.setDist(0.0f);
    addSubProcessor(&bassCut);
    addSubProcessor(&trebleCut);
    addSubProcessor(&gain);
    addSubProcessor(&clipperOversampling);
}

void PedalChampDriveControl::setValue(float v) noexcept
{
    // Stored first, because the gain updates below work from the knob's value.
    value = v;
    bassCut.updateGainFromControls();
    trebleCut.updateGainFromControls();
    gain.updateGainFromControls();
    // Knob 5 gives 0.15 and knob 10 gives 0.3.
    clipper.setDist(distortionCurve.linearReading(v));
}

PedalChamp::PedalChamp()
{
    addSubProcessor(&drive);
    addSubProcessor(&level);
}
