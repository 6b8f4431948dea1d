// The assembled guitar amp: the six heads behind the amp module's selector with the pedals in front
// and the output channels behind, reached through the parameter list as the plug-in reaches them.

#include "AmpModelTestSupport.h"
#include "TestEnvironment.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <gtest/gtest.h>
#include <limits>

namespace id = QOMParamId;
using amptest::noise;

namespace
{
// Holds an instrument, a parameter list and the amp module joined by pointers. Tests that loop
// over rates or heads call SetUp again to get a new list and amp for each pass; the instrument
// stays the same one for the whole test.
class GuitarAmpModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are removed before the list is built and again in TearDown, so that no test
        // starts from what another one stored.
        zorvtest::removeSettings();
        // The list comes first because the amp module is given its pointer.
        list = std::make_unique<QOMParameterList>(nullptr, &instrument, nullptr);
        amp = std::make_unique<NXGuitarAmpModule>(&instrument, list.get());
    }
    void TearDown() override { zorvtest::removeSettings(); }

    /** As the plug-in starts: every parameter at its default, then the rate. */
    void startAt(float rate)
    {
        // The defaults are posted before the reset and the rate, but they take effect with the
        // frame at the end, so a test that reads the amp after this call sees them applied.
        list->initParams();
        amp->reset();
        amp->setSampleRate(rate);
        applyPosted();
    }
    /** The amp module applies what the list posted at its next frame (bypassed, it processes nothing). */
    void applyPosted()
    {
        // One silent frame is enough, and it moves fades and delays on by no more than a single
        // sample.
        float l = 0, r = 0;
        float* channels[2] = { &l, &r };
        amp->process(1, channels);
    }
    // Sets a parameter and runs one frame, so the heads can be read straight afterwards. Calling
    // the list's setParameter alone leaves the change waiting for the next frame.
    void set(int parameterId, float v)
    {
        list->setParameter(parameterId, v);
        applyPosted();
    }

    // Members are destroyed in reverse order, so the amp goes before the list and the instrument
    // whose pointers it holds.
    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    std::unique_ptr<QOMParameterList> list;
    std::unique_ptr<NXGuitarAmpModule> amp;
};

/** Runs a processor over a stereo buffer in blocks. */
void runBlocks(AmpProcessor& p, juce::AudioBuffer<float>& b, int from, int block)
{
    // Works in place and leaves the samples before from untouched. The last block may be shorter:
    // 13230 samples in blocks of 256 make 51 full blocks and one of 174.
    for (int start = from; start < b.getNumSamples(); start += block)
    {
        float* channels[2] = { b.getWritePointer(0, start), b.getWritePointer(1, start) };
        p.process(std::min(block, b.getNumSamples() - start), channels);
    }
}
} // namespace

// This looks at the bare constructors: neither the parameter defaults nor a sample rate have been
// applied.
TEST_F(GuitarAmpModuleTest, AfterConstructionTheTweedPlaysTheFirstMicFadesInAndThePedalsRest)
{
    // Building the amp module also enters it in the list and in the instrument, which is how
    // parameter changes find it.
    EXPECT_EQ(list->ampModule, amp.get());
    EXPECT_EQ(instrument.ampModule, amp.get());
    EXPECT_EQ(amp->ampSelector_.getSelected(), 0);
    EXPECT_FALSE(amp->ampSelector_.isSwitching());
    // The index stays at -1 until a type parameter has been applied, although the selector already
    // stands on head 0.
    EXPECT_EQ(amp->ampTypeIndex_, -1);
    EXPECT_TRUE(amp->micChannel1_.isOn());
    EXPECT_FALSE(amp->micChannel2_.isOn());
    EXPECT_FALSE(amp->roomChannel_.isOn());
    EXPECT_FALSE(amp->diChannel_.isOn());
    EXPECT_FALSE(amp->isEnabled());
    EXPECT_FALSE(amp->pedalModule_.isEnabled());
    EXPECT_EQ(amp->pedalModule_.getSelectedPedal(), 0);
    // Channels count from 0, so 2 is channel 3. The Mesa Double's own index and its inner selector
    // have to agree.
    EXPECT_EQ(amp->ampTriple_.getChannelIndex(), 2);
    EXPECT_EQ(amp->ampDouble_.getChannel(), 2);
    EXPECT_EQ(amp->ampDouble_.selector->getSelected(), 2);
    // The names and the heads are kept apart, so a head added without its name, or the reverse,
    // has to show up here.
    const std::vector<AmpProcessor*> heads { &amp->amp57D_,    &amp->ampTwinReverb_, &amp->ampJC120_,
                                             &amp->ampJCM800_, &amp->ampTriple_,     &amp->ampDouble_ };
    EXPECT_EQ(heads.size(), static_cast<size_t>(NXAmpModule::ampTypeStrings_.size()));
}

