// The Mesa Double model and its channels: voicing selection, knob curves, the quiet warm start in
// every channel and mode (the right channel's stage lent the left one's), the rebuild on a rate
// change and the build deferred to the preparation.

#include "../dsp/AmpRenderRig.h"
#include "SoundMeasures.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/circuits/TriodeTableCache.h"
#include <gtest/gtest.h>

using namespace MesaDouble3CH;
using namespace zorvtest;

namespace
{
/** The level in dB the master applies once its ramp has settled. */
float masterDb(MasterControl& master, float knob, float rate)
{
    // Fed with ones, the master gives its gain itself as output, and after a second the last
    // sample is the settled value: 0.1 reads as -20 dB. The knob stays where this call put it.
    master.setValue(knob);
    std::vector<float> block(static_cast<size_t>(rate), 1.0f);
    master.process(static_cast<int>(block.size()), block.data());
    return 20.0f * std::log10(block.back());
}

/** The largest output over one second of silence, mono. */
float loudestOfSilence(AmpProcessor& p, float rate)
{
    // Counts from the first sample on, with no time allowed for settling, so a thump at the start
    // shows.
    std::vector<float> block(512);
    float loudest = 0.0f;
    // Whole blocks are played, so the second is rounded up: at 44100 Hz, 87 blocks make 44544
    // samples.
    for (int done = 0; done < static_cast<int>(rate); done += 512)
    {
        // The block holds the last output by now, as process() works in place, and must be
        // silenced again.
        std::fill(block.begin(), block.end(), 0.0f);
        p.process(512, block.data());
        // std::max would pass over a NaN, because comparisons with it are false; counting it as
        // 1e9 makes the test fail instead.
        for (float y : block)
            loudest = std::max(loudest, std::isfinite(y) ? std::abs(y) : 1e9f);
    }
    return loudest;
}

// The tree's state as text. Equal texts before and after a block show that the block did not run
// through that tree.
juce::String snapshot(WDFTree& tree)
{
    return tree.get_xml_status()->toString();
}
} // namespace

TEST(MesaDoubleChannel1, StartsInPushAndRunsOnlyTheSelectedVoicing)
{
    DualRectifierCh1 channel(48000.0f);
    EXPECT_FALSE(channel.isClean());
    EXPECT_FALSE(channel.postEQ.bright.isEnabled());
    // Both process() calls below use this buffer, so the second one plays the output of the first.
    // The test needs a moving signal there, not a particular one.
    auto sine = AmpRenderRig::sine(48000.0, 220.0, 512, 0.2f);
    // Taken before any audio: if the idle Clean path were run along with Push, its state would
    // move and the comparison after the block would fail.
    const auto cleanBefore = snapshot(channel.cleanPath.v1a[0]);
    channel.process(512, sine.getArrayOfWritePointers());
    EXPECT_EQ(snapshot(channel.cleanPath.v1a[0]), cleanBefore);

    // Mode 1 is Clean, the second of the mode names checked at the end.
    channel.setMode(1);
    EXPECT_TRUE(channel.isClean());
    const auto pushedBefore = snapshot(channel.pushedPath.v1a[0]);
    channel.process(512, sine.getArrayOfWritePointers());
    EXPECT_EQ(snapshot(channel.pushedPath.v1a[0]), pushedBefore);
    // The Clean tree has moved now that it plays, which proves that the snapshots above would have
    // noticed it running.
    EXPECT_NE(snapshot(channel.cleanPath.v1a[0]), cleanBefore);

    // Going back to Push is not the same as starting in it: a new channel has the bright filter
    // off, while choosing mode 0 turns it on. The test holds both.
    channel.setMode(0);
    EXPECT_TRUE(channel.postEQ.bright.isEnabled());
    EXPECT_EQ(DualRectifierCh1::modeNames_, juce::StringArray({ "Push", "Clean" }));
}

