// The channel and mode parameters of the Metal Treble and the Mesa Double: what reaches the model,
// and which pre-overdrive each channel and mode stores.

#include "TestEnvironment.h"
#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParameterList.h"
#include <gtest/gtest.h>

namespace id = QOMParamId;
using GAMP_MESATRIPLE::Knob;

namespace
{
// Joins a parameter list to an amp module for each test. A value set on the list is posted, and
// model() shows it only after applyPosted() has run a block; get() reads the list itself and needs
// no block.
class AmpChannelParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        list = std::make_unique<QOMParameterList>(nullptr, &instrument, nullptr);
        ampModule = std::make_unique<NXGuitarAmpModule>(&instrument, list.get());
        // The module is built before the defaults are set, and a block follows, so the model
        // already holds them when a test body starts.
        list->initParams();
        applyPosted();
    }
    void TearDown() override { zorvtest::removeSettings(); }

    /** Runs one short block, in which the amp module applies what was posted. */
    void applyPosted()
    {
        // The block is silent and its output is ignored; only the taking over of posted values
        // matters.
        float left[16] {}, right[16] {};
        float* channels[2] = { left, right };
        ampModule->process(16, channels);
    }
    float get(int parameterId) const { return list->getParameter(parameterId); }
    void set(int parameterId, float v) { list->setParameter(parameterId, v); }

    // The order of these members matters at the end of a test: they are destroyed in reverse, so
    // the module goes before the list and the instrument whose pointers it was given.
    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    std::unique_ptr<QOMParameterList> list;
    std::unique_ptr<NXGuitarAmpModule> ampModule;
    NXGuitarAmpTriple& model() { return ampModule->ampTriple_; }
};

struct Amp
{
    const char* name;
    // type is the value that selects the amp. The mode ids run downward from channel 1, so channel
    // c, counted from 0, has its mode at channel1ModeId - c.
    int type, channelId, channel1ModeId, switchId, typeId;
};
const Amp amps[] = {
    { "Metal Treble", 4, id::tripleChannelIndex, id::tripleCh1Mode, id::triplePreODEnabled, id::triplePreODType },
    { "Mesa Double", 5, id::doubleChannelIndex, id::doubleCh1Mode, id::doublePreODEnabled, id::doublePreODType },
};
} // namespace

TEST_F(AmpChannelParametersTest, DefaultsPutChannelOneInPushedAndChannelsTwoAndThreeInModern)
{
    // Channels count from 0 here, so 2 is channel 3.
    EXPECT_EQ(model().getChannelIndex(), 2);
    EXPECT_EQ(model().channel1.getMode(), 0);
    EXPECT_EQ(model().channel2.getMode(), 0);
    EXPECT_EQ(model().channel3.getMode(), 0);
    EXPECT_FLOAT_EQ(model().channel3.voicing(1).gainStage.getValue(), 10.0f);
    EXPECT_FLOAT_EQ(model().channel1.voicing(0).gainStage.getValue(), 5.0f);
    // The default amp is the 57 Tweed: no channel logic ran.
    EXPECT_EQ(get(id::triplePreODEnabled), -1.0f);
}

