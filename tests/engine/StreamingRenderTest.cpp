// A passage rendered offline with streaming voices against the same passage rendered with memory
// voices, frame by frame.
//
// The two voices read the same frames and share the interpolator, so they agree on every frame
// except where their rules differ on purpose, which the test names:
//   - the first frame of a head: a position strictly between 0 and 1 is interpolated with the
//     frame before the first one taken as the first frame itself (memory voices take silence);
//   - the end of a sample: from two frames before its end the memory voice interpolates linearly,
//     the streaming voice goes on with the cubic over the (silent) frames after the data.

#include "FakeHost.h"
#include "SampleSetFixture.h"
#include "engine/NXDSHelper.h"
#include "engine/NXDSVoice.h"
#include "engine/NXInstrument.h"
#include "engine/NXSample.h"
#include "engine/NXSamplePool.h"
#include "music/NXUtility.h"
#include <cmath>
#include <gtest/gtest.h>

using zorvtest::SampleSetSpec;

namespace
{
constexpr int halfFrames = 1024;
constexpr int passageFrames = 24000;

struct Event
{
    int frame;
    NXCtrlMsg::Type type;
    int group;
    int note;
    int velocity;
    int transpose;
};

/** Overlapping notes at several pitches on two groups and both velocity layers; six voices for
    more notes than that, so that voices are stolen; some notes run into their sample's end. */
const std::vector<Event>& passage()
{
    static const std::vector<Event> events = {
        { 0, NXCtrlMsg::NoteOn, 6, 40, 100, 0 },      { 300, NXCtrlMsg::NoteOn, 6, 41, 40, -3 },
        { 1100, NXCtrlMsg::NoteOn, 7, 42, 120, 2 },   { 2500, NXCtrlMsg::NoteOn, 7, 40, 30, 5 },
        { 2600, NXCtrlMsg::NoteOff, 6, 41, 0, -3 },   { 4000, NXCtrlMsg::NoteOn, 6, 42, 90, -7 },
        { 5200, NXCtrlMsg::NoteOn, 6, 40, 60, 1 },    { 6100, NXCtrlMsg::NoteOn, 7, 41, 127, 0 },
        { 7000, NXCtrlMsg::NoteOn, 7, 42, 10, 12 },   { 7001, NXCtrlMsg::NoteOn, 6, 41, 110, -12 },
        { 9000, NXCtrlMsg::NoteOff, 7, 41, 0, 0 },    { 10000, NXCtrlMsg::NoteOn, 6, 42, 80, 3 },
        { 12500, NXCtrlMsg::NoteOn, 7, 40, 100, -5 }, { 14000, NXCtrlMsg::ReleaseAll, 6, 40, 0, 0 },
        { 15000, NXCtrlMsg::NoteOn, 6, 41, 70, 4 },   { 16000, NXCtrlMsg::NoteOn, 7, 42, 50, 0 },
    };
    return events;
}

class StreamingRenderTest : public ::testing::TestWithParam<bool>
{
protected:
    StreamingRenderTest()
        : memory(halfFrames, NXSamplePool::getInstance(), nullptr, 6, false),
          streamed(halfFrames, NXSamplePool::getInstance(), &host, 6, true)
    {
        if (!NXUtility::hasInited)
        {
            fillPowerOf2Table();
            NXUtility::hasInited = true;
        }
        NXSamplePool::purgeAtStart_ = GetParam();
        // Same sets under two names: the pool shares a set by name, and each instrument needs its own
        // copy, held whole or streamed.
        load(memory, "ZORVNk");
        load(streamed, "ZORVBt");
        NXSamplePool::purgeAtStart_ = false;
        NXDSHelper::addInstrument(&streamed);
    }

    ~StreamingRenderTest() override
    {
        NXDSHelper::removeInstrument(&streamed);
        for (auto* instrument : { &memory, &streamed })
        {
            instrument->voiceModule.stopAllVoices();
            NXSamplePool::getInstance()->removeDB(instrument->name);
        }
    }

    void load(NXInstrument& instrument, const std::string& name)
    {
        SampleSetSpec spec;
        spec.name = name;
        spec.frames = 6000;
        const auto config = library.writeSet(spec);
        instrument.name = name;
        instrument.setSampleRate(48000.0f); // fractional positions even without a transpose
        instrument.velocityThresholds = { 63 };
        ASSERT_EQ(
            NXSamplePool::getInstance()->addDB(config.getFullPathName().toStdString(), name, halfFrames, &instrument),
            0);
    }

    /** Whether a voice of the memory instrument reads, in the coming frame, where the two rules differ. */
    bool rulesDifferNow() const
    {
        for (const NXVoice* voice : memory.voiceModule.activeVoices)
        {
            if (!voice->isActive())
                continue;
            const double p = voice->getPosition();
            const auto frames = static_cast<double>(voice->getSample()->getNumFrames());
            if ((p > 0.0 && p < 1.0) || p >= frames - 2.0)
                return true;
        }
        return false;
    }

    zorvtest::FakeHost host { true };
    zorvtest::SampleSetFixture library;
    NXInstrument memory;
    NXInstrument streamed;
};

TEST_P(StreamingRenderTest, AnOfflinePassageSoundsTheSameStreamedAsFromMemory)
{
    std::vector<int> named, differingNamed, differingOthers;
    double energy = 0.0;
    size_t next = 0;
    for (int frame = 0; frame < passageFrames; ++frame)
    {
        for (; next < passage().size() && passage()[next].frame == frame; ++next)
        {
            const Event& e = passage()[next];
            for (auto* instrument : { &memory, &streamed })
            {
                NXCtrlMsg msg;
                msg.type = e.type;
                msg.ext.group = e.group;
                msg.ext.note = e.note;
                msg.ext.velocity = e.velocity;
                msg.ext.transpose = e.transpose;
                instrument->voiceModule.configVoices(msg);
            }
        }
        const bool differsOnPurpose = rulesDifferNow();
        float m[2] = {}, s[2] = {};
        float* memoryOut[2] = { &m[0], &m[1] };
        float* streamedOut[2] = { &s[0], &s[1] };
        memory.renderBlock(memoryOut, 2, 1);
        streamed.renderBlock(streamedOut, 2, 1);

        const bool same = std::abs(m[0] - s[0]) <= 1.0e-6f * std::max(1.0f, std::abs(m[0])) &&
                          std::abs(m[1] - s[1]) <= 1.0e-6f * std::max(1.0f, std::abs(m[1]));
        energy += static_cast<double>(m[0]) * m[0];
        if (differsOnPurpose)
            named.push_back(frame);
        if (!same)
            (differsOnPurpose ? differingNamed : differingOthers).push_back(frame);
    }

    EXPECT_GT(energy, 100.0) << "the passage must sound";
    EXPECT_TRUE(differingOthers.empty()) << differingOthers.size() << " frames differ, the first at "
                                         << (differingOthers.empty() ? -1 : differingOthers.front());
    // The named frames are few, and the rules do differ there.
    EXPECT_LT(named.size(), 100u);
    EXPECT_FALSE(differingNamed.empty());
    for (const auto* instrument : { &memory, &streamed })
        for (int v = 0; v < instrument->voiceModule.getVoiceCount(); ++v)
            if (const auto* voice = dynamic_cast<const NXDSVoice*>(instrument->voiceModule.getVoice(v)))
                EXPECT_EQ(voice->getLateRefills(), 0);
}

INSTANTIATE_TEST_SUITE_P(HeadsPreloadedOrMadeByTheFirstRefill, StreamingRenderTest, ::testing::Bool());
} // namespace