TEST(MesaDoubleChannel1, AStageLentItsTwinsRestingStatePlaysAsOneSettledAlone)
{
    // The right channel's last stage takes the left one's settled waves instead of settling again.
    const float rate = circuitRate(48000.0f);
    // The left stage must be built before the twin, which is handed its address. The third stage,
    // alone, settles by itself and serves as the reference.
    Ch1V1b left(rate, false), alone(rate, false);
    Ch1V1b twin(rate, false, &left);
    auto x = AmpRenderRig::sine(rate, 220.0, 2048, 4.0f);
    // The copy is made before either stage plays, since both overwrite their input.
    juce::AudioBuffer<float> y(x);
    twin.process(x.getNumSamples(), x.getWritePointer(0));
    alone.process(y.getNumSamples(), y.getWritePointer(0));
    // Equality is exact, so a lent state that differs in its last digits from a settled one can
    // fail here.
    for (int i = 0; i < x.getNumSamples(); ++i)
        ASSERT_EQ(x.getSample(0, i), y.getSample(0, i)) << "sample " << i;
}

TEST(MesaDoubleChannels, MasterCurvesFollowTheirKnobs)
{
    const float rate = 44100.0f;
    DualRectifierCh1 one(rate);
    DualRectifierCh2 two(rate);
    DualRectifierCh3 three(rate);
    struct Row
    {
        // A reference, so that masterDb turns the master of the channel itself.
        MasterControl& master;
        float at0, at5, at10;
    };
    // Channels 2 and 3 follow one shape, 18 dB up over the lower half of the knob and 9 dB over
    // the upper, with channel 2 lying 5 dB below. Channel 1 climbs 18 dB and then 22.5.
    for (const Row& row : { Row { one.master, -61.5f, -43.5f, -21.0f }, Row { two.master, -73, -55, -46 },
                            Row { three.master, -68, -50, -41 } })
    {
        EXPECT_NEAR(masterDb(row.master, 0.0f, rate), row.at0, 0.01f);
        EXPECT_NEAR(masterDb(row.master, 5.0f, rate), row.at5, 0.01f);
        EXPECT_NEAR(masterDb(row.master, 10.0f, rate), row.at10, 0.01f);
    }
}

TEST(MesaDoubleChannels, ToneAndGainKnobsMoveTheirFilters)
{
    DualRectifierCh2 two(48000.0f);
    DualRectifierCh3 three(48000.0f);
    // The middle band is flat on a new channel. The knob's reach is uneven around that point, 9 dB
    // down and 6 dB up.
    EXPECT_EQ(three.postMod.filters[2]->getGain(), 0.0f);
    three.mid.setValue(0.0f);
    EXPECT_NEAR(three.postMod.filters[2]->getGain(), -9.0f, 1e-4f);
    three.mid.setValue(10.0f);
    EXPECT_NEAR(three.postMod.filters[2]->getGain(), 6.0f, 1e-4f);
    // One knob serves several voicings: a single call must move the filters of both the raw and
    // the modern path, each with its own range.
    two.mid.setValue(10.0f);
    EXPECT_NEAR(two.postRaw.filters[3]->getGain(), 9.0f, 1e-4f);
    EXPECT_NEAR(two.postMod.filters[5]->getGain(), 6.0f, 1e-4f);

    // The gain knob acts from 1.5 up and spreads 3 dB over the 8.5 steps to 10. At the default of
    // 5 that is 3.5 / 8.5 of 3 dB, or 1.24 dB, so the filter stands at -28.76 dB.
    EXPECT_NEAR(three.preMod.filters[0]->getGain(), -30.0f + 3.0f * 3.5f / 8.5f, 1e-3f);
    // Up to 1.5 the filter must stay at -30 dB; the slope carried on down to 0 would give -30.53.
    for (float knob : { 0.0f, 1.0f, 1.5f })
    {
        three.gain.setValue(knob);
        EXPECT_NEAR(three.preMod.filters[0]->getGain(), -30.0f, 1e-4f) << knob;
    }
    three.gain.setValue(10.0f);
    EXPECT_NEAR(three.preMod.filters[0]->getGain(), -27.0f, 1e-4f);
    // The gain knob moves this filter's frequency as well as the level of the first one.
    EXPECT_NEAR(three.preMod.filters[4]->getFrequency(), 1300.0f, 0.5f);
    two.gain.setValue(10.0f);
    EXPECT_NEAR(two.preVin.filters[3]->getGain(), 4.8f, 1e-4f);
    EXPECT_NEAR(two.preVin.filters[3]->getFrequency(), 1100.0f, 0.5f);
}

