#pragma once
// The knobs of the Mesa Double's channels and the soft-saturation lookup its stages share.

#include "dsp/framework/MasterControl.h"
#include "dsp/framework/SingleValueControl.h"
#include "dsp/shapers/PivotPointCurves.h"
#include <cmath>

namespace MesaDouble3CH
{
struct GainControl : SingleValueControl
{
    using SingleValueControl::SingleValueControl;
};
struct BassControl : SingleValueControl
{
    using SingleValueControl::SingleValueControl;
};
struct MidControl : SingleValueControl
{
    using SingleValueControl::SingleValueControl;
};
struct TrebleControl : SingleValueControl
{
    using SingleValueControl::SingleValueControl;
};
struct PrsncControl : SingleValueControl
{
    using SingleValueControl::SingleValueControl;
};

/** Linear interpolation in a table; beyond its ends the first or last segment goes on straight. */
inline double shapingLookup(const LKTable& t, double u) noexcept
{
    const int last = static_cast<int>(t.values.size()) - 2;
    // The floor of the position, clamped to the segments: compared before it is truncated, so a
    // NaN or a huge input lands on an end segment as it did with floor.
    const double position = (u - t.firstX) * t.invStep;
    const int i = position >= last ? last : (position >= 1.0 ? static_cast<int>(position) : 0);
    const double xi = t.firstX + i * t.step;
    return ((xi + t.step - u) * t.values[static_cast<size_t>(i)] + (u - xi) * t.values[static_cast<size_t>(i) + 1]) *
           t.invStep;
}

/** Gives a new master the rate and sets it at its knob's level at once (a new channel must not
    ramp in from unity gain). */
void snapMaster(MasterControl& master, float rate) noexcept;

/** An overdrive table: the identity up to a rounded knee at (mid, mid), then straight to
    (range, end); entries every 0.05. */
std::unique_ptr<LKTable> makeOverdriveTable(float range, float knee, float mid, float end);

/** The soft clips of the stages that have one, each as its positive and negative half. */
struct OverdriveTables
{
    std::unique_ptr<LKTable> ch1GainPos, ch1GainNeg, ch3V1aPos, ch3V1aNeg, ch3V2aPos, ch3V2aNeg, ch3V2bPos, ch3V2bNeg;
};

/** Built together the first time they are asked for, which the channels' constructors do (off the
    audio thread): loading the library, as a host's scan does, builds none. */
const OverdriveTables& overdriveTables();
} // namespace MesaDouble3CH
