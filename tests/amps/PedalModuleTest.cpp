// The pedal module and its four pedals: bypass, crossfades, the HM2's inert knobs and what the drive
// knobs do to a tone (how each knob setting sounds: HeadGoldenTest.cpp).

#include "AmpModelTestSupport.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include <gtest/gtest.h>

using namespace amptest;

class PedalModuleAtRate : public ::testing::TestWithParam<float>
{
};

TEST_P(PedalModuleAtRate, DisabledModulePassesAudioBitForBit)
{
    const float rate = GetParam();
    NXGuitarPedalModule module;
    AmpRenderRig rig(module, rate, 256);
    // 4096 samples make 16 full blocks of 256, and the comparison is exact, so even a gain of 1
    // that rounded the last bit of one sample would fail.
    const auto in = noise(4096, 0.8f);
    EXPECT_TRUE(identical(rig.render(in, {}), in));
}

TEST_P(PedalModuleAtRate, SwitchingOnFadesThePedalInAndOffRestoresTheDryPathExactly)
{
    const float rate = GetParam();
    NXGuitarPedalModule module;
    AmpRenderRig rig(module, rate, 256);
    rig.addParameter<&SwitchableAmpProcessor::setEnabled>("on", module);
    rig.addParameter<&NXGuitarPedalModule::selectPedal>("pedal", module);
    const int n = static_cast<int>(rate); // one second
    const auto in = AmpRenderRig::sine(rate, 220.0, n, 0.5f);
    // The pedal is chosen at sample 0 while the module is still off, so the switch at 100 has only
    // one thing to fade in. Sample 101 is checked because it is one sample into that fade.
    const auto out = rig.render(in, AmpRenderRig::parseChanges("0:pedal=2 100:on=1"));
    // Right after the switch the output is still the dry signal; 0.1 s later the pedal alone.
    EXPECT_NEAR(out.getSample(0, 101), in.getSample(0, 101), 0.02f);
    // The input is a pure 220 Hz sine with no harmonics of its own, so a ratio above 0.1 can only
    // come from the pedal.
    EXPECT_GT(harmonicRatio(out, rate, 220.0), 0.1);
    EXPECT_TRUE(module.isEnabled());

    // The same rig renders again, so the module enters this pass switched on and running; the dry
    // input simply starts over at phase 0.
    const auto later = rig.render(in, AmpRenderRig::parseChanges("0:on=0"));
    // The comparison skips 0.1 s for the fade plus two blocks of margin. At 44100 Hz that is 4410
    // + 512 = 4922 samples, which leaves a tail of 39178 to match bit for bit.
    const int fadeEnd = static_cast<int>(0.1f * rate) + 512;
    juce::AudioBuffer<float> dryTail(2, n - fadeEnd), outTail(2, n - fadeEnd);
    for (int c = 0; c < 2; ++c)
    {
        dryTail.copyFrom(c, 0, in, c, fadeEnd, n - fadeEnd);
        outTail.copyFrom(c, 0, later, c, fadeEnd, n - fadeEnd);
    }
    EXPECT_TRUE(identical(outTail, dryTail));
}

TEST_P(PedalModuleAtRate, EveryDriveKnobRaisesTheHarmonicsOfItsPedal)
{
    const float rate = GetParam();
    struct Case
    {
        int pedal;
        std::function<void(NXGuitarPedalModule&, float)> drive;
    };
    const Case cases[] = {
        { 0, [](NXGuitarPedalModule& m, float v) { m.deluxe.drive.setValue(v); } },
        { 1, [](NXGuitarPedalModule& m, float v) { m.champ.drive.setValue(v); } },
        { 2, [](NXGuitarPedalModule& m, float v) { m.ts808.drive.setValue(v); } },
        { 3, [](NXGuitarPedalModule& m, float v) { m.boss.distortion.setValue(v); } },
    };
    for (const auto& c : cases)
    {
        // Each call builds a new module, so no filter state or knob position leaks from one
        // setting into the other. The two renders compared below differ in the drive knob alone.
        auto ratioAt = [&](float knob)
        {
            NXGuitarPedalModule module;
            module.selectPedal(c.pedal);
            c.drive(module, knob);
            module.setEnabled(true);
            AmpRenderRig rig(module, rate, 512);
            return harmonicRatio(rig.render(AmpRenderRig::sine(rate, 220.0, static_cast<int>(rate / 2), 0.05f), {}),
                                 rate, 220.0);
        };
        // The factor demands a clear rise and not just rounding: a ratio of 0.02 at knob 0 needs
        // more than 0.03 at knob 10.
        EXPECT_GT(ratioAt(10.0f), 1.5 * ratioAt(0.0f)) << "pedal " << c.pedal;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, PedalModuleAtRate, ::testing::ValuesIn(rates));

TEST(PedalModule, StartsOffWithTheDeluxeAndClampsPedalIndices)
{
    NXGuitarPedalModule module;
    EXPECT_FALSE(module.isEnabled());
    EXPECT_EQ(module.getSelectedPedal(), 0);
    // 7 and -1 lie outside the range and land on the nearest end, 3 and 0; the other three are
    // valid and must come back unchanged.
    for (const auto& [asked, got] : { std::pair { 7, 3 }, { -1, 0 }, { 2, 2 }, { 3, 3 }, { 1, 1 } })
    {
        module.selectPedal(asked);
        EXPECT_EQ(module.getSelectedPedal(), got) << asked;
    }
}

TEST(PedalModule, PedalNamesReadBackIgnoringCase)
{
    EXPECT_EQ(NXGuitarPedalModule::pedalTypeStrings_.joinIntoString(","), "delux,champ,ts808,bossHm2");
    // An unknown or empty name gives 0, the same index as the first pedal, so a caller cannot tell
    // the two cases apart by the result.
    for (const auto& [name, index] :
         { std::pair { "TS808", 2 }, { "BOSSHM2", 3 }, { "champ", 1 }, { "Delux", 0 }, { "fuzz", 0 }, { "", 0 } })
        EXPECT_EQ(NXGuitarPedalModule::pedalIndexFromName(name), index) << name;
}

TEST(PedalBossHM2, BassAndTrebleKnobsChangeNothingYouHear)
{
    // Exact comparison between calls works only if noise returns the same samples each time for
    // the same arguments, since every call asks for its own buffer.
    auto render = [](float bass, float treble)
    {
        NXGuitarPedalModule module;
        module.selectPedal(3);
        module.setEnabled(true);
        module.boss.bass.setValue(bass);
        module.boss.treble.setValue(treble);
        AmpRenderRig rig(module, 44100.0, 256);
        return rig.render(noise(8192, 0.5f), {});
    };
    const auto reference = render(0.0f, 0.0f);
    for (const auto& [bass, treble] : { std::pair { 10.0f, 0.0f }, { 0.0f, 10.0f }, { 7.5f, 2.5f } })
        EXPECT_TRUE(identical(render(bass, treble), reference)) << bass << " " << treble;
    PedalBossHM2 boss;
    // With no processor linked to either knob, turning it has nothing to update, which is why the
    // renders above match.
    EXPECT_TRUE(boss.bass.getLinkedProcessors().isEmpty());
    EXPECT_TRUE(boss.treble.getLinkedProcessors().isEmpty());
}
