#pragma once
// Amp model 3, "Lead 800": a valve-lead head. The preamp knob moves a fixed voicing, drives a
// four-band clipper at four times the rate, and pushes a saturated bass side path that is taken
// from the dry input and added back after the main path.
//
//   in ─┬─ fixed EQ ─ middle ─ [pre gain, 4 bands, post gain] at 4x ─ post EQ (switchable) ─(+)─ level ─ out
//       └─ bass buffer ─ BassBoostCore (delay, RovanModel at 4x) ─ HP 60 ─ LP 270 ──────────┘
//
// Threads: as every model: built on the message thread with the amp module; process, setSampleRate,
// reset and the knobs' setValue run on the audio thread (the parameter list posts knob changes).
// Blocks longer than 512 samples are taken in frames of 512 (the size of the bass buffers).

#include "dsp/amps/BassBoostCore.h"
#include "dsp/amps/ModelStages.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"
#include "dsp/framework/SwitchableAmpProcessor.h"

namespace GAMP_JCM800
{
/** Low shelf, 300 Hz peak, high shelf, first-order low-pass. */
struct FundalmentalEQ : FilterStage<4>
{
    FundalmentalEQ();
};

struct BassControl : SingleValueControl
{
    BassControl() : SingleValueControl(5.0f) {}
};

/** The middle knob and the 1 kHz peak it moves. */
struct MiddleControl : FilterStage<1, SingleValueControl>
{
    MiddleControl();
};

struct TrebleControl : SingleValueControl
{
    TrebleControl() : SingleValueControl(5.0f) {}
};

struct PresenceControl : SingleValueControl
{
    PresenceControl() : SingleValueControl(5.0f) {}
};

/** The preamp knob: pre gain, bands 20-125 / 125-500 / 500-2000 / 2000-20000 Hz, post gain. */
class VolumeControlJCM800 : public VolumeControl
{
public:
    VolumeControlJCM800(TrebleControl& treble, PresenceControl& presence);

    NXAmpCompressorWrap band1 = makeBand<CMHKModel>(0.0f, 0.0f, 0.354813367f);
    NXAmpCompressorWrap band2 = makeBand<CMModelARSmooth>(0.0f, 0.0f, -9.0f, 0.01f, 0.1f, 3000.0f);
    NXAmpCompressorWrap band3 = makeBand<CMModelARSmooth>(0.0f, 0.0f, -9.0f, 0.015f, 0.15f, 9000.0f);
    NXAmpCompressorWrap band4 = makeBand<CMHKModelARSmooth>(0.0f, 0.0f, -9.0f, 0.02f, 0.2f, true, 9000.0f);
    NXAmpGainWrap preGainStage { this, { 0, 2.5f, 10, -3, 0, 39 } };
    NXAmpGainWrap postGainStage { this, { 0, 2.5f, 10, -12, -6, -10 } };
};

/** The +3 dB presence peak at 1500 Hz that comes in with the model's overdrive switch. */
struct PostEQ : FilterStage<1>
{
    PostEQ();
};

/** The side path's saturating core, then its band limits. */
class BassBoost : public AmpProcessor
{
public:
    BassBoost();

    BassBoostCore core { -31.0f };
    NXAmpFilter highPass;
    NXAmpFilter lowPass;
};
} // namespace GAMP_JCM800

class NXGuitarAmpJCM800 : public AmpProcessor
{
public:
    static constexpr int frameSize = 512;

    NXGuitarAmpJCM800();

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

    /** What the bass side path made of the last frame, per channel (for tests and meters). */
    const float* getBassBuffer(int channel) const noexcept { return bassBuffers[channel & 1].data(); }

    GAMP_JCM800::FundalmentalEQ fundamentalEQ;
    GAMP_JCM800::BassControl bass;
    GAMP_JCM800::MiddleControl middle;
    GAMP_JCM800::TrebleControl treble;
    GAMP_JCM800::PresenceControl presence;
    GAMP_JCM800::VolumeControlJCM800 volume { treble, presence };
    GAMP_JCM800::PostEQ postEQ;
    GAMP_JCM800::BassBoost bassBoost;
    SwitchableAmpProcessor postEQSwitch { false };
    MasterControl master { { 0, 5, 10, -18, 0, 9 }, 5.0f };
    NXOverSamplingProcessor volumeOversampling { &volume };

private:
    void processFrame(int numSamples, float* const* channels, int numChannels) noexcept;
    void linkVoicing();
    void linkBassBoost();

    std::array<std::vector<float>, 2> bassBuffers;
};
