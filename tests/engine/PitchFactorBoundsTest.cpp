// Whatever pitch factors the clocks or a host leave in the instrument (a damaged bend curve thousands
// of quarter tones high, a value of no number), a voice reading from memory or streaming from disk
// keeps its step within bounds, renders finite frames in bounded time and, on a sample that does not
// loop, ends at the sample's end.
#include "VoiceTestRig.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using zorvtest::SampleSetSpec;

namespace pitchbounds
{
constexpr int headFrames = 1024;
constexpr int sampleFrames = 64 * headFrames;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

struct FactorCase
{
    const char* name;
    float bend;
    float modWheel;
    double step; // what the voice reads a frame
};

const FactorCase factorCases[] = {
    { "BendOfNoNumberPlaysUnbent", notANumber, 1.0f, 1.0 },
    { "ModWheelOfNoNumberPlaysUnbent", 1.0f, notANumber, 1.0 },
    { "ZeroTimesInfinityPlaysUnbent", 0.0f, infinite, 1.0 },
    { "ThreeThousandQuarterTonesUp", std::exp2(125.0f), 1.0f, 64.0 },
    { "InfinitelyHigh", infinite, 1.0f, 64.0 },
    { "Zero", 0.0f, 1.0f, 1.0 / 64.0 },
    { "Negative", -2.0f, 1.0f, 1.0 / 64.0 },
};

class PitchFactorBoundsTest : public ::testing::TestWithParam<bool>
{
protected:
    PitchFactorBoundsTest() : rig(4, GetParam(), headFrames)
    {
        SampleSetSpec spec;
        spec.groups = spec.notes = spec.layers = spec.cycles = 1;
        spec.frames = sampleFrames;
        rig.load(spec);
        sample = NXSamplePool::getInstance()->getSample("ZORVNk", "Group6", 40, 0, 0);
        envelope.attackTime = 1.0e-7f;
        envelope.decayTime = 1.0e6f;
        envelope.releaseTime = 0.01f;
        config.velocity = 127.0f;
    }

    ~PitchFactorBoundsTest() override
    {
        rig.instrument.voiceModule.stopAllVoices();
        rig.instrument.bendFactor = rig.instrument.modWheelFactor = 1.0f;
    }

    zorvtest::VoiceTestRig rig;
    NXSample* sample = nullptr;
    NXEnvelopeConfig envelope;
    NXVoice::VoiceConfig config;
};
} // namespace pitchbounds

using pitchbounds::PitchFactorBoundsTest;

TEST_P(PitchFactorBoundsTest, AnyFactorKeepsTheStepInBoundsAndAVoiceThatPassesItsSampleEndEnds)
{
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->streaming, GetParam());
    NXVoice* voice = rig.instrument.voiceModule.getVoice(0);
    for (const auto& c : pitchbounds::factorCases)
    {
        SCOPED_TRACE(c.name);
        voice->reset();
        rig.instrument.bendFactor = c.bend;
        rig.instrument.modWheelFactor = c.modWheel;
        ASSERT_TRUE(voice->prepare(sample, config, envelope, 0, 0));
        // Long enough for the fastest voice to pass the sample's end a few times over.
        const int frames = 4 * pitchbounds::sampleFrames / 64;
        const auto started = std::chrono::steady_clock::now();
        const auto played = rig.playVoice(0, frames);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took.count(), 1.0);
        EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](float v) { return std::isfinite(v); }));
        if (c.step * frames > pitchbounds::sampleFrames)
            EXPECT_FALSE(voice->isActive()) << "the voice passed its sample's end";
        else
            EXPECT_DOUBLE_EQ(voice->getStep(), c.step);
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, PitchFactorBoundsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Streaming" : "Memory"; });