TEST(MesaDoubleChannels, AModeOutsideTheListLeavesOnlyTheMaster)
{
    DualRectifierCh3 three(44100.0f);
    // The modes in use are 0, 1 and 2. With 3 no voicing runs, so the ones come out at the
    // master's own -50 dB, its level at the default knob position of 5.
    three.mode = 3;
    std::vector<float> ones(44100, 1.0f);
    three.process(44100, ones.data());
    EXPECT_NEAR(20.0f * std::log10(ones.back()), -50.0f, 0.01f);
}

TEST(MesaDoubleChannels, TheRawVoicingOfChannel2RampsUpOneDecibel)
{
    DualRectifierCh2 two(44100.0f);
    // A tenth of a second, the length of the ramp. The middle sample shows that the gain rises in
    // a straight line, to 1.061 at the half; a rise even in decibels would pass 1.059 there,
    // outside the tolerance.
    std::vector<float> ones(4410, 1.0f);
    two.postRaw.fixed.process(4410, ones.data());
    EXPECT_NEAR(ones.front(), 1.0f, 1e-4f);
    EXPECT_NEAR(ones[2205], 1.0f + 0.5f * 0.1220185f, 1e-3f);
    EXPECT_NEAR(ones.back(), 1.1220185f, 1e-4f);
    EXPECT_FLOAT_EQ(two.postRaw.fixed.getCurrentValue(), 1.1220185f);
}

TEST(MesaDoubleChannels, ZeroInputStaysQuietFromTheFirstSampleInEveryChannelAndMode)
{
    // The circuits are built for the rate, so their resting state has to be right at each one. The
    // limit of 1e-3 is -60 dB.
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (int mode : { 0, 1 })
        {
            // A new channel for each mode, so that each is heard from its own first sample and not
            // after another mode has run.
            DualRectifierCh1 one(rate);
            one.setMode(mode);
            EXPECT_LT(loudestOfSilence(one, rate), 1e-3f) << "channel 1 mode " << mode << " at " << rate;
        }
        for (unsigned mode : { 0u, 1u, 2u })
        {
            DualRectifierCh2 two(rate);
            two.mode = mode;
            EXPECT_LT(loudestOfSilence(two, rate), 1e-3f) << "channel 2 mode " << mode << " at " << rate;
            DualRectifierCh3 three(rate);
            three.mode = mode;
            EXPECT_LT(loudestOfSilence(three, rate), 1e-3f) << "channel 3 mode " << mode << " at " << rate;
        }
    }
}

