/*
 * Chains a fixed EQ, an oversampled drive stage and a level stage.
 */
#include "dsp/amps/PedalDeluxe5E3.h"

GPedalDeluxe::PreEQ::PreEQ()
{
    filters[0].createLSF(44100.0f, 50.0f, 0.75f, -36.0f);
    filters[1].createPeakFilter(44100.0f, 300.0f, 0.2f, 15.0f);
    filters[2].createHSF(44100.0f, 12000.0f, 0.6f, -9.0f);
}

GPedalDeluxe::DriveControl::DriveControl() : SingleValueControl(5.0f)
{
    addSubProcessor(&gain);
    addSubProcessor(&clipper);
}

void GPedalDeluxe::DriveControl::setValue(float v) noexcept
{
    value = v;
    gain.updateGainFromControls();
}

PedalDeluxe5E3::PedalDeluxe5E3()
{
    addSubProcessor(&preEQ);
    // The wrapper runs drive's gain and clipper at the raised rate, so drive itself is not added
    // to the list.
    addSubProcessor(&driveOversampling);
    addSubProcessor(&level);
}