TEST_F(GuitarAmpModuleTest, AModelSwitchHoldsTheOldHeadThenCrossfadesLinearlyToTheNew)
{
    // The selector's output against the two heads rendered alone on the same input: the old head
    // alone for 0.1 s, a 0.1 s linear crossfade, then the new head alone.
    for (const float rate : amptest::rates)
    {
        // A new module for each rate, so the second pass starts again from head 0 with no audio
        // behind it.
        SetUp();
        amp->reset();
        amp->setSampleRate(rate);
        // The switch falls on a block boundary, at sample 10240, so the heads rendered alone and
        // the selector see the same blocks.
        constexpr int block = 256, switchAt = 40 * block;
        const int L = static_cast<int>(0.1f * rate);
        // Guards the conversion above: a product just under 4410 would be cut to 4409 and shift
        // the expected fade by a sample.
        EXPECT_EQ(L, rate == 44100.0f ? 4410 : 4800);
        // Three lengths of L follow the switch: the hold, the crossfade and the new head alone.
        const auto input = noise(switchAt + 3 * L, 0.5f);

        NXGuitarAmp57D tweed;
        NXGuitarAmpTwinReverb twang;
        for (AmpProcessor* alone : std::initializer_list<AmpProcessor*> { &tweed, &twang })
        {
            alone->reset();
            alone->setSampleRate(rate);
        }
        auto tweedAlone = input, twangAlone = input;
        runBlocks(tweed, tweedAlone, 0, block);
        // The second head starts from its reset state at the switch, not at the end of the hold.
        // Exact equality after the fade therefore requires the selector to run the new head
        // through the hold as well, while only the old one is heard.
        runBlocks(twang, twangAlone, switchAt, block);

        set(id::ampTypeIndex, 0.0f);
        auto switched = input;
        // This buffer refers to the first switchAt samples of switched without copying them, so
        // runBlocks stops at the switch and its output lands in switched.
        juce::AudioBuffer<float> head(switched.getArrayOfWritePointers(), 2, switchAt);
        runBlocks(amp->ampSelector_, head, 0, block);
        set(id::ampTypeIndex, 1.0f);
        EXPECT_TRUE(amp->ampSelector_.isSwitching());
        runBlocks(amp->ampSelector_, switched, switchAt, block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < switched.getNumSamples(); ++i)
            {
                const float a = tweedAlone.getSample(c, i), b = twangAlone.getSample(c, i),
                            out = switched.getSample(c, i);
                // Negative during the hold, 0 to L - 1 in the crossfade. At 44.1 kHz the fade
                // covers samples 14650 to 19059, and the new head is alone from 19060.
                const int intoFade = i - switchAt - L;
                if (intoFade < 0)
                    ASSERT_EQ(out, a) << rate << " Hz, sample " << i << ": the old head alone";
                else if (intoFade >= L)
                    ASSERT_EQ(out, b) << rate << " Hz, sample " << i << ": the new head alone";
                else
                {
                    const float g = static_cast<float>(intoFade) / static_cast<float>(L);
                    // The gain moves by 1/L per sample, so the tolerance allows the ramp to sit up
                    // to two samples off, plus a little for rounding.
                    ASSERT_NEAR(out, a + g * (b - a), 2.0f * std::abs(b - a) / static_cast<float>(L) + 1e-6f)
                        << rate << " Hz, sample " << i << ": the linear crossfade";
                }
            }
        EXPECT_FALSE(amp->ampSelector_.isSwitching());
    }
}

