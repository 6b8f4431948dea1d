/*
 * Builds the three channel-3 voicings from constants. Unlike channel 2, each constructor supplies
 * a complete pre-EQ and its own gain, bass, middle and treble links; only the presence links, the
 * flat post-gain curve and the starting gain of 10 are shared. channel3Spec assembles these into a
 * VoicingSpec, from which TrebleVoicing makes the filters, clippers and links. Link numbers count
 * table rows from 1, so reordering a filter or band row means renumbering the links that point to
 * it.
 */
#include "dsp/amps/MetalTrebleCh3.h"

namespace GAMP_MESATRIPLE
{
namespace
{
using K = Knob;
using T = Target;
// Used for Modern's band 1 alone. This clipper has no low-pass, so a band that uses it cannot be
// the target of a bandLowPass link.
constexpr auto hk = BandSpec::hardClip;
constexpr auto hkSmooth = BandSpec::hardClipSmooth;
constexpr auto cmSmooth = BandSpec::softClipSmooth;

/** Every channel-3 voicing opens its two upper band low-passes with presence the same way. */
std::vector<LinkSpec> withPresence(std::vector<LinkSpec> links)
{
    // One pair of curves fits all three voicings because each sets the low-pass of bands 3 and 4
    // to 9000 Hz, the value these curves give at presence 5. Both bands must also keep a clipper
    // that has a low-pass; here they are softClipSmooth throughout.
    links.push_back({ K::presence, T::bandLowPass, 3, { 0, 5, 10, 3000, 9000, 20000 } });
    links.push_back({ K::presence, T::bandLowPass, 4, { 0, 5, 10, 3000, 9000, 20000 } });
    return links;
}

// The vectors come in by value and are moved onward, so the temporaries written in the
// constructors are not copied again on the way into the spec's fields.
VoicingSpec channel3Spec(std::vector<FilterSpec> preEQ, const GainHelperV2& preGain, float postGainDb,
                         const std::array<BandSpec, 4>& bands, std::vector<FilterSpec> postEQ, bool hasBassPath,
                         std::vector<LinkSpec> links)
{
    // Post gain repeats one number at all three curve points: Raw's -11 holds from knob 0 to 10.
    // The final 10.0f is the initial gain, so a new voicing starts at the top of its pre-gain
    // curve, 51 dB for Raw.
    return { std::move(preEQ),
             { preGain, { 0, 0, 10, postGainDb, postGainDb, postGainDb }, bands },
             std::move(postEQ),
             hasBassPath,
             withPresence(std::move(links)),
             10.0f };
}
} // namespace

// Raising gain darkens what reaches the clippers: from 1.5 to 10, filter 5's cutoff drops from
// 2200 to 1200 Hz and filter 4's centre from 1300 to 900 Hz. Middle works on two filters in
// opposite directions: from 0 to 10 the 140 Hz peak falls from 15.5 to 11 dB while the 500 Hz one
// rises from -5.5 to 1.5 dB. Bass moves band 1's output, as there is no bass path.
Ch3ModuleRaw::Ch3ModuleRaw()
    : TrebleVoicing(channel3Spec({ lowShelf(100, 0.7f, -15), peak(140, 0.5f, 12), peak(500, 0.75f, -2.5f),
                                   peak(1300, 0.6f, 7.5f), lowPass(2200, 2) },
                                 { 0, 0, 10, 0, 0, 51 }, -11,
                                 { { { hkSmooth, 20, 100, 0.01f, 0.1f, 1000, 0, 0 },
                                     { hkSmooth, 100, 360, 0.01f, 0.1f, 3000, 3, 0 },
                                     { cmSmooth, 360, 1800, 0.016f, 0.16f, 9000, 0, 10 },
                                     { cmSmooth, 1800, 20000, 0.02f, 0.2f, 9000, 0, -3 } } },
                                 { peak(500, 1, 3), highShelf(1500, 1, 3) }, false,
                                 {
                                     { K::gain, T::filterGain, 3, { 0, 1.5f, 10, -2.5f, -2.5f, -4 } },
                                     { K::gain, T::filterFrequency, 4, { 0, 1.5f, 10, 1300, 1300, 900 } },
                                     { K::gain, T::filterGain, 4, { 0, 1.5f, 10, 7.5f, 7.5f, 4 } },
                                     { K::gain, T::filterFrequency, 5, { 0, 1.5f, 10, 2200, 2200, 1200 } },
                                     { K::bass, T::filterGain, 1, { 0, 5, 10, -25, -15, -7 } },
                                     { K::bass, T::bandOutputGain, 1, { 0, 5, 10, -9, 0, 6 } },
                                     { K::middle, T::filterGain, 2, { 0, 5, 10, 15.5f, 12, 11 } },
                                     { K::middle, T::filterGain, 3, { 0, 5, 10, -5.5f, -2.5f, 1.5f } },
                                     { K::middle, T::bandOutputGain, 2, { 0, 5, 10, -9, 0, 6 } },
                                     { K::treble, T::filterGain, 4, { 0, 5, 10, 4.5f, 7.5f, 10.5f } },
                                     { K::treble, T::bandOutputGain, 3, { 0, 5, 10, -9, -3, 0 } },
                                 }))
{
}

// The bass path's level has two links, one from bass and one from gain. The gain curve puts its
// middle and upper positions both at 10, which leaves two distinct points: -36 at 0 and -18 at 10.
// These links need the hasBassPath flag to be true.
Ch3ModuleVin::Ch3ModuleVin()
    : TrebleVoicing(channel3Spec({ lowShelf(100, 0.8f, -20), peak(150, 0.5f, 8.5f), peak(550, 0.75f, -3),
                                   peak(1300, 0.6f, 8), lowPass(2200, 2) },
                                 { 0, 0, 10, 0, 0, 45 }, -9,
                                 { { { hkSmooth, 20, 100, 0.01f, 0.1f, 1000, 0, -3 },
                                     { hkSmooth, 100, 360, 0.01f, 0.1f, 3000, 3, 3 },
                                     { cmSmooth, 360, 1800, 0.016f, 0.16f, 9000, 0, 9 },
                                     { cmSmooth, 1800, 20000, 0.02f, 0.2f, 9000, 0, 0 } } },
                                 { highShelf(1800, 1, 3) }, true,
                                 {
                                     { K::gain, T::filterFrequency, 4, { 0, 1.5f, 10, 1300, 1300, 1100 } },
                                     { K::gain, T::filterGain, 4, { 0, 1.5f, 10, 8, 8, 4 } },
                                     { K::gain, T::filterFrequency, 5, { 0, 1.5f, 10, 2200, 2200, 1200 } },
                                     { K::gain, T::bassPathOutputGain, 0, { 0, 10, 10, -36, -18, -18 } },
                                     { K::bass, T::filterGain, 1, { 0, 5, 10, -30, -20, -12 } },
                                     { K::bass, T::bassPathOutputGain, 0, { 0, 5, 10, -36, -18, -12 } },
                                     { K::middle, T::filterGain, 2, { 0, 5, 10, 12, 8.5f, 7.5f } },
                                     { K::middle, T::filterGain, 3, { 0, 5, 10, -6, -3, 1 } },
                                     { K::middle, T::bandOutputGain, 2, { 0, 5, 10, -6, 3, 6 } },
                                     { K::treble, T::filterGain, 4, { 0, 5, 10, 5, 8, 11 } },
                                     { K::treble, T::bandOutputGain, 3, { 0, 5, 10, 3, 9, 12 } },
                                 }))
{
}

// Pre gain has a real middle point here: 0 dB at 0, 6 dB at 1.5 and 42 dB at 10. The zeros in band
// 1's row are placeholders, because makeBand gives a plain hard clipper nothing but the threshold,
// then sets its input and output gains.
Ch3ModuleMod::Ch3ModuleMod()
    : TrebleVoicing(channel3Spec({ lowShelf(100, 0.8f, -26), peak(120, 0.5f, 8.5f), peak(500, 0.75f, -2.5f),
                                   peak(1300, 0.6f, 6), lowPass(2000, 2) },
                                 { 0, 1.5f, 10, 0, 6, 42 }, -9,
                                 { { { hk, 20, 100, 0, 0, 0, -9, -6 },
                                     { hkSmooth, 100, 360, 0.01f, 0.1f, 3000, -3, 3 },
                                     { cmSmooth, 360, 1800, 0.016f, 0.16f, 9000, 3, 10 },
                                     { cmSmooth, 1800, 20000, 0.02f, 0.2f, 9000, 0, 0 } } },
                                 { highShelf(1500, 1, 3) }, true,
                                 {
                                     { K::gain, T::filterGain, 3, { 0, 1.5f, 10, -2.5f, -2.5f, -4 } },
                                     { K::gain, T::filterFrequency, 4, { 0, 1.5f, 10, 1300, 1300, 900 } },
                                     { K::gain, T::filterGain, 4, { 0, 1.5f, 10, 6, 6, 3 } },
                                     { K::gain, T::filterFrequency, 5, { 0, 1.5f, 10, 2000, 2000, 1200 } },
                                     { K::gain, T::bassPathOutputGain, 0, { 0, 10, 10, -36, -18, -18 } },
                                     { K::bass, T::filterGain, 1, { 0, 5, 10, -36, -26, -18 } },
                                     { K::bass, T::bassPathOutputGain, 0, { 0, 5, 10, -36, -18, -12 } },
                                     { K::middle, T::filterGain, 2, { 0, 5, 10, 12, 8.5f, 7.5f } },
                                     { K::middle, T::filterGain, 3, { 0, 5, 10, -5.5f, -2.5f, 1.5f } },
                                     { K::middle, T::bandOutputGain, 2, { 0, 5, 10, -6, 3, 6 } },
                                     { K::treble, T::filterGain, 4, { 0, 5, 10, 3, 6, 9 } },
                                     { K::treble, T::bandOutputGain, 3, { 0, 5, 10, 4, 10, 13 } },
                                 }))
{
}

Ch3Module::Ch3Module()
{
    // The order follows the Mode enum, not the header's declaration order, which starts with
    // rawMode. Swapping entries would make setMode select the wrong voicing.
    build({ &modernMode, &vintageMode, &rawMode }, raw);
}
} // namespace GAMP_MESATRIPLE
