/*
 * Builds the equalisers of three voicings from rows of numbers, ties them to the knobs and strings
 * them around one preamp core ahead of a common master. A design's rows become filters in the same
 * order, and that shared index is how the knob links find their filter later. Pre-EQs follow the
 * gain knob, post-EQs the tone knobs. For each block the mode picks one node to run, and the
 * master follows it. The two channels differ only in their core type and their design.
 */
#include "dsp/amps/DualRectifierChannels.h"

namespace MesaDouble3CH
{
namespace
{
constexpr int LS = NXAmpFilter::lowShelf, PK = NXAmpFilter::peak, HS = NXAmpFilter::highShelf,
              LP = NXAmpFilter::lowPass;
// Fills the gain place of a row that links only its frequency, as in { PK, 1500, 0.55f, 6.5f,
// none, 1100 }. NaN is unequal even to itself, so it must be tested with isnan(). This is not
// EQRow::none, which means no tone knob.
constexpr float none = std::numeric_limits<float>::quiet_NaN();
} // namespace

// The rows are copied because an initializer_list does not own its entries: a design's arrays are
// gone once the channel's base constructor has returned, while the link methods read rows after
// this constructor.
DualRectifierEQ::DualRectifierEQ(float rate, std::initializer_list<EQRow> given, bool fixedGain) : rows(given)
{
    for (const auto& row : rows)
    {
        auto filter = std::make_unique<NXAmpFilter>();
        // A low pass uses only the row's frequency, so the designs put 0 for its q and gain. A
        // type that is none of the three named here becomes a peak.
        if (row.type == LS)
            filter->createLSF(rate, row.frequency, row.q, row.gain);
        else if (row.type == HS)
            filter->createHSF(rate, row.frequency, row.q, row.gain);
        else if (row.type == LP)
            filter->createLPF(rate, row.frequency, 0.0f, 2);
        else
            filter->createPeakFilter(rate, row.frequency, row.q, row.gain);
        // The bare pointer stays good after the move below: the filter stays where it is on the
        // heap and only its owner changes.
        addSubProcessor(filter.get());
        filters.push_back(std::move(filter));
    }
    if (fixedGain)
    {
        fixed.setSampleRate(rate);
        // 10^(1/20), which is +1 dB. It is added after the filters, so it comes last in the run.
        fixed.setTargetValue(1.1220185f);
        addSubProcessor(&fixed);
    }
}

void DualRectifierEQ::linkGainKnob(SingleValueControl* gain)
{
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        // The knob changes nothing up to 1.5: channel 3's first Modern row holds -30 dB until
        // there and reaches -27 dB at 10. Gain and frequency are tested apart, so a row may have
        // either link, both or neither.
        if (!std::isnan(row.gainAtGain10))
            filters[k]->addGainControl(gain, GainHelperV2(0, 1.5f, 10, row.gain, row.gain, row.gainAtGain10));
        if (!std::isnan(row.frequencyAtGain10))
            filters[k]->addFreqControl(gain,
                                       GainHelperV2(0, 1.5f, 10, row.frequency, row.frequency, row.frequencyAtGain10));
    }
}

void DualRectifierEQ::linkToneKnobs(const ChannelKnobs& knobs)
{
    for (size_t k = 0; k < rows.size(); ++k)
    {
        // With its knob at 5 a tone row is flat, which agrees with the gain of 0 those rows have
        // in the designs. Mid is lopsided: it falls to -9 dB and rises to midMax. A tone named in
        // a pre-EQ row would have no effect, as the channel calls this for the post-EQs only.
        switch (rows[k].tone)
        {
        case EQRow::bass:
            filters[k]->addGainControl(knobs.bass, GainHelperV2(0, 5, 10, -6, 0, 6));
            break;
        case EQRow::mid:
            filters[k]->addGainControl(knobs.mid, GainHelperV2(0, 5, 10, -9, 0, knobs.midMax));
            break;
        case EQRow::treble:
            filters[k]->addGainControl(knobs.treble, GainHelperV2(0, 5, 10, -6, 0, 6));
            break;
        case EQRow::presence:
            filters[k]->addGainControl(knobs.presence, GainHelperV2(0, 5, 10, -6, 0, 6));
            break;
        case EQRow::none:
            break;
        }
    }
}

