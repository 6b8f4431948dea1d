// The pre-overdrive parameters: which pedal and knob settings each amp selection gives the pedal
// module, the per-amp switches, the 65 Twang's scaled knobs, the channel presets, and the pedal
// knob values that only record.

#include "../amps/AmpModelTestSupport.h"
#include "TestEnvironment.h"
#include "dsp/framework/GainHelperV2.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <gtest/gtest.h>

namespace id = QOMParamId;

namespace
{
// Joins a parameter list to an amp module and looks at the pedal module inside it. Values go from
// the list to the pedals as posts, which a processed frame takes over.
class PedalParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        list = std::make_unique<QOMParameterList>(nullptr, &instrument, nullptr);
        // The module must exist before initParams() so that the defaults have somewhere to go; the
        // frame after it brings them to the pedals.
        amp = std::make_unique<NXGuitarAmpModule>(&instrument, list.get());
        list->initParams();
        applyPosted();
    }
    void TearDown() override { zorvtest::removeSettings(); }

    /** The amp module (bypassed) applies what the list posted at its next frame. */
    void applyPosted()
    {
        float l = 0, r = 0;
        float* channels[2] = { &l, &r };
        amp->process(1, channels);
    }
    // Runs a frame after every change, so the pedals can be checked straight away. Calls made on
    // the list directly need applyPosted() after them.
    void set(int paramId, float v)
    {
        list->setParameter(paramId, v);
        applyPosted();
    }
    float get(int paramId) const { return list->getParameter(paramId); }
    NXGuitarPedalModule& pedals() { return amp->pedalModule_; }

    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    std::unique_ptr<QOMParameterList> list;
    std::unique_ptr<NXGuitarAmpModule> amp;
};
} // namespace

TEST_F(PedalParametersTest, StartsWithTheDeluxeAtItsAssignedKnobsAndTheModuleOff)
{
    EXPECT_FALSE(pedals().isEnabled());
    EXPECT_EQ(pedals().getSelectedPedal(), 0);
    // These come from the pedal assignment of the amp selected by default, the 57 Tweed.
    EXPECT_EQ(pedals().deluxe.drive.getValue(), 5.0f);
    EXPECT_EQ(pedals().deluxe.level.getValue(), 5.0f);
    // The records are set to their own defaults after the assignment, which leaves the pedal alone.
    EXPECT_EQ(get(id::pedalDeluxDrive), 10.0f);
    EXPECT_EQ(get(id::pedalDeluxLevel), 0.0f);
}

TEST_F(PedalParametersTest, EachAmpSelectionGivesThePedalModuleItsAssignment)
{
    struct Case
    {
        int amp;
        bool on;
        int pedal;
    };
    // The 57 Tweed is still selected here, so the other amps' switches are merely stored; they
    // take effect when the loop below selects each amp.
    for (int s : { id::tweedPreODEnabled, id::twangPreODEnabled, id::lead800PreODEnabled })
        set(s, 1.0f);
    set(id::jazzPreODEnabled, 1.0f);
    set(id::twangPreODDrive, 4.0f);
    set(id::twangPreODLevel, 8.0f);
    // The order matters for the last case: amp 2 switches the module off without choosing a pedal,
    // so pedal 2 is still the one amp 3 selected just before.
    for (const auto& c : { Case { 0, true, 0 }, Case { 1, true, 1 }, Case { 3, true, 2 }, Case { 2, false, 2 } })
    {
        set(id::ampTypeIndex, static_cast<float>(c.amp));
        SCOPED_TRACE(c.amp);
        EXPECT_EQ(pedals().isEnabled(), c.on);
        EXPECT_EQ(pedals().getSelectedPedal(), c.pedal);
    }
    // 57 Tweed: the Deluxe at 5 and 5; 65 Twang: the Champ at the stored 1..10 values, unscaled;
    // Lead 800: the TS808 at tone 5, drive 10, level 7.5, recorded; Jazz 120: its switch reads off.
    EXPECT_EQ(pedals().champ.drive.getValue(), 4.0f);
    // Moving these knobs scales 1..10 onto 0..10, which turns 4 into 3.33 and 8 into 7.78.
    // Selecting the amp afterwards hands over the stored numbers, which is why 4 and 8 are
    // expected.
    EXPECT_EQ(pedals().champ.level.getValue(), 8.0f);
    EXPECT_EQ(pedals().ts808.tone.getValue(), 5.0f);
    EXPECT_EQ(pedals().ts808.drive.getValue(), 10.0f);
    EXPECT_EQ(pedals().ts808.level.getValue(), 7.5f);
    EXPECT_EQ(get(id::pedal808Tone), 5.0f);
    EXPECT_EQ(get(id::pedal808Drive), 10.0f);
    EXPECT_EQ(get(id::pedal808Level), 7.5f);
    EXPECT_EQ(get(id::jazzPreODEnabled), 0.0f);
    // Selecting the 57 Tweed recorded its assignment, replacing the starting records of 10 and 0.
    EXPECT_EQ(get(id::pedalDeluxDrive), 5.0f);
    EXPECT_EQ(get(id::pedalDeluxLevel), 5.0f);
}

