#pragma once
// Amp model 2, "Jazz 120": a clean solid-state head with an optional distortion and an optional
// stereo chorus in front of its voicing, a three-band soft power section, treble and master.
// Bass and Mid own no filter: they move the voicing's filters. Knobs run 0..10.
//
//   [distortion] -> [chorus] -> voicing (LS, 3 peaks, LP, -3 dB) -> [pre, 3 bands, post] at 4x -> treble -> master
//    switchable     switchable
//
// Threads: as every model (see NXGuitarAmpJCM800.h).

#include "dsp/amps/ModelStages.h"
#include "dsp/amps/NXChorus.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"
#include "dsp/framework/SwitchableAmpProcessor.h"

namespace GAMP_JC120
{
/** The distortion knob: a RovanModel at 4x whose amount follows the knob (0..10 -> 0..0.8), then a
    gain that falls to -9 dB and a high shelf that closes to 5 kHz as the knob rises. */
class DistortionControl : public SingleValueControl
{
public:
    DistortionControl();
    void setValue(float v) noexcept override;

    RovanModel clipper;
    NXAmpGainWrap level { this, { 0, 0, 10, 0, 0, -9 } };
    NXAmpFilter tone;
    NXOverSamplingProcessor oversampling { &clipper };

private:
    float x0 = 0.0f, x1 = 10.0f, y0 = 0.0f, y1 = 0.8f;
};

/** Low shelf, three peaks, low-pass, then a fixed -3 dB; the bright flag re-voices the filters. */
class FundamentalEQ : public FilterStage<5>
{
public:
    FundamentalEQ();
    /** The same state again does nothing; knob offsets stay on top of the new bases. */
    void setBright(bool b) noexcept;
    bool isBright() const noexcept { return bright; }

    NXAmpGain trim;

private:
    bool bright = false;
};

struct BassControl : SingleValueControl
{
    BassControl() : SingleValueControl(5.0f) {}
};

struct MiddleControl : SingleValueControl
{
    MiddleControl() : SingleValueControl(5.0f) {}
};

struct TrebleControl : FilterStage<1, SingleValueControl>
{
    TrebleControl();
};

/** The Volume knob: pre gain, bands 20-200 (hard) / 200-3000 / 3000-20000 Hz (soft), post gain. */
class VolumeControlJC120 : public VolumeControl
{
public:
    VolumeControlJC120();

    NXAmpGainWrap preGainStage { this, { 0, 5, 10, -12, 0, 12 } };
    NXAmpGainWrap postGainStage { this, { 0, 5, 10, -6, 0, -9 } };
    NXAmpCompressorWrap lowBand = makeBand<CMHKModel>(0.0f, 0.0f, 0.7079458f);
    NXAmpCompressorWrap middleBand = makeBand<CMModel>(0.0f, 0.0f, -3.0f);
    NXAmpCompressorWrap highBand = makeBand<CMModel>(0.0f, 0.0f, -3.0f);
};
} // namespace GAMP_JC120

class NXGuitarAmpJC120 : public AmpProcessor
{
public:
    /** Below this knob value the distortion stage is bypassed. */
    static constexpr float distortionOnFrom = 0.1f;

    NXGuitarAmpJC120();

    /** The "AMP-JC120-Distortion" knob: the control, then the stage switched in at 0.1 and above. */
    void setDistortion(float v) noexcept;

    GAMP_JC120::DistortionControl distortion;
    SwitchableAmpProcessor distortionSwitch { false };
    GAMP_JC120::FundamentalEQ fundamentalEQ;
    GAMP_JC120::BassControl bass;
    GAMP_JC120::MiddleControl middle;
    GAMP_JC120::TrebleControl treble;
    GAMP_JC120::VolumeControlJC120 volume;
    MasterControl master { { 0, 5, 10, -18, 0, 9 }, 5.0f };
    NXOverSamplingProcessor volumeOversampling { &volume };
    NXChorus chorus;
    SwitchableAmpProcessor chorusSwitch { false };
};