// The order must match the nodes array in run(), which the mode indexes.
template <class Core> const juce::StringArray DualRectifierChannel<Core>::modeNames_ { "Modern", "Vintage", "Raw" };

template <class Core>
DualRectifierChannel<Core>::DualRectifierChannel(float rate, const ChannelDesign& d)
    : core(rate, &gain), preMod(rate, d.preMod), postMod(rate, d.postMod), preVin(rate, d.preVin),
      postVin(rate, d.postVin), postRaw(rate, d.postRaw, d.rawFixedGain), master(d.masterCurve, 5.0f)
{
    using List = std::initializer_list<AmpProcessor*>;
    // The order in each list is the signal's order. All three nodes get the address of the same
    // core, so there is one preamp whose state they share.
    for (auto* p : List { &preMod, &core, &postMod })
        modernNode.addSubProcessor(p);
    for (auto* p : List { &preVin, &core, &postVin })
        vintageNode.addSubProcessor(p);
    for (auto* p : List { &core, &postRaw })
        rawNode.addSubProcessor(p);
    // Adding all three nodes does not make them all run: this class overrides process(), and run()
    // calls just the one picked.
    for (auto* p : List { &modernNode, &vintageNode, &rawNode, &master })
        addSubProcessor(p);
    snapMaster(master, rate);
    preMod.linkGainKnob(&gain);
    preVin.linkGainKnob(&gain);
    // The tone knobs are declared after the equalisers, so they are linked here in the body, when
    // every member has been constructed. Raw differs only in how far its mid knob goes up.
    const ChannelKnobs tone { &gain, &bass, &mid, &treble, &presence, 6.0f };
    postMod.linkToneKnobs(tone);
    postVin.linkToneKnobs(tone);
    postRaw.linkToneKnobs({ &gain, &bass, &mid, &treble, &presence, d.rawMidMax });
}

template <class Core> template <class Buffers> void DualRectifierChannel<Core>::run(int n, Buffers buffers) noexcept
{
    AmpProcessor* nodes[3] = { &modernNode, &vintageNode, &rawNode };
    // One node at most may run per block, since a second would step the shared core's circuits
    // twice. The filters of the nodes passed over are not stepped here. mode is unsigned, so this
    // single comparison guards the index.
    if (mode < 3)
        nodes[mode]->process(n, buffers);
    master.process(n, buffers);
}

template <class Core> void DualRectifierChannel<Core>::process(int n, float* channel) noexcept
{
    // A virtual method cannot be a template, so both overloads forward to run(), where the
    // buffer's type picks the mono or stereo process() of the node and the master.
    run(n, channel);
}

template <class Core> void DualRectifierChannel<Core>::process(int n, float* const* channels) noexcept
{
    run(n, channels);
}

// The methods are defined here and not in the header, so a channel with another core would need
// its own line.
template class DualRectifierChannel<DualRectifierCh3Core>;
template class DualRectifierChannel<DualRectifierCh2Core>;

// A row reads type, frequency, q, gain, then gain and frequency with the gain knob at 10, then the
// tone knob. As gain goes up, the Modern pre-EQ cuts fewer lows (-30 to -27 dB) while its low pass
// comes down from 1900 to 1300 Hz. The master curve is steeper below the middle: 18 from 0 to 5,
// but 9 from 5 to 10.
DualRectifierCh3::DualRectifierCh3(float rate)
    : DualRectifierChannel(rate, ChannelDesign { // Modern pre-EQ
                                                 { { LS, 60, 1.1f, -30, -27 },
                                                   { PK, 150, 0.5f, 0, 4 },
                                                   { PK, 500, 0.75f, -3, -2.5f, 600 },
                                                   { PK, 1500, 0.55f, 6.5f, none, 1100 },
                                                   { LP, 1900, 0, 0, none, 1300 } },
                                                 // Modern post-EQ
                                                 { { PK, 75, 1, 3 },
                                                   { PK, 150, 0.5f, 0, none, none, EQRow::bass },
                                                   { PK, 1100, 0.75f, 0, none, none, EQRow::mid },
                                                   { PK, 3300, 0.55f, 0, none, none, EQRow::treble },
                                                   { HS, 1300, 1, 0, none, none, EQRow::presence } },
                                                 // Vintage pre-EQ
                                                 { { LS, 90, 1.1f, -23, -18 },
                                                   { PK, 150, 0.5f, 0, 4 },
                                                   { PK, 500, 0.75f, -4.5f, -4, 600 },
                                                   { PK, 1400, 0.55f, 4, 5, 1000 },
                                                   { LP, 1700, 0, 0, none, 1250 } },
                                                 // Vintage post-EQ
                                                 { { PK, 150, 0.5f, 0, none, none, EQRow::bass },
                                                   { PK, 1000, 0.75f, 0, none, none, EQRow::mid },
                                                   { PK, 3000, 0.55f, 0, none, none, EQRow::treble },
                                                   { HS, 1250, 1, 0, none, none, EQRow::presence } },
                                                 // Raw post-EQ
                                                 { { PK, 150, 1, 0, none, none, EQRow::bass },
                                                   { PK, 850, 0.75f, 0, none, none, EQRow::mid },
                                                   { PK, 2600, 0.55f, 0, none, none, EQRow::treble },
                                                   { HS, 1100, 1, 0, none, none, EQRow::presence } },
                                                 GainHelperV2(0, 5, 10, -68, -50, -41),
                                                 6.0f,
                                                 false })
{
}