TEST(MesaDoubleModel, ARateChangeRebuildsAndKeepsEveryKnobAndMode)
{
    NXGuitarAmpDouble amp;
    // Channels count from zero in these calls, so 2 is the third channel, while the member
    // channel2 answers to index 1.
    EXPECT_EQ(amp.getChannel(), 2);
    EXPECT_EQ(amp.selector->getSelected(), 2);
    amp.setKnob(1, NXGuitarAmpDouble::gainKnob, 8.0f);
    amp.setKnob(1, NXGuitarAmpDouble::middleKnob, 2.5f);
    amp.setMode(1, 2);
    amp.setMode(0, 1);
    amp.selectChannel(1);
    // Kept to tell whether the channel object was replaced. It must not be dereferenced after the
    // change to 96000 Hz.
    auto* before = amp.channel2.get();
    amp.setSampleRate(44100.0f);
    EXPECT_EQ(amp.channel2.get(), before) << "the same rate changes nothing";

    amp.setSampleRate(96000.0f);
    EXPECT_NE(amp.channel2.get(), before);
    EXPECT_EQ(amp.getSampleRate(), 96000.0f);
    // The rebuild must carry over the selected channel too, not just what is stored inside the
    // channels.
    EXPECT_EQ(amp.selector->getSelected(), 1);
    EXPECT_EQ(amp.channel2->gain.getValue(), 8.0f);
    EXPECT_EQ(amp.channel2->mid.getValue(), 2.5f);
    EXPECT_EQ(amp.channel2->mode, 2u);
    EXPECT_TRUE(amp.channel1->isClean());
    // A knob nobody turned must come back at its default.
    EXPECT_EQ(amp.channel3->gain.getValue(), 5.0f);
}

TEST(MesaDoubleModel, SoundsTheSameAfterARoundTripThroughAnotherRate)
{
    auto configure = [](NXGuitarAmpDouble& amp)
    {
        amp.setKnob(2, NXGuitarAmpDouble::gainKnob, 7.0f);
        amp.setKnob(2, NXGuitarAmpDouble::trebleKnob, 8.0f);
        amp.setMode(2, 1);
    };
    // The first amp is rebuilt twice after its knobs are set and the second gets the same settings
    // without the detour, so a setting lost or applied twice on the way shows as a difference in
    // level.
    NXGuitarAmpDouble travelled, stayed;
    configure(travelled);
    travelled.setSampleRate(48000.0f);
    travelled.setSampleRate(44100.0f);
    configure(stayed);
    AmpRenderRig a(travelled, 44100.0, 256), b(stayed, 44100.0, 256);
    const auto input = AmpRenderRig::sine(44100.0, 196.0, 44100, 0.2f);
    const auto x = a.render(input, {}), y = b.render(input, {});
    // Half a second is skipped before measuring, so the start of each amp does not weigh on its
    // level.
    const int tail = 22050;
    const double levelA = rmsDb(x.getReadPointer(0) + tail, static_cast<size_t>(tail));
    const double levelB = rmsDb(y.getReadPointer(0) + tail, static_cast<size_t>(tail));
    EXPECT_NEAR(levelA, levelB, 0.1);
}

TEST(MesaDoubleModel, ChannelThreeDistortsAGuitarLevelSineAtAPlayableLevel)
{
    NXGuitarAmpDouble amp;
    AmpRenderRig rig(amp, 44100.0, 256);
    const auto out = rig.render(AmpRenderRig::sine(44100.0, 330.0, 44100, 0.1f), {});
    // The second half of the one-second render, clear of the start.
    const float* y = out.getReadPointer(0) + 22050;
    const size_t frames = 22050;
    const double level = rmsDb(y, frames);
    EXPECT_GT(level, -40.0);
    EXPECT_LT(peakDb(y, frames), 6.0);
    const auto windowed = blackmanHarris(y, frames);
    const double fundamental = magnitudeAt(windowed, 330.0, 44100.0);
    // The second and third harmonics together must exceed a fifth of the 330 Hz fundamental, about
    // -14 dB.
    const double harmonics = magnitudeAt(windowed, 660.0, 44100.0) + magnitudeAt(windowed, 990.0, 44100.0);
    EXPECT_GT(harmonics, 0.2 * fundamental) << "a high-gain channel adds strong harmonics";
}

