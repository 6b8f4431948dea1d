/*
 * Builds the three channel-2 voicings from constants. Each constructor passes its pre-gain curve,
 * band table, post-EQ and private links to channel2Spec, which adds the pre-EQ and the ten links
 * shared by all three and returns the finished spec to TrebleVoicing, where filters, clippers and
 * knob links are made. A link curve lists three knob positions, then the values at those
 * positions. Ch2Module finally hands the voicings to TrebleChannel::build in mode order.
 */
#include "dsp/amps/MetalTrebleCh2.h"

namespace GAMP_MESATRIPLE
{
namespace
{
using K = Knob;
using T = Target;
constexpr auto hkSmooth = BandSpec::hardClipSmooth;
constexpr auto cmSmooth = BandSpec::softClipSmooth;

/** Modern, Vintage and Raw differ in the gain stage, the post-EQ and a few links. */
VoicingSpec channel2Spec(const GainHelperV2& preGain, float postGainDb, const std::array<BandSpec, 4>& bands,
                         std::vector<FilterSpec> postEQ, bool hasBassPath, const std::vector<LinkSpec>& ownLinks)
{
    // On the pre-EQ, the curves agree with the filter table below: bass at 5 gives filter 1 -18,
    // the gain in lowShelf(100, 0.7f, -18), and the gain knob's curve also reads -18 at 0 and 1.5.
    // Change a filter's table value and its curves together.
    std::vector<LinkSpec> links {
        { K::gain, T::filterGain, 1, { 0, 1.5f, 10, -18, -18, -12 } },
        { K::gain, T::filterGain, 2, { 0, 1.5f, 10, 7, 7, 9 } },
        { K::gain, T::filterGain, 3, { 0, 1.5f, 10, -2, -2, 0 } },
        { K::gain, T::filterFrequency, 4, { 0, 1.5f, 10, 1500, 1500, 1100 } },
        { K::gain, T::filterFrequency, 5, { 0, 1.5f, 10, 1800, 1800, 1300 } },
        { K::bass, T::filterGain, 1, { 0, 5, 10, -26, -18, -15 } },
        { K::bass, T::filterGain, 2, { 0, 5, 10, -2, 7, 10 } },
        { K::middle, T::filterGain, 3, { 0, 5, 10, -11, -2, 4 } },
        { K::treble, T::filterGain, 4, { 0, 5, 10, 1, 5, 9 } },
        { K::treble, T::bandOutputGain, 3, { 0, 5, 10, 8, 12, 16 } },
    };
    links.insert(links.end(), ownLinks.begin(), ownLinks.end());
    // The braces fill VoicingSpec by position. Post gain has the same value at all three curve
    // points, so the gain knob leaves it alone, and the omitted threshold stays at the -18 dB
    // default.
    return { { lowShelf(100, 0.7f, -18), peak(140, 0.75f, 7), peak(380, 0.75f, -2), peak(1500, 0.5f, 5),
               lowPass(1800, 2) },
             { preGain, { 0, 0, 10, postGainDb, postGainDb, postGainDb }, bands },
             std::move(postEQ),
             hasBassPath,
             links,
             0.0f };
}

/** The bass path's level follows bass and gain in both voicings that have one. */
const std::vector<LinkSpec> bassPathLinks {
    { K::bass, T::bassPathOutputGain, 0, { 0, 5, 10, -36, -18, -12 } },
    { K::gain, T::bassPathOutputGain, 0, { 0, 10, 10, -36, -18, -18 } },
};

// Taking the first list by value lets both callers extend a copy and leaves bassPathLinks
// unchanged.
std::vector<LinkSpec> join(std::vector<LinkSpec> a, const std::vector<LinkSpec>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// Pre gain goes from 0 dB at knob 0 to 39 dB at 10. The bands meet at 150, 400 and 3000 Hz, so
// moving an edge means changing two rows.
Ch2ModuleMod::Ch2ModuleMod()
    : TrebleVoicing(
          channel2Spec({ 0, 0, 10, 0, 0, 39 }, -9,
                       { { { hkSmooth, 20, 150, 0.01f, 0.1f, 1000, -3, 0 },
                           { hkSmooth, 150, 400, 0.01f, 0.1f, 3000, 0, 0 },
                           { cmSmooth, 400, 3000, 0.015f, 0.15f, 9000, 3, 12 },
                           { hkSmooth, 3000, 20000, 0.02f, 0.2f, 9000, 0, 0 } } },
                       { peak(750, 1, -3), highShelf(2000, 1, 5) }, true,
                       join(bassPathLinks, { { K::middle, T::bandOutputGain, 2, { 0, 5, 10, -9, 0, 6 } },
                                             { K::presence, T::bandLowPass, 3, { 0, 5, 10, 3500, 9000, 20000 } },
                                             { K::presence, T::bandLowPass, 4, { 0, 5, 10, 4500, 9000, 20000 } } })))
{
}

Ch2ModuleVin::Ch2ModuleVin()
    : TrebleVoicing(
          channel2Spec({ 0, 0, 10, 0, 0, 42 }, -5,
                       { { { hkSmooth, 20, 150, 0.01f, 0.1f, 1000, -3, -6 },
                           { hkSmooth, 150, 400, 0.01f, 0.1f, 3000, 3, 0 },
                           { cmSmooth, 400, 3000, 0.015f, 0.15f, 9000, 0, 6 },
                           { cmSmooth, 3000, 20000, 0.02f, 0.2f, 9000, 0, -3 } } },
                       { peak(700, 1, -3), highShelf(1500, 1, 6) }, true,
                       join(bassPathLinks, { { K::middle, T::bandOutputGain, 2, { 0, 5, 10, -3, 0, 3 } },
                                             { K::presence, T::bandLowPass, 3, { 0, 5, 10, 3500, 6500, 8500 } },
                                             { K::presence, T::bandLowPass, 4, { 0, 5, 10, 4500, 7500, 9500 } } })))
{
}

// With no bass path, bass moves band 1's output instead of using bassPathLinks, whose target would
// not exist here.
Ch2ModuleRaw::Ch2ModuleRaw()
    : TrebleVoicing(channel2Spec({ 0, 0, 10, 0, 0, 45 }, -9,
                                 { { { hkSmooth, 20, 150, 0.01f, 0.1f, 1000, -3, -3 },
                                     { hkSmooth, 150, 400, 0.01f, 0.1f, 3000, 0, 0 },
                                     { hkSmooth, 400, 3000, 0.015f, 0.15f, 6500, 3, 10 },
                                     { hkSmooth, 3000, 20000, 0.02f, 0.2f, 7500, 0, -3 } } },
                                 { peak(750, 1, -3), highShelf(2000, 1, 5) }, false,
                                 { { K::bass, T::bandOutputGain, 1, { 0, 5, 10, -3, 0, 3 } },
                                   { K::middle, T::bandOutputGain, 2, { 0, 5, 10, -3, 0, 3 } },
                                   { K::presence, T::bandLowPass, 3, { 0, 5, 10, 3500, 6500, 8500 } },
                                   { K::presence, T::bandLowPass, 4, { 0, 5, 10, 4500, 7500, 9500 } } }))
{
}

Ch2Module::Ch2Module()
{
    // The list order must match the Mode enum, since raw (2) is used as an index into it. The call
    // sits in the body because the voicings are constructed after the base class.
    build({ &modernMode, &vintageMode, &rawMode }, raw);
}
} // namespace GAMP_MESATRIPLE