// Unlike channel 3's Vintage and Raw, each post-EQ here starts with rows that no knob moves. In
// Modern, two peaks sit at 150 Hz, one fixed at +3 dB and one on the bass knob, so together they
// give -3, +3 or +9 dB there with bass at 0, 5 or 10. The master curve lies 5 below channel 3's at
// all three points, and Raw's mid knob reaches +9 dB instead of +6.
DualRectifierCh2::DualRectifierCh2(float rate)
    : DualRectifierChannel(rate, ChannelDesign { // Modern pre-EQ
                                                 { { LS, 80, 1.25f, -21, -15 },
                                                   { PK, 150, 0.6f, 1.5f, 5.5f },
                                                   { PK, 500, 0.75f, -3.5f, -3, 600 },
                                                   { PK, 1500, 0.55f, 6.5f, none, 1100 },
                                                   { LP, 1800, 0, 0, none, 1300 } },
                                                 // Modern post-EQ
                                                 { { HS, 1800, 1, 7.5f },
                                                   { PK, 75, 1, 3 },
                                                   { PK, 150, 0.75f, 3 },
                                                   { PK, 600, 1, -3 },
                                                   { PK, 150, 0.6f, 0, none, none, EQRow::bass },
                                                   { PK, 1100, 0.75f, 0, none, none, EQRow::mid },
                                                   { PK, 3300, 0.55f, 0, none, none, EQRow::treble },
                                                   { HS, 1300, 1, 0, none, none, EQRow::presence } },
                                                 // Vintage pre-EQ
                                                 { { LS, 80, 1.1f, -20, -13 },
                                                   { PK, 120, 0.7f, 3, 5.5f, 170 },
                                                   { PK, 500, 0.75f, -3.5f, -3, 600 },
                                                   { PK, 1500, 0.55f, 6.5f, 4.8f, 1100 },
                                                   { LP, 1800, 0, 0, none, 1300 } },
                                                 // Vintage post-EQ
                                                 { { HS, 2000, 1, 7.5f },
                                                   { PK, 120, 1, 3 },
                                                   { PK, 750, 1, -3 },
                                                   { PK, 170, 0.7f, 0, none, none, EQRow::bass },
                                                   { PK, 1100, 0.75f, 0, none, none, EQRow::mid },
                                                   { PK, 3300, 0.55f, 0, none, none, EQRow::treble },
                                                   { HS, 1300, 1, 0, none, none, EQRow::presence } },
                                                 // Raw post-EQ, then +1 dB
                                                 { { HS, 1500, 1, 6 },
                                                   { PK, 500, 1, -3 },
                                                   { PK, 150, 1, 0, none, none, EQRow::bass },
                                                   { PK, 800, 0.75f, 0, none, none, EQRow::mid },
                                                   { PK, 2400, 0.55f, 0, none, none, EQRow::treble },
                                                   { HS, 960, 1, 0, none, none, EQRow::presence } },
                                                 GainHelperV2(0, 5, 10, -73, -55, -46),
                                                 9.0f,
                                                 true })
{
}
} // namespace MesaDouble3CH