TEST(MesaDoubleModel, AsksForItsTablesOnlyOncePreparedAndAgainAfterARateChange)
{
    // A host that builds an instance to scan it never makes the model read tens of megabytes.
    auto& cache = TriodeTableCache::instance();
    // Asks the cache for the slot with the key the stage should have used: the table's name, its
    // wave ranges and the stage's port resistances. A prepared stage must hold that same pointer.
    const auto sharedSlot = [&cache](Ch3V1a& stage)
    {
        return cache.acquire("dualRectifier.ch3.v1a.nonraw.lktable.dat", Ch3V1a::wvrsForNonRawMode_,
                             stage.portResistances());
    };

    NXGuitarAmpDouble amp;
    auto& first = amp.channel3->core.common.v1a[0];
    EXPECT_NE(first.getTable(), sharedSlot(first)) << "built, not prepared: no table asked for";

    amp.prepareTables();
    EXPECT_EQ(amp.channel3->core.common.v1a[0].getTable(), sharedSlot(amp.channel3->core.common.v1a[0]));
    // The right side's stage shares the left one's table instead of holding a second copy.
    EXPECT_EQ(amp.channel1->pushedPath.v1a[1].getTable(), amp.channel1->pushedPath.v1a[0].getTable());

    amp.setSampleRate(48000.0f);
    // Taken from the amp after the rate change, which replaces the channels; the reference named
    // first must not be used from there on.
    auto& rebuilt = amp.channel2->core.common.v1a[1];
    EXPECT_EQ(rebuilt.getTable(), sharedSlot(rebuilt)) << "a prepared model asks again at the new rate";
}

TEST(MesaDoubleModel, ADeferredModelAsksForItsTablesOnlyOnceItIsChosen)
{
    // The plug-in's model: an instance that plays another head never holds the 61 MB of tables.
    // (A slot is the process's: one another model asked for is wanted already.)
    const auto wanted = [](const auto& stage) { return stage.getTable()->wantedFlag()->load(); };
    // Built for later: it has no channels yet, so the stages below can be reached only after
    // prepareTables.
    NXGuitarAmpDouble deferred(NXGuitarAmpDouble::Build::atPreparation);
    deferred.setSampleRate(47000.0f); // a rate of its own: no other model holds its slots
    // Preparation builds the channels but asks for no table until the model is chosen.
    deferred.prepareTables();
    EXPECT_FALSE(wanted(deferred.channel1->pushedPath.v1a[0])) << "prepared, not chosen";
    deferred.choose(1.0f);
    EXPECT_TRUE(wanted(deferred.channel1->pushedPath.v1a[0]));
    EXPECT_TRUE(wanted(deferred.channel3->core.common.v2a[1]));
    // A second rate of its own, for the same reason as the first: a slot some other model had
    // asked for would read as wanted already.
    deferred.setSampleRate(47500.0f);
    EXPECT_TRUE(wanted(deferred.channel2->core.common.v1a[0])) << "a chosen model asks again at a new rate";
    EXPECT_TRUE(wanted(deferred.channel1->cleanPath.v2a[1]));
}

TEST(MesaDoubleModel, ADeferredModelBuildsAtItsPreparationAndPlaysAsOneBuiltAtOnce)
{
    // The plug-in's model: a host that only scans the instance never pays for the channels, and the
    // settings made before the preparation (a restored state) reach the channels built then.
    const auto configure = [](NXGuitarAmpDouble& amp)
    {
        amp.setKnob(1, NXGuitarAmpDouble::gainKnob, 8.0f);
        amp.setKnob(1, NXGuitarAmpDouble::trebleKnob, 3.0f);
        amp.setMode(1, 1);
        amp.selectChannel(1);
        // The rate is set last, after the knobs. For the deferred model all of these calls come
        // before there is any channel to receive them.
        amp.setSampleRate(48000.0f);
    };
    NXGuitarAmpDouble deferred(NXGuitarAmpDouble::Build::atPreparation), direct;
    configure(deferred);
    configure(direct);
    // Setting a rate must not build the channels either.
    EXPECT_FALSE(deferred.hasChannels());
    EXPECT_EQ(deferred.getKnob(1, NXGuitarAmpDouble::gainKnob), 8.0f) << "settings are kept while deferred";
    // Both models are prepared, so the one built at once is no different in the tables it has
    // asked for.
    deferred.prepareTables();
    direct.prepareTables();
    ASSERT_TRUE(deferred.hasChannels());
    EXPECT_EQ(deferred.getSampleRate(), 48000.0f);
    EXPECT_EQ(deferred.selector->getSelected(), 1);

    AmpRenderRig a(deferred, 48000.0, 256), b(direct, 48000.0, 256);
    const auto input = AmpRenderRig::sine(48000.0, 196.0, 4800, 0.2f);
    const auto x = a.render(input, {}), y = b.render(input, {});
    // Every sample must be equal, not just the level, since both models were built from the same
    // settings at the same rate.
    for (int i = 0; i < x.getNumSamples(); ++i)
        ASSERT_EQ(x.getSample(0, i), y.getSample(0, i)) << "sample " << i;
}

