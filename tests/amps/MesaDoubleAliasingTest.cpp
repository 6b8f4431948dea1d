// The Mesa Double's distortion heard on a high held note: the harmonics it makes above half the
// sample rate must not fold back into the audible band as tones that are no harmonic of the note.

#include "../dsp/AmpRenderRig.h"
#include "HarmonicMeasures.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include <gtest/gtest.h>

namespace
{
/** Channel 3's gain knob, at the model's own default and the plug-in's, and a soft and a hard
    picked guitar level. */
constexpr std::pair<float, float> gainsAndLevels[] = {
    { 5.0f, 0.1f }, { 5.0f, 0.3f }, { 10.0f, 0.1f }, { 10.0f, 0.3f }
};
} // namespace

TEST(MesaDoubleAliasing, AHeldHighNoteCarriesNoFoldedHarmonics)
{
    // A held note 85 through the head's default channel (3, Modern). With the tube stages at the
    // host rate the softer level gave -31 dB at the middle gain; at the top, where the second
    // triode drives the curves after it deep into their flat ends, those curves looked up sample
    // by sample gave -30 dB at the harder level.
    constexpr double rate = 44100.0;
    const double f0 = 440.0 * std::pow(2.0, (85 - 69) / 12.0);
    for (const auto& [gain, level] : gainsAndLevels)
    {
        NXGuitarAmpDouble amp;
        amp.setKnob(2, NXGuitarAmpDouble::gainKnob, gain);
        AmpRenderRig rig(amp, rate, 256);
        const int settle = 4096;
        const auto out = rig.render(AmpRenderRig::sine(rate, f0, settle + zorvtest::offHarmonicFrames, level), {});
        EXPECT_LE(zorvtest::offHarmonicDb(out.getReadPointer(0) + settle, rate, f0), -45.0)
            << "gain " << gain << ", level " << level;
    }
}

TEST(MesaDoubleAliasing, ThePedalItsDefaultChannelSwitchesOnAddsNoFoldedHarmonics)
{
    // The head's default channel switches on the three-band hard-clip pedal at full distortion: its
    // harmonics reach far past the 4x rate. A held note 86 through pedal and head (a plain hard
    // clip there gave -44.8 dB at the harder level and the middle gain; at the top of the gain knob
    // the head's own curves, looked up sample by sample, gave -30.6 dB).
    constexpr double rate = 44100.0;
    const double f0 = 440.0 * std::pow(2.0, (86 - 69) / 12.0);
    for (const auto& [gain, level] : gainsAndLevels)
    {
        NXGuitarPedalModule pedal;
        pedal.selectPedal(3);
        pedal.boss.distortion.setValue(10.0f);
        pedal.setEnabled(true);
        NXGuitarAmpDouble amp;
        amp.setKnob(2, NXGuitarAmpDouble::gainKnob, gain);
        AmpProcessor chain;
        chain.addSubProcessor(&pedal);
        chain.addSubProcessor(&amp);
        AmpRenderRig rig(chain, rate, 256);
        const int settle = 44100;
        const auto out = rig.render(AmpRenderRig::sine(rate, f0, settle + zorvtest::offHarmonicFrames, level), {});
        EXPECT_LE(zorvtest::offHarmonicDb(out.getReadPointer(0) + settle, rate, f0), -45.0)
            << "gain " << gain << ", level " << level;
    }
}