TEST_F(GuitarAmpModuleTest, AmpTypeIsClampedToTheSixHeadsAndCrossfadesOnlyOnAChange)
{
    startAt(48000.0f);
    struct Case
    {
        float value;
        int head;
        bool switches;
    };
    // Each case starts from the head the one before it left, so the order matters: -3 becomes 0
    // and switches because head 2 was playing, 9 becomes 5, and the 5 after it changes nothing.
    for (const auto& c : { Case { 2, 2, true }, Case { 2, 2, false }, Case { -3, 0, true }, Case { 9, 5, true },
                           Case { 5, 5, false }, Case { 0, 0, true } })
    {
        set(id::ampTypeIndex, c.value);
        EXPECT_EQ(amp->ampSelector_.getSelected(), c.head) << c.value;
        EXPECT_EQ(amp->ampTypeIndex_, c.head) << c.value;
        EXPECT_EQ(NXAmpModule::ampTypeStrings_[c.head], NXAmpModule::ampTypeStrings_[amp->ampTypeIndex_]);
        EXPECT_EQ(amp->ampSelector_.isSwitching(), c.switches) << c.value;
        // Let the change-over finish before the next case.
        juce::AudioBuffer<float> quiet(2, 48000);
        quiet.clear();
        // One second of silence at 48 kHz is well past the 0.2 s that hold and crossfade take.
        // Driving the selector itself moves the change-over on whether or not the module is
        // enabled.
        runBlocks(amp->ampSelector_, quiet, 0, 512);
    }
    EXPECT_EQ(NXAmpModule::ampTypeStrings_[0], "57 Tweed");
    EXPECT_EQ(NXAmpModule::ampTypeStrings_[5], "Mesa Double");
}