TEST_F(PedalParametersTest, ASwitchActsOnlyWhileItsAmpIsSelectedAndReadsBackInItsOwnForm)
{
    set(id::ampTypeIndex, 1.0f);
    set(id::tweedPreODEnabled, 1.0f);
    EXPECT_FALSE(pedals().isEnabled());
    EXPECT_EQ(get(id::tweedPreODEnabled), 1.0f);
    set(id::tweedPreODEnabled, -1.0f);
    // Off has two forms: this switch reads back 0 after -1, while the 65 Twang's reads back -1
    // after 0.2. Code that reads a switch should test for on and not compare with one off value.
    EXPECT_EQ(get(id::tweedPreODEnabled), 0.0f);
    set(id::twangPreODEnabled, 0.2f);
    EXPECT_EQ(get(id::twangPreODEnabled), -1.0f);
    set(id::twangPreODEnabled, 0.9f);
    EXPECT_TRUE(pedals().isEnabled());
    EXPECT_EQ(get(id::twangPreODEnabled), 1.0f);
    set(id::ampTypeIndex, 2.0f); // the Jazz 120 always plays without a pedal
    EXPECT_FALSE(pedals().isEnabled());
    set(id::jazzPreODEnabled, 1.0f);
    EXPECT_FALSE(pedals().isEnabled());
}

TEST_F(PedalParametersTest, TwangPreOverdriveKnobsScaleOntoTheChampAndRecordIt)
{
    struct Case
    {
        float v, knob;
    };
    // The knob is (v - 1) * 10 / 9, held within 0 to 10: 5.5 gives 5, 12 would give 12.2 and stops
    // at 10, and 0 would fall below zero and stops at 0.
    for (const auto& c : { Case { 1, 0 }, Case { 10, 10 }, Case { 5.5f, 5 }, Case { 0, 0 }, Case { 12, 10 } })
    {
        set(id::twangPreODDrive, c.v);
        set(id::twangPreODLevel, c.v);
        EXPECT_NEAR(pedals().champ.drive.getValue(), c.knob, 1e-5) << c.v;
        EXPECT_NEAR(pedals().champ.level.getValue(), c.knob, 1e-5) << c.v;
        // The record holds the scaled knob, not the 1..10 value that was set. All of this happens
        // while the 57 Tweed is selected, so these knobs reach the Champ without their amp.
        EXPECT_NEAR(get(id::pedalChampDrive), c.knob, 1e-5) << c.v;
        EXPECT_NEAR(get(id::pedalChampLevel), c.knob, 1e-5) << c.v;
    }
    set(id::twangPreODDrive, 1.0f);
    EXPECT_NEAR(pedals().champ.drive.clipper.getDrive(), 0.988592f, 1e-5);
    // The target is read because a smoothed gain may still be on its way after a single frame.
    EXPECT_NEAR(gainToDecibels(pedals().champ.drive.gain.getGain().getTargetValue()), 18.0f, 1e-3);
    set(id::twangPreODDrive, 10.0f);
    EXPECT_NEAR(pedals().champ.drive.clipper.getDrive(), 4.7292f, 1e-3);
    EXPECT_NEAR(pedals().champ.drive.bassCut.getGain(), -36.0f, 1e-4);
    EXPECT_NEAR(pedals().champ.drive.trebleCut.getGain(), -30.0f, 1e-4);
}

