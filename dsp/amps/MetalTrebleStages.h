#pragma once
// The building blocks of the Metal Treble's voicings. Every voicing of its three channels has the
// same shape and differs only in its constants, so the constants live in tables (spec structs)
// and one set of classes builds any voicing from them:
//
//   x ─┬─ pre-EQ ─ [pre gain ─ 4 bands clipped and summed ─ post gain] at 4x ─ post-EQ ─(+)─ y
//      └─ bass path (only voicings that have one): delay, saturation, 100 Hz HP, 270 Hz LP ─┘
//
// The knobs (gain, bass, middle, treble, presence) are not in the signal path: each is linked by
// knob curves to filter gains, frequencies and Q factors and to the band clippers' gains and
// low-passes, as a voicing's link table says. Each voicing keeps its own copy of the knobs.
//
// Threads: built once on the constructing thread; processing, setSampleRate, reset and every knob
// change run on the audio thread (the owner posts knob changes through its AmpChain). Nothing
// here allocates after construction.

#include "dsp/amps/BassBoostCore.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/filters/NXAmpFilter.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"
#include "dsp/framework/SwitchableNodes.h"
#include <array>
#include <memory>
#include <vector>

namespace GAMP_MESATRIPLE
{
/** One filter of an EQ table: a shelf or peak (frequency, Q, gain) or a Butterworth (frequency, order). */
struct FilterSpec
{
    NXAmpFilter::Type type;
    float frequency;
    float q;
    float gainDb;
    int order;
};

FilterSpec lowShelf(float frequency, float q, float gainDb);
FilterSpec peak(float frequency, float q, float gainDb);
FilterSpec highShelf(float frequency, float q, float gainDb);
FilterSpec lowPass(float frequency, int order);
FilterSpec highPass(float frequency, int order);

/** One band of a gain stage's four-band distortion. */
struct BandSpec
{
    enum Clipper
    {
        hardClip,       // CMHKModel: threshold only
        hardClipSmooth, // CMHKModelARSmooth: low-pass on when lowPassHz > 0
        softClipSmooth  // CMModelARSmooth: low-pass always on
    };
    Clipper clipper;
    float lowHz, highHz;
    float attack, release;
    float lowPassHz;
    float inputGainDb, outputGainDb;
};

/** A gain stage: pre gain curve, constant post gain, four bands; every clipper at -18 dB unless given. */
struct GainStageSpec
{
    GainHelperV2 preGain;
    GainHelperV2 postGain;
    std::array<BandSpec, 4> bands;
    float thresholdDb = -18.0f;
};

enum class Knob
{
    gain,
    bass,
    middle,
    treble,
    presence
};

/** What a link moves. Filter and band numbers are 1-based, as the voicing tables count them. */
enum class Target
{
    filterGain,
    filterFrequency,
    filterQ,
    bandInputGain,
    bandOutputGain,
    bandLowPass,
    bassPathOutputGain
};

struct LinkSpec
{
    Knob knob;
    Target target;
    int number;
    GainHelperV2 curve;
};

struct VoicingSpec
{
    std::vector<FilterSpec> preEQ;
    GainStageSpec gain;
    std::vector<FilterSpec> postEQ;
    bool hasBassPath;
    std::vector<LinkSpec> links;
    float initialGain;
};

/** Filters in series, in table order. */
class FilterChain : public AmpProcessor
{
public:
    explicit FilterChain(const std::vector<FilterSpec>& specs);

    /** 1-based, as the tables number them. */
    NXAmpFilter& filter(int number) noexcept { return *filters[static_cast<size_t>(number - 1)]; }
    int size() const noexcept { return static_cast<int>(filters.size()); }

private:
    std::vector<std::unique_ptr<NXAmpFilter>> filters;
};

/** The gain knob of a voicing with the stage it drives: pre gain, four clipped bands, post gain.
    The four compressor wraps own the band clippers and carry their knob links; the distortion
    only runs them. */
class TrebleGainStage : public VolumeControl
{
public:
    TrebleGainStage(const GainStageSpec& spec, float initialValue);