TEST_F(GuitarAmpModuleTest, EveryHeadParameterReachesItsHead)
{
    startAt(44100.0f);
    using Read = std::function<float(NXGuitarAmpModule&)>;
    // The expected reading is kept apart from the value sent, because some parameters are limited,
    // converted or turned into a switch on the way.
    struct Case
    {
        int parameterId;
        float value;
        Read read;
        float expected;
    };
    using K = NXGuitarAmpDouble::Knob;
    // Builds the reader for one knob of one channel, counted from 0. It captures by value because
    // the reader is called long after this lambda has returned.
    const auto knob = [](int channel, K k)
    { return [=](NXGuitarAmpModule& m) { return m.ampDouble_.getKnob(channel, k); }; };
    // Turns switches into 0 or 1, so they fit the same table as the knobs.
    const auto flag = [](bool b) { return b ? 1.0f : 0.0f; };
    // The rows run in order on one amp, and what they set stays set: the checks after the loop
    // rely on the 7 sent to id 265 and on mode 2 of channel 3. Neighbouring knobs get different
    // values, so two swapped ids show up. Other rows try conversions and limits: Jazz speed 0
    // reads 0.001, depth -4 reads 0, and channel 7 reads 2.
    const std::vector<Case> cases {
        { id::tweedTone, 9, [](auto& m) { return m.amp57D_.tone.getValue(); }, 9 },
        { id::tweedGain, 11, [](auto& m) { return m.amp57D_.volume.getValue(); }, 11 },
        { id::tweedMaster, 2, [](auto& m) { return m.amp57D_.master.getValue(); }, 2 },
        { id::twangVolume, 7, [](auto& m) { return m.ampTwinReverb_.volume.getValue(); }, 7 },
        { id::twangTreble, 8, [](auto& m) { return m.ampTwinReverb_.treble.getValue(); }, 8 },
        { id::twangMid, 2, [](auto& m) { return m.ampTwinReverb_.middle.getValue(); }, 2 },
        { id::twangBass, 3, [](auto& m) { return m.ampTwinReverb_.bass.getValue(); }, 3 },
        { id::twangBright, 1, [=](auto& m) { return flag(m.ampTwinReverb_.isBright()); }, 1 },
        { id::twangMaster, 4, [](auto& m) { return m.ampTwinReverb_.master.getValue(); }, 4 },
        { id::jazzBright, 1, [=](auto& m) { return flag(m.ampJC120_.fundamentalEQ.isBright()); }, 1 },
        { id::jazzVolume, 6, [](auto& m) { return m.ampJC120_.volume.getValue(); }, 6 },
        { id::jazzTreble, 1, [](auto& m) { return m.ampJC120_.treble.getValue(); }, 1 },
        { id::jazzMid, 9, [](auto& m) { return m.ampJC120_.middle.getValue(); }, 9 },
        { id::jazzBass, 8, [](auto& m) { return m.ampJC120_.bass.getValue(); }, 8 },
        { id::jazzMaster, 3, [](auto& m) { return m.ampJC120_.master.getValue(); }, 3 },
        { id::jazzDistortion, 0.099f, [=](auto& m) { return flag(m.ampJC120_.distortionSwitch.isEnabled()); }, 0 },
        { id::jazzDistortion, 0.1f, [=](auto& m) { return flag(m.ampJC120_.distortionSwitch.isEnabled()); }, 1 },
        { id::jazzDistortion, 0.1f, [](auto& m) { return m.ampJC120_.distortion.getValue(); }, 0.1f },
        { id::jazzSpeed, 0, [](auto& m) { return m.ampJC120_.chorus.getModFrequency(); }, 0.001f },
        { id::jazzSpeed, 10, [](auto& m) { return m.ampJC120_.chorus.getModFrequency(); }, 0.3f },
        { id::jazzDepth, 10, [](auto& m) { return m.ampJC120_.chorus.getModDepth(); }, 0.3f },
        { id::jazzDepth, -4, [](auto& m) { return m.ampJC120_.chorus.getModDepth(); }, 0.0f },
        { id::jazzChorus, 1, [=](auto& m) { return flag(m.ampJC120_.chorusSwitch.isEnabled()); }, 1 },
        { id::jazzChorus, 0, [=](auto& m) { return flag(m.ampJC120_.chorusSwitch.isEnabled()); }, 0 },
        { id::lead800Presence, 1, [](auto& m) { return m.ampJCM800_.presence.getValue(); }, 1 },
        { id::lead800Bass, 2, [](auto& m) { return m.ampJCM800_.bass.getValue(); }, 2 },
        { id::lead800Mid, 3, [](auto& m) { return m.ampJCM800_.middle.getValue(); }, 3 },
        { id::lead800Treble, 4, [](auto& m) { return m.ampJCM800_.treble.getValue(); }, 4 },
        { id::lead800Master, 6, [](auto& m) { return m.ampJCM800_.master.getValue(); }, 6 },
        { id::lead800Preamp, 7, [](auto& m) { return m.ampJCM800_.volume.getValue(); }, 7 },
        // The Lead 800's pre-overdrive switch brings in its post EQ even while another head plays.
        { id::lead800PreODEnabled, 1, [=](auto& m) { return flag(m.ampJCM800_.postEQSwitch.isEnabled()); }, 1 },
        { id::lead800PreODEnabled, 0, [=](auto& m) { return flag(m.ampJCM800_.postEQSwitch.isEnabled()); }, 0 },
        // The Mesa Double's ids: presence, master, gain of channels 3, 2, 1, then bass, mid, treble.
        { 260, 1, knob(2, K::presenceKnob), 1 },
        { 261, 2, knob(2, K::masterKnob), 2 },
        { 262, 3, knob(2, K::gainKnob), 3 },
        { 263, 4, knob(1, K::presenceKnob), 4 },
        { 264, 6, knob(1, K::masterKnob), 6 },
        { 265, 7, knob(1, K::gainKnob), 7 },
        { 266, 8, knob(0, K::presenceKnob), 8 },
        { 267, 9, knob(0, K::masterKnob), 9 },
        { 268, 1.5f, knob(0, K::gainKnob), 1.5f },
        { 269, 2.5f, knob(2, K::bassKnob), 2.5f },
        { 270, 3.5f, knob(2, K::middleKnob), 3.5f },
        { 271, 4.5f, knob(2, K::trebleKnob), 4.5f },
        { 272, 6.5f, knob(1, K::bassKnob), 6.5f },
        { 273, 7.5f, knob(1, K::middleKnob), 7.5f },
        { 274, 8.5f, knob(1, K::trebleKnob), 8.5f },
        { 275, 9.5f, knob(0, K::bassKnob), 9.5f },
        { 276, 0.5f, knob(0, K::middleKnob), 0.5f },
        { id::doubleLastKnob, 0.25f, knob(0, K::trebleKnob), 0.25f },
        { id::doubleChannelIndex, 1, [](auto& m) { return float(m.ampDouble_.getChannel()); }, 1 },
        { id::doubleChannelIndex, 7, [](auto& m) { return float(m.ampDouble_.getChannel()); }, 2 },
        { id::doubleCh3Mode, 2, [](auto& m) { return float(m.ampDouble_.getMode(2)); }, 2 },
        { id::doubleCh1Mode - 1, 1, [](auto& m) { return float(m.ampDouble_.getMode(1)); }, 1 },
        { id::doubleCh1Mode, 1, [](auto& m) { return float(m.ampDouble_.getMode(0)); }, 1 },
        { id::doubleCh1Mode, 1, [=](auto& m) { return flag(m.ampDouble_.channel1->postEQ.bright.isEnabled()); }, 0 },
        { id::doubleCh1Mode, 0, [=](auto& m) { return flag(m.ampDouble_.channel1->postEQ.bright.isEnabled()); }, 1 },
    };
    for (const auto& c : cases)
    {
        set(c.parameterId, c.value);
        EXPECT_FLOAT_EQ(c.read(*amp), c.expected) << "id " << c.parameterId << " = " << c.value;
    }
    // A rate change rebuilds the Mesa Double's channels with what the parameters set.
    amp->setSampleRate(48000.0f);
    // The stored knob and the rebuilt channel object are read separately, since a rebuild could
    // keep the first and leave the second at its default.
    EXPECT_FLOAT_EQ(amp->ampDouble_.getKnob(1, K::gainKnob), 7.0f);
    EXPECT_FLOAT_EQ(amp->ampDouble_.channel2->gain.getValue(), 7.0f);
    EXPECT_EQ(amp->ampDouble_.getMode(2), 2);
}