TEST_F(AmpChannelParametersTest, EveryChannelAndModeStoresItsPreOverdrive)
{
    // Type 2 is the TS808 and type 3 the HM2. In rows with on false, 2 is just the value set by
    // hand below, because a mode without a pedal leaves the type alone.
    struct Case
    {
        int channel, mode;
        bool on;
        float type;
    };
    for (const auto& amp : amps)
        for (const auto& c :
             { Case { 0, 0, true, 2 }, Case { 0, 1, false, 2 }, Case { 1, 0, true, 3 }, Case { 1, 1, true, 2 },
               Case { 1, 2, false, 2 }, Case { 2, 0, true, 3 }, Case { 2, 1, true, 2 }, Case { 2, 2, false, 2 } })
        {
            // Each case starts again from the defaults; otherwise knob records left by the case
            // before could satisfy the checks.
            SetUp();
            set(amp.channel1ModeId - c.channel, static_cast<float>(c.mode));
            // Selecting the amp runs its channel logic for the channel it is on; then the switch
            // and type are set by hand, and the channel choice applies its own outcome over them.
            set(id::ampTypeIndex, static_cast<float>(amp.type));
            set(amp.switchId, -1.0f);
            set(amp.typeId, 2.0f);
            set(amp.channelId, static_cast<float>(c.channel));
            const auto where =
                juce::String(amp.name) + " channel " + juce::String(c.channel + 1) + " mode " + juce::String(c.mode);
            // Off reads back as -1 here, not 0, so the switch is tested against a half.
            EXPECT_EQ(get(amp.switchId) > 0.5f, c.on) << where;
            EXPECT_EQ(get(amp.typeId), c.type) << where;
            // A pedal's knob records have consecutive ids. They are checked just for rows that
            // switch a pedal on, since the others assign no knobs.
            if (c.on && c.type == 3)
                for (const auto& [k, v] : { std::pair { 0, 10.0f }, { 1, 5.0f }, { 2, 0.0f }, { 3, 0.0f } })
                    EXPECT_EQ(get(id::firstHm2Pedal + k), v) << where;
            if (c.on && c.type == 2)
                for (const auto& [k, v] : { std::pair { 0, 5.0f }, { 1, 10.0f }, { 2, 5.0f } })
                    EXPECT_EQ(get(id::pedal808Tone + k), v) << where;
        }
}

TEST_F(AmpChannelParametersTest, ChannelValueZeroIsChannelOneInThePedalTable)
{
    set(id::ampTypeIndex, 4);
    set(id::tripleCh1Mode, 0);
    set(id::tripleChannelIndex, 0);
    EXPECT_EQ(get(id::triplePreODEnabled), 1.0f);
    EXPECT_EQ(get(id::triplePreODType), 2.0f);
    set(id::tripleCh1Mode, 1);
    // The mode change alone switches the pedal off, with no new channel choice, because channel 1
    // is the selected one.
    EXPECT_EQ(get(id::triplePreODEnabled), -1.0f);
    EXPECT_EQ(get(id::triplePreODType), 2.0f) << "no pedal leaves the type as it was";
}

TEST_F(AmpChannelParametersTest, AModeChangeOfAnotherChannelReappliesTheSelectedChannelsPedal)
{
    set(id::ampTypeIndex, 4);
    set(id::tripleCh3Mode, 2); // Raw: no pedal
    set(id::tripleChannelIndex, 2);
    set(id::triplePreODEnabled, 1); // switched on by hand
    set(id::tripleCh1Mode - 1, 0);  // channel 2 Modern
    // The lookup uses the selected channel, not the one whose mode changed: channel 2's Modern
    // calls for the HM2 and would have left the switch at 1.
    EXPECT_EQ(get(id::triplePreODEnabled), -1.0f) << "channel 3's Raw applies again";
    set(id::triplePreODEnabled, 1);
    set(id::tripleChannelIndex, 2); // the channel already selected re-applies its pedal too
    // Skipping a channel value that has not changed would leave the hand-set 1 in place.
    EXPECT_EQ(get(id::triplePreODEnabled), -1.0f);
}

TEST_F(AmpChannelParametersTest, WhileAnotherAmpIsSelectedChannelsAndModesOnlyStore)
{
    set(id::ampTypeIndex, 3);
    for (const auto& amp : amps)
    {
        set(amp.channel1ModeId - 1, 0);
        set(amp.channelId, 1);
        EXPECT_EQ(get(amp.channelId), 1.0f);
        // Channel 2 in mode 0 would switch the HM2 on if its amp were selected, so -1 shows that
        // the pedal logic did not run.
        EXPECT_EQ(get(amp.switchId), -1.0f) << amp.name;
    }
    applyPosted();
    EXPECT_EQ(model().getChannelIndex(), 1) << "the model follows its parameters while hidden";
    EXPECT_EQ(model().channel2.getMode(), 0);
}

