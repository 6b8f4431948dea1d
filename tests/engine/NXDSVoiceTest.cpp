#include "engine/NXDSVoice.h"
#include "FakeHost.h"
#include "VoiceTestRig.h"
#include "engine/NXDSHelper.h"
#include <gtest/gtest.h>

using zorvtest::FakeHost;
using zorvtest::SampleSetSpec;

namespace
{
constexpr int halfFrames = 1024; // B, and the sets' head length

/** Keeps an instrument registered with the disk-streaming thread for the scope. */
struct Registration
{
    explicit Registration(NXInstrument& i) : instrument(&i) { NXDSHelper::addInstrument(instrument); }
    ~Registration() { NXDSHelper::removeInstrument(instrument); }
    NXInstrument* instrument;
};

SampleSetSpec oneSample(int frames, bool looped = false)
{
    SampleSetSpec spec;
    spec.groups = spec.notes = spec.layers = spec.cycles = 1;
    spec.frames = frames;
    spec.looped = looped;
    return spec;
}

float y(int frame)
{
    return zorvtest::fixtureValue(0, frame, 0);
}

class NXDSVoiceTest : public ::testing::Test
{
protected:
    NXDSVoiceTest() : rig(4, true, halfFrames)
    {
        // Full level from the first frame on and no decay: the output is the sample itself.
        flat.attackTime = 1.0e-7f;
        flat.decayTime = 1.0e6f;
        flat.releaseTime = 0.01f;
        flat.fastReleaseTime = 0.05f;
        config.velocity = 127.0f;
    }

    ~NXDSVoiceTest() override
    {
        rig.instrument.voiceModule.stopAllVoices();
        NXSamplePool::purgeAtStart_ = false;
    }

    void load(const SampleSetSpec& spec)
    {
        rig.load(spec);
        sample = NXSamplePool::getInstance()->getSample("ZORVNk", "Group6", 40, 0, 0);
        ASSERT_NE(sample, nullptr);
    }

    NXDSVoice& voice(int index = 0) { return *dynamic_cast<NXDSVoice*>(rig.instrument.voiceModule.getVoice(index)); }

    bool start(int index = 0) { return voice(index).prepare(sample, config, flat, 0, 0); }

    /** Renders frames on one voice; the left channel. */
    std::vector<float> play(int frames, int index = 0) { return rig.playVoice(index, frames); }

    /** One disk-streaming pass over this rig's instrument only. */
    void pass() { NXDSHelper::servePass({ &rig.instrument }); }

    zorvtest::VoiceTestRig rig;
    NXSample* sample = nullptr;
    NXEnvelopeConfig flat;
    NXVoice::VoiceConfig config;
};

TEST_F(NXDSVoiceTest, PlaysTheHeadThenEachHalfWhileTheLeftHalfIsRefilledWithTheFramesAfterTheOther)
{
    load(oneSample(8000));
    // Every voice the module holds (the most there can be, whatever the polyphony) has its two halves.
    EXPECT_FLOAT_EQ(rig.instrument.streamMemory,
                    static_cast<float>(NXAudioModule::maxVoices) * 2 * halfFrames * 4 / 1048576.0f);
    ASSERT_TRUE(start());
    // Right after the start one request for both halves is pending.
    EXPECT_EQ(voice().getBufferIndex(), -1);
    EXPECT_EQ(voice().getLoadedWindows(), 0u);
    EXPECT_EQ(voice().getAvailableEnd(), 1024u);
    pass();
    EXPECT_EQ(voice().getAvailableEnd(), 3072u);

    // Positions: expected half after the frames played, windows loaded after a pass then.
    struct Step
    {
        int playTo;
        int bufferIndex;
        uint64_t availableEnd;
    };
    const Step steps[] = {
        { 1023, -1, 3072 }, // still the head
        { 1024, 0, 3072 },  // into half 0 without a request
        { 2048, 1, 4096 },  // into half 1: half 0 refilled from frame 3072
        { 3072, 0, 5120 },  // into half 0: half 1 refilled from frame 4096
        { 4096, 1, 6144 },
    };
    std::vector<float> out;
    for (const auto& s : steps)
    {
        const auto more = play(s.playTo - static_cast<int>(out.size()));
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_EQ(voice().getBufferIndex(), s.bufferIndex) << "at " << s.playTo;
        pass();
        EXPECT_EQ(voice().getAvailableEnd(), s.availableEnd) << "at " << s.playTo;
    }
    const auto rest = play(1500);
    out.insert(out.end(), rest.begin(), rest.end());
    for (int f = 0; f < static_cast<int>(out.size()); ++f)
        ASSERT_EQ(out[static_cast<size_t>(f)], y(f)) << "frame " << f;
    EXPECT_EQ(voice().getLateRefills(), 0);
}

TEST_F(NXDSVoiceTest, InRealTimeAWindowReachedBeforeItsRefillPlaysSilenceUntilTheRefillArrives)
{
    load(oneSample(8000));
    ASSERT_TRUE(start());
    const auto head = play(1100); // no pass yet: half 0 is not loaded at 1024
    EXPECT_EQ(head[1023], y(1023));
    EXPECT_EQ(head[1024], 0.0f);
    EXPECT_EQ(head[1099], 0.0f);
    EXPECT_EQ(voice().getLateRefills(), 1);
    pass();
    EXPECT_EQ(play(1)[0], y(1100));
    EXPECT_EQ(voice().getLateRefills(), 1);
}

TEST_F(NXDSVoiceTest, WithoutAPreloadedHeadTheFirstRefillMakesTheHeadThatLaterVoicesPlay)
{
    NXSamplePool::purgeAtStart_ = true;
    const float memoryBefore = NXSamplePool::getMemoryUsage();
    load(oneSample(8000));
    ASSERT_EQ(sample->headState, NXSample::headToFill);
    EXPECT_EQ(sample->data, nullptr);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), memoryBefore);

    ASSERT_TRUE(start(0));
    EXPECT_EQ(voice(0).getBufferIndex(), 0); // half 0 from the first frame
    pass();
    EXPECT_EQ(sample->headState, NXSample::headFilled);
    ASSERT_NE(sample->data, nullptr);
    EXPECT_EQ(sample->headEnd, 1024u);
    EXPECT_FLOAT_EQ(NXSamplePool::getMemoryUsage(), memoryBefore + halfFrames * 4 / 1048576.0f);

    const auto first = play(1500, 0);
    ASSERT_TRUE(start(1));
    EXPECT_EQ(sample->headState, NXSample::headShared);
    EXPECT_EQ(voice(1).getBufferIndex(), -1); // the made head
    pass();
    // The first voice keeps counting its halves from frame 0 after the head state changed.
    const auto firstLater = play(1500, 0);
    const auto second = play(3000, 1);
    for (int f = 0; f < 1500; ++f)
    {
        ASSERT_EQ(first[static_cast<size_t>(f)], y(f)) << "first voice, frame " << f;
        ASSERT_EQ(firstLater[static_cast<size_t>(f)], y(1500 + f)) << "first voice, frame " << 1500 + f;
    }
    for (int f = 0; f < 3000; ++f)
        ASSERT_EQ(second[static_cast<size_t>(f)], y(f)) << "second voice, frame " << f;
}