TEST_F(PedalParametersTest, PedalTypeOfTheChannelAmpsSelectsOnlyWhileThatAmpIsSelected)
{
    set(id::triplePreODType, 3.0f);
    EXPECT_EQ(pedals().getSelectedPedal(), 0);
    EXPECT_EQ(get(id::triplePreODType), 3.0f);
    set(id::ampTypeIndex, 4.0f);
    set(id::triplePreODEnabled, 0.0f);
    set(id::triplePreODType, 2.0f);
    set(id::triplePreODType, 7.0f); // beyond the range: the HM2
    // Type 2 was set just before, so pedal 3 can come only from 7 being limited to the last pedal
    // and not from an earlier choice.
    EXPECT_EQ(pedals().getSelectedPedal(), 3);
    set(id::doublePreODType, 2.0f); // another amp's type only records
    EXPECT_EQ(pedals().getSelectedPedal(), 3);
    EXPECT_FALSE(pedals().isEnabled()); // the type leaves the switch alone
}

TEST_F(PedalParametersTest, ChannelPresetsSetThePedalAndRecordItsKnobsAndTheAmpsSwitch)
{
    // The first argument is the amp whose switch and type are recorded. The 57 Tweed is still
    // selected, yet the pedal module changes, so a caller has to check the selected amp itself.
    list->applyPedalPreset(4, QOMParameterList::PedalPreset::hm2);
    applyPosted();
    EXPECT_TRUE(pedals().isEnabled());
    EXPECT_EQ(pedals().getSelectedPedal(), 3);
    EXPECT_EQ(pedals().boss.distortion.getValue(), 10.0f);
    EXPECT_EQ(pedals().boss.level.getValue(), 5.0f);
    const float hm2[] = { 10, 5, 0, 0 };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(get(id::firstHm2Pedal + k), hm2[k]) << k;
    EXPECT_EQ(get(id::triplePreODEnabled), 1.0f);
    EXPECT_EQ(get(id::triplePreODType), 3.0f);

    list->applyPedalPreset(5, QOMParameterList::PedalPreset::ts808);
    applyPosted();
    EXPECT_EQ(pedals().getSelectedPedal(), 2);
    EXPECT_EQ(pedals().ts808.level.getValue(), 5.0f);
    EXPECT_EQ(get(id::doublePreODType), 2.0f);

    list->applyPedalPreset(5, QOMParameterList::PedalPreset::none);
    applyPosted();
    EXPECT_FALSE(pedals().isEnabled());
    EXPECT_EQ(get(id::doublePreODEnabled), -1.0f);
    // The preset without a pedal turns the switch off and keeps the type, so the TS808 stays the
    // recorded choice.
    EXPECT_EQ(get(id::doublePreODType), 2.0f);
}

TEST_F(PedalParametersTest, PedalKnobRecordsAloneLeaveTheSoundBitIdentical)
{
    for (const float rate : amptest::rates)
        for (const int ampIndex : { 0, 3 }) // the Deluxe playing, then the TS808 itself
        {
            auto render = [&](bool touchRecords)
            {
                SetUp(); // a fresh list and amp module for each render
                set(id::ampTypeIndex, static_cast<float>(ampIndex));
                // The value 2 differs from every knob the two amps assign (5 and 5; 5, 10 and
                // 7.5), so a record that reached the playing pedal would change the output.
                if (touchRecords)
                    for (int record = id::pedalChampDrive; record <= 461; ++record)
                        set(record, 2.0f);
                // Switched on directly, so that the pedal sounds whatever the amp's own switch
                // holds; with the module off, the two renders would prove nothing about the knobs.
                pedals().setEnabled(true);
                AmpRenderRig rig(pedals(), rate, 256);
                return rig.render(amptest::noise(4096, 0.5f), {});
            };
            const auto reference = render(false);
            // The comparison is exact, with no tolerance, so both renders need the same noise,
            // rate and block size and a newly built module; state left in a filter would already
            // break it.
            EXPECT_TRUE(amptest::identical(render(true), reference)) << rate << " amp " << ampIndex;
        }
}
