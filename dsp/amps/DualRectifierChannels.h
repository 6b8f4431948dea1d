#pragma once
// Channels 2 and 3 of the Mesa Double: one preamp core shared by three voicings, "Modern",
// "Vintage" and "Raw", each an equaliser before and after it, then the master.
//
//   Modern:  pre-EQ ─┐               ┌─ post-EQ ─┐
//   Vintage: pre-EQ ─┼─ core (shared) ┼─ post-EQ ─┼─ master
//   Raw:            ─┘               └─ post-EQ ─┘
//
// The mode picks the node per block, without a crossfade; the core's circuit state carries on
// whichever node runs. Channel 3's core ends in the vintage-style tone stack, channel 2's in the
// modern one and a master network. Threads: built off the audio thread; processed on the audio
// thread; knobs and the mode are applied between blocks.

#include "dsp/amps/DualRectifierCh2Ch3.h"
#include "dsp/filters/NXAmpFilter.h"
#include "dsp/framework/MasterControl.h"
#include <algorithm>
#include <limits>

namespace MesaDouble3CH
{
/** One filter of an equaliser and what drives it. NaN = no gain-knob link of that kind. */
struct EQRow
{
    enum Tone
    {
        none,
        bass,
        mid,
        treble,
        presence
    };
    int type;
    float frequency, q, gain;
    float gainAtGain10 = std::numeric_limits<float>::quiet_NaN();
    float frequencyAtGain10 = std::numeric_limits<float>::quiet_NaN();
    Tone tone = none;
};

/** The knobs an equaliser's rows may link to. */
struct ChannelKnobs
{
    SingleValueControl *gain, *bass, *mid, *treble, *presence;
    float midMax; // the mid knob's value at 10, dB
};

/** A run of filters (and, for channel 2's Raw voicing, a fixed gain of +1 dB). */
class DualRectifierEQ : public AmpProcessor
{
public:
    DualRectifierEQ(float sampleRate, std::initializer_list<EQRow> rows, bool fixedGain = false);
    void linkGainKnob(SingleValueControl* gain);
    void linkToneKnobs(const ChannelKnobs& knobs);

    std::vector<std::unique_ptr<NXAmpFilter>> filters;
    std::vector<EQRow> rows;
    NXAmpGain fixed;
};

/** The plan of channels 2 and 3. */
struct ChannelDesign
{
    std::initializer_list<EQRow> preMod, postMod, preVin, postVin, postRaw;
    GainHelperV2 masterCurve;
    float rawMidMax;
    bool rawFixedGain;
};

template <class Core> class DualRectifierChannel : public AmpProcessor
{
public:
    DualRectifierChannel(float sampleRate, const ChannelDesign& design);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

    /** The mode as the parameter list writes it: clamped to 0..2. */
    void setMode(int m) noexcept { mode = static_cast<unsigned>(std::clamp(m, 0, 2)); }

    static const juce::StringArray modeNames_;

    GainControl gain { 5.0f };
    Core core;
    DualRectifierEQ preMod, postMod, preVin, postVin, postRaw;
    AmpProcessor modernNode, vintageNode, rawNode;
    BassControl bass { 5.0f };
    MidControl mid { 5.0f };
    TrebleControl treble { 5.0f };
    PrsncControl presence { 5.0f };
    MasterControl master;
    /** 0 Modern, 1 Vintage, 2 Raw; any other value leaves only the master. */
    unsigned mode = 0;

private:
    template <class Buffers> void run(int numSamples, Buffers buffers) noexcept;
};

class DualRectifierCh3 : public DualRectifierChannel<DualRectifierCh3Core>
{
public:
    explicit DualRectifierCh3(float sampleRate);
};

class DualRectifierCh2 : public DualRectifierChannel<DualRectifierCh2Core>
{
public:
    explicit DualRectifierCh2(float sampleRate);
};
} // namespace MesaDouble3CH