    /** 1-based band number. */
    NXAmpCompressorWrap& band(int number) noexcept { return *bands[static_cast<size_t>(number - 1)]; }
    /** The band clipper's low-pass, or null for a clipper without one. */
    NXAmpFilter* bandLowPass(int number) noexcept;
    NXAmpGainWrap& preGainWrap() noexcept { return preGainStage; }

private:
    std::array<std::unique_ptr<NXAmpCompressorWrap>, 4> bands;
    std::array<BandSpec::Clipper, 4> clippers;
    NXAmpGainWrap preGainStage;
    NXAmpGainWrap postGainStage;
};

/** The Metal Treble's bass path: the saturated core, then a third-order high-pass at 100 Hz and
    a fourth-order low-pass at 270 Hz. */
class BassBoost : public AmpProcessor
{
public:
    BassBoost();
    BassBoostCore core { -18.0f };
    NXAmpFilter highPass;
    NXAmpFilter lowPass;
};

/** The four tone knobs of one voicing, each at 5 as built. */
struct ToneControls
{
    SingleValueControl bass { 5.0f };
    SingleValueControl middle { 5.0f };
    SingleValueControl treble { 5.0f };
    SingleValueControl presence { 5.0f };
};

/** One complete voicing: tone knobs, pre-EQ, oversampled gain stage, post-EQ and, where the
    voicing has one, the bass path that runs on the dry input and is added to the output. */
class TrebleVoicing : public AmpProcessor
{
public:
    static constexpr int frameSize = 512;

    explicit TrebleVoicing(const VoicingSpec& spec);

    /** The amp chain passes frames of at most 512 samples; a longer block is taken in frames. */
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

    /** gain: VolumeControl::setValue on the gain stage; tone knobs: their control. */
    void setKnob(Knob knob, float value) noexcept;
    SingleValueControl& control(Knob knob) noexcept;

    ToneControls tone;
    FilterChain preEQ;
    TrebleGainStage gainStage;
    FilterChain postEQ;
    NXOverSamplingProcessor driveOversampling { &gainStage, NXOverSamplingProcessor::factor * 44100.0f };
    /** Null for the voicings without a bass path. */
    std::unique_ptr<BassBoost> bassBoost;

private:
    void link(const LinkSpec& spec);
    void processMainPath(int numSamples, float* channel) noexcept;
    void processMainPath(int numSamples, float* const* channels) noexcept;

    std::vector<float> bassBufferLeft, bassBufferRight;
};

/** One channel: its voicings behind a crossfading mode selector, then the channel's master. */
class TrebleChannel : public AmpProcessor
{
public:
    /** Selects node m (crossfading) unless it is the current mode or no node of the selector. */
    void setMode(int m) noexcept;
    int getMode() const noexcept { return modeIndex; }
    /** Sets the knob in every voicing, so a hidden voicing is current when it is selected. */
    void setKnob(Knob knob, float value) noexcept;
    void setMaster(float value) noexcept { master.setValue(value); }

    int numModes() const noexcept { return static_cast<int>(voicings.size()); }
    TrebleVoicing& voicing(int mode) noexcept { return *voicings[static_cast<size_t>(mode)]; }
    SwitchableNodes& getSelector() noexcept { return *selector; }
    MasterControl master { GainHelperV2(0, 5, 10, -18, 0, 9), 5.0f };

protected:
    /** Called by the channel's constructor once its voicings exist: nodes in mode order; the
        initial mode is selected at once, without a crossfade. */
    void build(std::vector<TrebleVoicing*> nodes, int initialMode);

private:
    int modeIndex = -1;
    std::vector<TrebleVoicing*> voicings;
    std::unique_ptr<SwitchableNodes> selector;
};
} // namespace GAMP_MESATRIPLE