TEST_F(GuitarAmpModuleTest, SelectingTheMetalTrebleOrTheMesaDoubleRunsItsChannelLogic)
{
    startAt(44100.0f);
    // Both channel amps default to channel 3 in Modern: the HM2 preset.
    struct Case
    {
        float type;
        int switchId, typeId;
    };
    // Each row pairs a channel amp with its own pedal switch and pedal type parameters.
    for (const auto& c : { Case { 4, id::triplePreODEnabled, id::triplePreODType },
                           Case { 5, id::doublePreODEnabled, id::doublePreODType } })
    {
        set(id::ampTypeIndex, 0.0f);
        EXPECT_EQ(list->getParameter(c.switchId), -1.0f);
        set(id::ampTypeIndex, c.type);
        // The preset is written back to the parameter list, so the list and the pedal module agree
        // on pedal 3. An off switch reads -1 there, not 0.
        EXPECT_EQ(list->getParameter(c.switchId), 1.0f) << c.type;
        EXPECT_EQ(list->getParameter(c.typeId), 3.0f) << c.type;
        EXPECT_TRUE(amp->pedalModule_.isEnabled());
        EXPECT_EQ(amp->pedalModule_.getSelectedPedal(), 3);
        // Back on the 57 Tweed: its switch is off, so the pedals rest again.
        set(id::ampTypeIndex, 0.0f);
        EXPECT_FALSE(amp->pedalModule_.isEnabled());
        // Selecting the head turned its switch on, so it is cleared again. The change waits in the
        // list until the next set runs a frame.
        list->setParameter(c.switchId, 0.0f);
    }
}

