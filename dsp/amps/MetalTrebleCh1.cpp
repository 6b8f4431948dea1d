/*
 * Describes the two voicings of this channel, clean and pushed, as plain data for TrebleVoicing.
 * Each description holds a filter list, a gain stage split into four frequency bands, a second
 * filter list and a table of knob rows that say which setting a knob moves and to what value. The
 * two mode classes pass their description to the base constructor, and the channel module then
 * registers both modes through build().
 */
#include "dsp/amps/MetalTrebleCh1.h"

namespace GAMP_MESATRIPLE
{
namespace
{
using K = Knob;
using T = Target;
constexpr auto hk = BandSpec::hardClip;
constexpr auto hkSmooth = BandSpec::hardClipSmooth;
constexpr auto cmSmooth = BandSpec::softClipSmooth;
// A hard-clip band whose smoothing low-pass is switched off.
constexpr float noLowPass = 0.0f;

// A knob row names the knob, the setting, the filter or band number counted from 1, three knob
// positions and the values at them. For example, bass moves the gain of filter 1, the low shelf,
// to -25 at 0, -15 at 5 and -5 at 10.
VoicingSpec cleanSpec()
{
    // The bands join without gaps at 120, 500 and 3000. The last two numbers of a band are its
    // input and output gain, and the one before them is its low-pass, which is off in all four
    // bands here.
    GainStageSpec gain { { 0, 2.5f, 10, -9, 3, 42 },
                         { 0, 2.5f, 10, -12, -6, -15 },
                         { { { hk, 20, 120, 0, 0, noLowPass, 0, 0 },
                             { hkSmooth, 120, 500, 0.01f, 0.1f, noLowPass, 0, 0 },
                             { hkSmooth, 500, 3000, 0.015f, 0.15f, noLowPass, 0, 0 },
                             { hkSmooth, 3000, 20000, 0.02f, 0.2f, noLowPass, 0, 0 } } },
                         -9.0f };
    return { { lowShelf(40, 0.5f, -15), peak(50, 0.4f, 3), peak(600, 0.4f, -5.5f), peak(2000, 0.4f, 6.5f),
               peak(2500, 1, 0), lowPass(3800, 2) },
             gain,
             {},
             false,
             {
                 { K::gain, T::filterGain, 1, { 0, 2.5f, 10, -15, -15, -4 } },
                 { K::gain, T::filterFrequency, 2, { 0, 2.5f, 10, 50, 50, 80 } },
                 { K::gain, T::filterGain, 2, { 0, 2.5f, 10, 3, 3, 4.5f } },
                 { K::gain, T::filterGain, 3, { 0, 2.5f, 10, -5.5f, -5.5f, 0 } },
                 { K::gain, T::filterGain, 4, { 0, 2.5f, 10, 6.5f, 6.5f, 1 } },
                 { K::gain, T::filterFrequency, 6, { 0, 2.5f, 10, 3800, 3800, 2500 } },
                 { K::gain, T::bandInputGain, 1, { 0, 2.5f, 10, 0, 0, 6 } },
                 { K::gain, T::bandOutputGain, 1, { 0, 2.5f, 10, 0, 0, -12 } },
                 { K::gain, T::bandInputGain, 2, { 0, 2.5f, 10, 0, 0, 3 } },
                 { K::gain, T::bandOutputGain, 3, { 0, 2.5f, 10, 0, 0, 6 } },
                 { K::bass, T::filterGain, 1, { 0, 5, 10, -25, -15, -5 } },
                 { K::bass, T::filterGain, 2, { 0, 5, 10, 0, 3, 9 } },
                 { K::bass, T::bandOutputGain, 2, { 0, 5, 10, -3, 0, 3 } },
                 { K::middle, T::filterGain, 3, { 0, 5, 10, -17.5f, -5.5f, -6.5f } },
                 { K::treble, T::filterFrequency, 6, { 0, 5, 10, 2100, 3800, 5700 } },
                 { K::treble, T::bandOutputGain, 3, { 0, 5, 10, 3, 6, 9 } },
                 { K::presence, T::filterGain, 5, { 0, 5, 10, -15, 0, 12 } },
             },
             3.0f };
}

// In this table the middle value of each row repeats the base value in the filter or band it
// moves: the treble row for filter 6 has 2000 at 5, as the low-pass does. Change both together, or
// the two will disagree.
VoicingSpec pushedSpec()
{
    // The last member, given as -9 in the clean voicing, is left out here and takes its default.
    // The two lower bands clip hard and the two upper ones softly.
    GainStageSpec gain { { 0, 0, 10, 0, 0, 42 },
                         { 0, 3, 10, -6, -6, -6 },
                         { { { hkSmooth, 20, 120, 0.01f, 0.1f, 1000, 3, -6 },
                             { hkSmooth, 120, 500, 0.01f, 0.1f, 3000, 0, 0 },
                             { cmSmooth, 500, 3000, 0.015f, 0.15f, 9000, 0, 6 },
                             { cmSmooth, 3000, 20000, 0.02f, 0.2f, 9000, -3, -3 } } } };
    // Filter numbers in the rows refer to this first list and stop at 6, its low-pass. Inserting
    // or moving a filter shifts the numbers, so the rows must follow.
    return { { lowShelf(100, 0.5f, -30), peak(150, 0.5f, 3), peak(950, 1, 0), peak(2000, 0.5f, 0), peak(2500, 0.3f, 0),
               lowPass(2000, 2) },
             gain,
             { peak(1000, 1, -3), highShelf(1500, 1, 3) },
             false,
             {
                 { K::gain, T::filterGain, 1, { 0, 2.5f, 10, -30, -30, -19 } },
                 { K::gain, T::filterFrequency, 2, { 0, 2.5f, 10, 150, 150, 220 } },
                 { K::gain, T::filterGain, 2, { 0, 2.5f, 10, 3, 3, 9 } },
                 { K::gain, T::filterQ, 2, { 0, 2.5f, 10, 0.5f, 0.5f, 0.3f } },
                 { K::gain, T::filterFrequency, 6, { 0, 2.5f, 10, 2000, 2000, 1800 } },
                 { K::bass, T::filterGain, 1, { 0, 5, 10, -39, -30, -21 } },
                 { K::bass, T::filterGain, 2, { 0, 5, 10, 0, 3, 3 } },
                 { K::bass, T::bandOutputGain, 1, { 0, 5, 10, -12, -6, 0 } },
                 { K::middle, T::filterGain, 3, { 0, 5, 10, -9, 0, 9 } },
                 { K::middle, T::bandOutputGain, 2, { 0, 5, 10, -3, 0, 3 } },
                 { K::treble, T::filterFrequency, 6, { 0, 5, 10, 1200, 2000, 3000 } },
                 { K::treble, T::bandOutputGain, 3, { 0, 5, 10, 0, 6, 9 } },
                 { K::presence, T::bandLowPass, 3, { 0, 5, 10, 3000, 9000, 20000 } },
                 { K::presence, T::bandLowPass, 4, { 0, 5, 10, 3000, 9000, 20000 } },
             },
             3.0f };
}
} // namespace

Ch1ModuleClean::Ch1ModuleClean() : TrebleVoicing(cleanSpec()) {}
Ch1ModulePushed::Ch1ModulePushed() : TrebleVoicing(pushedSpec()) {}

Ch1Module::Ch1Module()
{
    // Both modes are passed by address, so they must outlive any use the module makes of them.
    build({ &pushedMode, &cleanMode }, clean);
}
} // namespace GAMP_MESATRIPLE