TEST_F(NXDSVoiceTest, ALoopedSampleWrapsAtTheLoopEndAndKeepsLoadingWholeHalves)
{
    load(oneSample(3001, true)); // loop 500 .. 3000
    ASSERT_EQ(sample->loopEnd, 3000);
    ASSERT_TRUE(start());
    pass();
    std::vector<float> out;
    for (int w = 0; w < 8; ++w)
    {
        const auto more = play(halfFrames);
        out.insert(out.end(), more.begin(), more.end());
        pass();
    }
    // Loaded: the head and every window the voice finished, plus the two ahead of it.
    EXPECT_EQ(voice().getAvailableEnd(), static_cast<uint64_t>(halfFrames) * (1 + 7 + 2));
    // Past the loop end the loop starts again, away from the blend before the loop end.
    for (int k = 0; k < 2000; ++k)
        ASSERT_EQ(out[static_cast<size_t>(3000 + k)], y(500 + k)) << "position " << 3000 + k;
    EXPECT_TRUE(voice().isActive());
}

TEST_F(NXDSVoiceTest, ASampleShorterThanTheHeadAndOneHalfFillsPartOfHalfZeroAndEnds)
{
    load(oneSample(1500));
    ASSERT_TRUE(start());
    pass();
    EXPECT_EQ(voice().getLoadedWindows(), 2u); // half 1 read nothing and was cleared
    const auto out = play(1600);
    for (int f = 0; f < 1498; ++f)
        ASSERT_EQ(out[static_cast<size_t>(f)], y(f)) << "frame " << f;
    EXPECT_FALSE(voice().isActive()); // ended at 1499
    // The frame that reaches the end resets the voice, and a voice that has reset adds nothing (the
    // instrument's mix never took that frame).
    EXPECT_EQ(out[1498], 0.0f);
    EXPECT_EQ(out[1499], 0.0f);
}

TEST_F(NXDSVoiceTest, WhileSuspendedPassesDoNothingAndRequestsWaitForTheFirstPassAfter)
{
    load(oneSample(8000));
    Registration registered(rig.instrument);
    NXDSHelper::isSuspended_ = true;
    ASSERT_TRUE(start());
    NXDSHelper::runPass();
    EXPECT_EQ(voice().getLoadedWindows(), 0u);
    NXDSHelper::isSuspended_ = false;
    NXDSHelper::runPass();
    EXPECT_EQ(voice().getLoadedWindows(), 2u);
}

TEST_F(NXDSVoiceTest, OfflineTheAudioThreadWaitsForEveryRefillAndMissesNoFrame)
{
    load(oneSample(12000));
    FakeHost offline(true);
    rig.instrument.extAPI = &offline;
    Registration registered(rig.instrument);
    ASSERT_TRUE(start());
    const auto out = play(11000);
    for (int f = 0; f < 11000; ++f)
        ASSERT_EQ(out[static_cast<size_t>(f)], y(f)) << "frame " << f;
    EXPECT_EQ(voice().getLateRefills(), 0);
}

TEST_F(NXDSVoiceTest, OfflineAPackedFileThatCannotBeReadPlaysSilenceInsteadOfWaitingForever)
{
    load(oneSample(12000));
    ASSERT_TRUE(rig.library.getFolder().getChildFile("ZORVNk.pack").deleteFile());
    FakeHost offline(true);
    rig.instrument.extAPI = &offline;
    Registration registered(rig.instrument);
    ASSERT_TRUE(start());
    const auto out = play(5000);
    EXPECT_EQ(out[1023], y(1023)); // the head is in memory
    for (int f = 1024; f < 5000; ++f)
        ASSERT_EQ(out[static_cast<size_t>(f)], 0.0f) << "frame " << f;
}

TEST_F(NXDSVoiceTest, AStereoSampleDoesNotFitTheMonoHalvesAndIsRefused)
{
    SampleSetSpec spec = oneSample(3000);
    spec.channels = 2;
    load(spec);
    EXPECT_FALSE(start());
    EXPECT_FALSE(voice().isActive());
}
} // namespace
