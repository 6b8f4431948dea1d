/*
 * Ties a knob to the gain it owns: a new value or extra gain makes the wrap read its curve again
 * and retarget the gain.
 */
#include "dsp/framework/MasterControl.h"

MasterControl::MasterControl(const GainHelperV2& given, float v)
    : SingleValueControl(v), wrap(this, given), curve(given.centred())
{
    addSubProcessor(&wrap.getGain());
}

void MasterControl::setValue(float v) noexcept
{
    value = v;
    wrap.updateGainFromControls();
}

void MasterControl::setExtraGain(float x) noexcept
{
    // Shifts the stored curve, not the linked one, so repeated calls replace the extra gain
    // instead of adding up.
    wrap.setFirstCurve(x == 0.0f ? curve : curve.shifted(x));
    wrap.updateGainFromControls();
}