TEST_F(AmpChannelParametersTest, AMetalTrebleChannelPastTheLastIsStoredSelectsChannelThreeAndChangesNoPedal)
{
    set(id::ampTypeIndex, 4);
    set(id::tripleCh3Mode, 0); // Modern: the HM2
    set(id::tripleChannelIndex, 2);
    set(id::triplePreODEnabled, -1); // switched off by hand
    set(id::tripleChannelIndex, 7);
    EXPECT_EQ(get(id::tripleChannelIndex), 7.0f);
    // Channel 3 is in Modern, so clamping 7 to the last channel before the pedal lookup would have
    // switched the HM2 back on.
    EXPECT_EQ(get(id::triplePreODEnabled), -1.0f) << "no channel 8: the player's pedal stays";
    set(id::tripleChannelIndex, 0);
    // The model is moved to channel 1 first, so that index 2 below can come only from the
    // out-of-range value and not from the earlier choice of channel 3.
    applyPosted();
    set(id::tripleChannelIndex, 7.6f);
    applyPosted();
    // The fraction is cut off, 7.6 to 7, but the list does not limit the value to the three
    // channels; the limit is applied on the model's side.
    EXPECT_EQ(get(id::tripleChannelIndex), 7.0f);
    EXPECT_EQ(model().getChannelIndex(), 2) << "the model clamps to channel 3";
}

TEST_F(AmpChannelParametersTest, ChannelValuesReachTheModel)
{
    set(id::tripleChannelIndex, 0);
    applyPosted();
    EXPECT_EQ(model().getChannelIndex(), 0);
    set(id::tripleChannelIndex, 1.99f);
    applyPosted();
    // The value is cut, not rounded: 1.99 selects index 1, where rounding would select 2.
    EXPECT_EQ(model().getChannelIndex(), 1);
    set(id::tripleCh1Mode, 1);
    set(id::tripleCh3Mode, 1);
    // Channel 2 is selected at this point, so both modes go to channels that are not in use, and a
    // single block takes over both.
    applyPosted();
    EXPECT_EQ(model().channel1.getMode(), 1);
    EXPECT_EQ(model().channel3.getMode(), 1);
}

TEST_F(AmpChannelParametersTest, EveryKnobReachesEveryVoicingOfItsChannel)
{
    struct Case
    {
        int parameterId, channel;
        Knob knob;
    };
    // Ids 238..255: the channels' presence, master and gain (channel 3 first), then bass, middle, treble.
    const Case cases[] = {
        { 238, 2, Knob::presence }, { 240, 2, Knob::gain },   { 241, 1, Knob::presence }, { 243, 1, Knob::gain },
        { 244, 0, Knob::presence }, { 246, 0, Knob::gain },   { 247, 2, Knob::bass },     { 248, 2, Knob::middle },
        { 249, 2, Knob::treble },   { 250, 1, Knob::bass },   { 251, 1, Knob::middle },   { 252, 1, Knob::treble },
        { 253, 0, Knob::bass },     { 254, 0, Knob::middle }, { 255, 0, Knob::treble },
    };
    for (const auto& c : cases)
    {
        // Each id gets a value of its own, from 1/3 for id 238 to 6 for id 255, so a knob
        // connected to a neighbour's id fails the check.
        const float v = static_cast<float>(c.parameterId - 237) / 3.0f;
        set(c.parameterId, v);
        applyPosted();
        auto& channel = model().channel(c.channel);
        // Every mode's voicing has its own copy of the control. Setting just the current one would
        // bring back an old knob position after a mode change.
        for (int m = 0; m < channel.numModes(); ++m)
            EXPECT_FLOAT_EQ(channel.voicing(m).control(c.knob).getValue(), v) << c.parameterId << " mode " << m;
    }
    // The three master ids are left out of the table above because the master belongs to the
    // channel and is shared by its modes, so there is no voicing to look through.
    for (const auto& [parameterId, channel] : { std::pair { 239, 2 }, { 242, 1 }, { 245, 0 } })
    {
        set(parameterId, 2.5f);
        applyPosted();
        EXPECT_FLOAT_EQ(model().channel(channel).master.getValue(), 2.5f) << parameterId;
    }
}