TEST(MesaDoubleModel, APlayedNoteStaysInsideThePreampsTables)
{
    // Outside its table a stage solves Koren's equations every sample, several times the cost. The
    // tube stages run at four times the host rate, where the first stage's plate wave sits higher
    // than at the host rate; a hard-picked note at full gain must still find its table.
    const auto within = [](const triodecc_ip_solver& s, const TriodeRanges& ranges)
    {
        const auto& r = ranges.front();
        return s.akMin > r.kMin && s.akMax < r.kMax && s.apMin > r.pMin && s.apMax < r.pMax && s.agMin > r.gMin &&
               s.agMax < ranges.back().gMax;
    };
    for (const double rate : { 44100.0, 96000.0 })
    {
        NXGuitarAmpDouble amp;
        amp.setKnob(2, NXGuitarAmpDouble::gainKnob, 10.0f);
        AmpRenderRig rig(amp, rate, 256); // builds the channels for the rate
        // Taken after the rig is made: at 96000 Hz the rig's preparation replaces the channels,
        // and an earlier reference would point into the old ones.
        auto& common = amp.channel3->core.common;
        // The casts give the two stages, which are of different types, the one type that a braced
        // list in a loop needs.
        for (TriodeStage* stage :
             { static_cast<TriodeStage*>(&common.v1a[0]), static_cast<TriodeStage*>(&common.v2a[0]) })
        {
            auto& s = stage->getSolver();
            s.trackRanges = true; // still solved every sample, and the waves met are kept
            // The limits start inside out, so that the first wave met replaces both and nothing
            // seen before this point counts.
            s.akMin = s.apMin = s.agMin = 1e9;
            s.akMax = s.apMax = s.agMax = -1e9;
        }
        // A low string with a bright overtone, as a pick attack makes: the overtone moves the plate.
        auto note = AmpRenderRig::sine(rate, 110.0, static_cast<int>(rate / 10), 0.3f);
        const auto overtone = AmpRenderRig::sine(rate, 1320.0, note.getNumSamples(), 0.3f);
        // The overtone is added to both sides at the full level of the string, so the two can peak
        // at 0.6 together.
        for (int side = 0; side < 2; ++side)
            note.addFrom(side, 0, overtone, side, 0, note.getNumSamples());
        rig.render(note, {});
        // Only the left side's stages are tracked, and both sides play the same note.
        const auto& first = common.v1a[0].getSolver();
        EXPECT_TRUE(within(first, Ch3V1a::wvrsForNonRawMode_))
            << rate << " Hz, plate wave " << first.apMin << ".." << first.apMax << ", grid " << first.agMin << ".."
            << first.agMax;
        const auto& second = common.v2a[0].getSolver();
        EXPECT_TRUE(within(second, Ch3V2a::wvrs_)) << rate << " Hz, cathode wave " << second.akMin << ".."
                                                   << second.akMax << ", grid " << second.agMin << ".." << second.agMax;
    }
}