TEST_F(GuitarAmpModuleTest, EveryHeadModeAndPedalStaysFiniteAndBelowPlus24dBOnFullScaleNoise)
{
    struct Setting
    {
        // An id of -1 marks a head without channels or modes, for which just the type is set.
        int type, channelId, channel, modeId, mode;
    };
    // Twenty settings in all: four plain heads, and for each of the two channel amps two modes on
    // channel 1 and three on channels 2 and 3.
    std::vector<Setting> settings;
    for (int type = 0; type < 4; ++type)
        settings.push_back({ type, -1, 0, -1, 0 });
    // The mode ids run backwards from channel 1: channel index 2 has the id of channel 1 minus 2.
    for (const auto& [type, channelId, channel1ModeId] : { std::tuple { 4, id::tripleChannelIndex, id::tripleCh1Mode },
                                                           { 5, id::doubleChannelIndex, id::doubleCh1Mode } })
        for (int channel = 0; channel < 3; ++channel)
            for (int mode = 0; mode < (channel == 0 ? 2 : 3); ++mode)
                settings.push_back({ type, channelId, channel, channel1ModeId - channel, mode });

    // 24 dB is a factor of about 15.8, measured against noise that reaches full scale.
    const float limit = juce::Decibels::decibelsToGain(24.0f);
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        // The module is rebuilt for each rate but not between settings, so moving from one head,
        // mode or pedal to the next while sounding is part of the test.
        SetUp();
        startAt(rate);
        set(id::ampEnabled, 1.0f);
        for (const auto& s : settings)
        {
            set(id::ampTypeIndex, static_cast<float>(s.type));
            if (s.channelId >= 0)
            {
                set(s.channelId, static_cast<float>(s.channel));
                set(s.modeId, static_cast<float>(s.mode));
            }
            // -1 stands for the pedals off.
            for (int pedal = -1; pedal < NXGuitarPedalModule::numPedals; ++pedal)
            {
                // The pedal after the amp's own choice: on with each of the four, or off.
                amp->post<&SwitchableAmpProcessor::setEnabled>(amp->pedalModule_, pedal >= 0 ? 1.0f : 0.0f);
                if (pedal >= 0)
                    amp->post<&NXGuitarPedalModule::selectPedal>(amp->pedalModule_, static_cast<float>(pedal));
                // Each run lasts 60 ms and has its own seed, 6 for the pedals off and one more for
                // each pedal. What was posted above takes effect in the first block.
                auto buffer = noise(static_cast<int>(rate * 0.06f), 1.0f, pedal + 7);
                runBlocks(*amp, buffer, 0, 512);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                    {
                        const float x = buffer.getSample(c, i);
                        // An assertion ends the test at the first bad sample; an expectation would
                        // go on and report thousands.
                        ASSERT_TRUE(std::isfinite(x)) << rate << " Hz, head " << s.type << " mode id " << s.modeId
                                                      << " = " << s.mode << ", pedal " << pedal;
                        ASSERT_LE(std::abs(x), limit) << rate << " Hz, head " << s.type << " mode id " << s.modeId
                                                      << " = " << s.mode << ", pedal " << pedal;
                    }
            }
        }
    }
}

// The steps cover how solos and mutes combine: a solo hides the mutes set by hand, clearing it
// brings them back, and a hand mute during a solo rewrites the solo flags.
TEST_F(GuitarAmpModuleTest, SoloAndMuteSwitchTheFourChannelsAsTheMixerShowsThem)
{
    // The defaults are applied without a sample rate, so that the module has not been prepared
    // when the first solo arrives.
    list->initParams();
    applyPosted();
    using On = std::array<bool, 4>; // Mic1, Mic2, Room, DI
    const auto channels = [this] {
        return On { amp->micChannel1_.isOn(), amp->micChannel2_.isOn(), amp->roomChannel_.isOn(),
                    amp->diChannel_.isOn() };
    };
    // Before the first preparation a solo only stores its flag.
    set(id::firstChannelSolo + 1, 1.0f);
    EXPECT_EQ(channels(), (On { true, false, false, false }));
    set(id::firstChannelSolo + 1, 0.0f);
    // Set by hand in place of a real preparation; from here on a solo acts on the channels.
    list->firstPreparation = 1;

    struct Step
    {
        const char* what;
        int parameterId;
        float value;
        On expected;
    };
    // The steps build on each other and cannot be reordered. The ids count from the first channel
    // in the order of On, so +2 is the room and +3 the DI. Mute all off turns on all four
    // channels, not the set that was playing before.
    const Step steps[] = {
        { "the room unmuted by hand", id::firstChannelMute + 2, 0, { true, false, true, false } },
        { "Mic2 soloed", id::firstChannelSolo + 1, 1, { false, true, false, false } },
        { "the solo cleared: the hand-set mutes return", id::firstChannelSolo + 1, 0, { true, false, true, false } },
        { "the DI soloed", id::firstChannelSolo + 3, 1, { false, false, false, true } },
        { "Mic1 unmuted by hand during the solo", id::firstChannelMute, 0, { true, false, false, true } },
        { "Mute all", id::muteAll, 1, { false, false, false, false } },
        { "Mute all off", id::muteAll, 0, { true, true, true, true } },
        { "Solo all", id::soloAll, 1, { true, true, true, true } },
    };
    for (const auto& s : steps)
    {
        set(s.parameterId, s.value);
        EXPECT_EQ(channels(), s.expected) << s.what;
        // By now Mic1 and the DI are heard, so their solo flags read 1 while Mic2 reads -1,
        // although the DI was the one soloed.
        if (s.parameterId == id::firstChannelMute)
        {
            // A hand mute during a solo makes every solo flag the opposite of its mute flag.
            EXPECT_EQ(list->getParameter(id::firstChannelSolo), 1.0f);
            EXPECT_EQ(list->getParameter(id::firstChannelSolo + 1), -1.0f);
            EXPECT_EQ(list->getParameter(id::firstChannelSolo + 3), 1.0f);
        }
    }
    EXPECT_EQ(list->getParameter(id::firstChannelMute + 1), -1.0f) << "an internal switch reads back as -1 or 1";

    // The last response of the table: cabinet 6 with microphone 7; Mic2 keeps its microphone.
    set(id::cabinetTypeIndex, 6.0f);
    set(id::cabinetMic1Index, 7.0f);
    // The index is cabinet * 8 + microphone, both from 0: 6 * 8 + 7 = 55 for Mic1, and 49 for
    // Mic2, whose microphone is still 1.
    EXPECT_EQ(amp->micChannel1_.cabinet.getCurrentIndex(), 55);
    EXPECT_EQ(amp->micChannel2_.cabinet.getCurrentIndex(), 6 * 8 + 1);
}

TEST_F(GuitarAmpModuleTest, KnobMovesMadeWhileAudioIsStoppedAreAllKeptAtTheirLastValue)
{
    // Hosts stop processing while presets are browsed: far more changes than frames.
    startAt(44100.0f);
    // 2200 changes pass without a single frame, so a queue of limited length that dropped the
    // newest entries would lose the values set after the loop.
    for (int k = 0; k < 1100; ++k)
    {
        list->setParameter(id::tweedMaster, 1.0f + static_cast<float>(k % 10));
        list->setParameter(id::lead800Master, 1.0f + static_cast<float>(k % 7));
    }
    // The loop ends on 10 and 1, so 11.5 and 3 can be read below only if the very last changes
    // arrived.
    list->setParameter(id::tweedMaster, 11.5f);
    list->setParameter(id::lead800Master, 3.0f);
    // One frame has to deliver both values, and at most one of these two heads is the selected
    // one.
    applyPosted();
    EXPECT_EQ(amp->amp57D_.master.getValue(), 11.5f);
    EXPECT_EQ(amp->ampJCM800_.master.getValue(), 3.0f);
}

TEST_F(GuitarAmpModuleTest, ANonFiniteSampleNeverLeavesTheAmpAndEveryHeadPlaysOn)
{
    constexpr float rate = 48000.0f;
    constexpr int block = 512;
    for (int head = 0; head < NXAmpModule::ampTypeStrings_.size(); ++head)
    {
        // A new module for each head, so that a bad state left by one head cannot spoil the next.
        SetUp();
        startAt(rate);
        set(id::ampTypeIndex, static_cast<float>(head));
        set(id::ampEnabled, 1.0f);
        auto audio = noise(static_cast<int>(0.45f * rate) + 3 * block, 0.3f);
        const int bad = static_cast<int>(0.45f * rate) + 100; // after the switch-on fade
        // The left channel gets a NaN and the right an infinity one sample later, both in the
        // block from 21504 to 22015. The processing is in place, so they stay in the buffer unless
        // the amp replaces them.
        audio.setSample(0, bad, std::numeric_limits<float>::quiet_NaN());
        audio.setSample(1, bad + 1, std::numeric_limits<float>::infinity());
        runBlocks(*amp, audio, 0, block);
        const juce::String name = NXAmpModule::ampTypeStrings_[head];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(audio.getSample(c, i))) << name << " channel " << c << " sample " << i;
        // The last 512 samples start at 22624, 608 samples after the block with the bad input has
        // ended, so the head must be sounding again by then.
        const int lastBlock = audio.getNumSamples() - block;
        // Finite output alone would also fit an amp that fell silent for good. The input noise has
        // an RMS of about 0.17, far above this bound.
        EXPECT_GT(audio.getRMSLevel(0, lastBlock, block), 1e-3f) << name << " plays on";
    }
}
