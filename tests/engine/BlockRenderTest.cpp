// The instrument renders its voices a stretch at a time; the frame-by-frame rendering of the
// engine's design (FrameReference) is what a musician must keep hearing. A passage with note-ons
// and note-offs at odd frames, steals, releases, loops, pitch changes from MIDI and from a clock,
// start delays and streaming windows is rendered both ways in blocks of varied length and compared.

#include "FakeHost.h"
#include "FrameReference.h"
#include "SampleSetFixture.h"
#include "engine/NXConfigurator.h"
#include "engine/NXControlModule.h"
#include "engine/NXDSHelper.h"
#include "engine/NXDSVoice.h"
#include "engine/NXSamplePool.h"
#include "music/NXClock.h"
#include "music/NXUtility.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace
{
constexpr int halfFrames = 1024;
constexpr int passageFrames = 30000;

struct Cue
{
    int frame;
    int type; // a control message type, or bend
    int group;
    int note;
    int velocity;
    int transpose;
    float factor; // bend: the new bend factor
};

constexpr int bend = -1;

/** Overlapping notes on two groups and both velocity layers, more than the six voices hold (steals),
    some running into their sample's end; bends and a release of everything at odd frames. */
const std::vector<Cue>& cues()
{
    static const std::vector<Cue> list = {
        { 0, NXCtrlMsg::NoteOn, 6, 40, 100, 0, 0 },
        { 301, NXCtrlMsg::NoteOn, 6, 41, 40, -3, 0 },
        { 1100, NXCtrlMsg::NoteOn, 7, 42, 120, 2, 0 },
        { 1163, bend, 0, 0, 0, 0, 1.03f },
        { 2499, NXCtrlMsg::NoteOn, 7, 40, 30, 5, 0 },
        { 2611, NXCtrlMsg::NoteOff, 6, 41, 0, -3, 0 },
        { 4000, NXCtrlMsg::NoteOn, 6, 42, 90, -7, 0 },
        { 4001, bend, 0, 0, 0, 0, 0.97f },
        { 5203, NXCtrlMsg::NoteOn, 6, 40, 60, 1, 0 },
        { 6101, NXCtrlMsg::NoteOn, 7, 41, 127, 0, 0 },
        { 7000, NXCtrlMsg::NoteOn, 7, 42, 10, 12, 0 },
        { 7000, NXCtrlMsg::NoteOn, 6, 41, 110, -12, 0 },
        { 7001, NXCtrlMsg::NoteOn, 6, 40, 80, 7, 0 },
        { 7003, NXCtrlMsg::NoteOn, 7, 40, 90, -2, 0 },
        { 8999, NXCtrlMsg::NoteOff, 7, 41, 0, 0, 0 },
        { 10007, NXCtrlMsg::NoteOn, 6, 42, 80, 3, 0 },
        { 10500, bend, 0, 0, 0, 0, 1.0f },
        { 12501, NXCtrlMsg::NoteOn, 7, 40, 100, -5, 0 },
        { 13999, NXCtrlMsg::ReleaseAll, 6, 40, 0, 0, 0 },
        { 15000, NXCtrlMsg::NoteOn, 6, 41, 70, 4, 0 },
        { 16013, NXCtrlMsg::NoteOn, 7, 42, 50, 0, 0 },
        { 16013, NXCtrlMsg::NoteOn, 6, 42, 50, 0, 0 },
        { 20111, NXCtrlMsg::NoteOff, 6, 42, 0, 0, 0 },
        { 23000, NXCtrlMsg::NoteOn, 7, 41, 100, 9, 0 },
    };
    return list;
}

/** Each MIDI event names a cue by its index; a bend cue sets the instrument's bend factor. */
class CueModule : public NXControlModule
{
public:
    explicit CueModule(NXInstrument& owner) : instrument(owner) {}

    void processMidi(NXMidiEvent& event, NXCtrlMsg& msg) override
    {
        const Cue& cue = cues()[static_cast<size_t>(event.data1)];
        if (cue.type == bend)
        {
            instrument.bendFactor = cue.factor;
            return;
        }
        msg.type = cue.type;
        msg.ext.group = cue.group;
        msg.ext.note = cue.note;
        msg.ext.velocity = cue.velocity;
        msg.ext.transpose = cue.transpose;
    }
    void processCtrlMsg(NXCtrlMsg&) override {}

private:
    NXInstrument& instrument;
};

/** A vibrato in steps: every 997 frames the mod-wheel factor moves. */
class SteppedVibrato : public NXClock
{
public:
    explicit SteppedVibrato(NXInstrument& owner) : instrument(owner) {}

    bool onHit() override
    {
        eventIndex += 1.0;
        hits = (hits + 1) % 4;
        instrument.modWheelFactor = 1.0f + 0.004f * static_cast<float>(hits - 2);
        return false;
    }

    double framesPerTick = 1.0;

private:
    NXInstrument& instrument;
    int hits = 0;
};

/** Delays every note 41 by a fractional number of frames and shapes every voice by its position:
    the hooks see each frame at its own position. */
class ShapingConfigurator : public NXConfigurator
{
public:
    void configuratorInitOrReset() override {}
    void configVoiceSamples1(float& left, float& right, NXSample*, NXVoice* voice) const override
    {
        left *= 1.0f + 0.25f * static_cast<float>(std::sin(voice->getPosition() * 0.01));
        right = 0.5f * left;
    }
    void configInstSamples1(float&, float&) const override {}
    void configInstAmp(float**, int, int, SwitchableAmpProcessor*) override {}
    void configInstFX1(float**, int, int, NXFxModuleV1*) const override {}
    void configVoicePreparation(NXVoice::VoiceConfig& config, NXSample*, NXEnvelopeConfig&, NXCtrlExt& ext, NXVoice*,
                                int) const override
    {
        if (ext.note == 41)
            config.startPosition = -150.5;
    }
    void configLiveVoiceEnvelope(NXVoice*, NXEnvelopeConfig::EnvType, float) override {}
    void configSoundMode(const std::vector<std::vector<float*>>&, int, NXFxModuleV1*, int) override {}
    void onVoiceReset(NXVoice*) override {}
    void onVoiceStartRelease(NXVoice*) override {}
    void processBend(float& left, float& right, int) override
    {
        left *= 0.5f;
        right *= 0.5f;
    }
    bool loadSampleHelper1(std::string) override { return true; }
};

struct Player
{
    Player(const std::string& setName, bool streaming, bool doubling, bool looped, bool configured)
        : instrument(halfFrames, NXSamplePool::getInstance(), &host, 6, streaming), control(instrument),
          vibrato(instrument)
    {
        if (configured)
            instrument.configurator = &configurator;
        zorvtest::SampleSetSpec spec;
        spec.name = setName;
        spec.frames = 6000;
        spec.looped = looped;
        spec.cueStart = 0;
        instrument.name = setName;
        instrument.setSampleRate(48000.0f); // fractional positions even without a transpose
        instrument.velocityThresholds = { 63 };
        instrument.doubling = doubling;
        instrument.controlModule = &control;
        const auto config = library.writeSet(spec);
        loaded = NXSamplePool::getInstance()->addDB(config.getFullPathName().toStdString(), setName, halfFrames,
                                                    &instrument) == 0;
        NXDSHelper::addInstrument(&instrument);
        instrument.addClock(&vibrato, 997.0, 1.0, &vibrato.framesPerTick, 0.0, false, false, false);
    }

    ~Player()
    {
        NXDSHelper::removeInstrument(&instrument);
        instrument.removeClock(&vibrato);
        instrument.voiceModule.stopAllVoices();
        instrument.configurator = nullptr;
        instrument.controlModule = nullptr;
        NXSamplePool::getInstance()->removeDB(instrument.name);
    }

    /** The passage, left and right interleaved, in blocks of varied length. */
    std::vector<float> play(bool frameByFrame)
    {
        static const int blockSizes[] = { 37, 64, 256, 1, 1000, 128, 511 };
        std::vector<float> out;
        size_t next = 0;
        for (int start = 0, b = 0; start < passageFrames; ++b)
        {
            const int frames = std::min(blockSizes[b % 7], passageFrames - start);
            instrument.midiEvents.clear();
            for (; next < cues().size() && cues()[next].frame < start + frames; ++next)
            {
                NXMidiEvent event;
                event.data1 = static_cast<uint8_t>(next);
                event.position = cues()[next].frame - start;
                instrument.midiEvents.push_back(event);
            }
            std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
            float* outputs[2] = { left.data(), right.data() };
            if (frameByFrame)
                zorvtest::FrameReference::renderBlock(instrument, outputs, 2, frames);
            else
                instrument.renderBlock(outputs, 2, frames);
            for (int f = 0; f < frames; ++f)
            {
                out.push_back(left[static_cast<size_t>(f)]);
                out.push_back(right[static_cast<size_t>(f)]);
            }
            start += frames;
        }
        return out;
    }

    zorvtest::FakeHost host { true };
    zorvtest::SampleSetFixture library;
    NXInstrument instrument;
    CueModule control;
    ShapingConfigurator configurator;
    SteppedVibrato vibrato;
    bool loaded = false;
};

class BlockRenderTest : public ::testing::TestWithParam<std::tuple<bool, bool, bool, bool>>
{
protected:
    BlockRenderTest()
    {
        if (!NXUtility::hasInited)
        {
            fillPowerOf2Table();
            NXUtility::hasInited = true;
        }
    }
};

TEST_P(BlockRenderTest, StretchesSoundAsFrameByFrame)
{
    const auto [streaming, doubling, looped, configured] = GetParam();
    // Each instrument gets its own copy of the set: a zone's cycle counter lives in the pool's set.
    Player blocks("ZORVNk", streaming, doubling, looped, configured);
    Player frames("ZORVBt", streaming, doubling, looped, configured);
    ASSERT_TRUE(blocks.loaded && frames.loaded);

    const auto expected = frames.play(true);
    const auto actual = blocks.play(false);
    ASSERT_EQ(actual.size(), expected.size());
    double energy = 0.0, worst = 0.0;
    size_t first = actual.size();
    for (size_t i = 0; i < actual.size(); ++i)
    {
        energy += static_cast<double>(expected[i]) * expected[i];
        const double difference = std::abs(static_cast<double>(actual[i]) - expected[i]);
        worst = std::max(worst, difference);
        if (difference > 1.0e-6 && first == actual.size())
            first = i;
    }
    EXPECT_GT(energy, 100.0) << "the passage must sound";
    EXPECT_LE(worst, 1.0e-6) << "the first difference at frame " << first / 2 << (first % 2 ? " right" : " left");
    for (const auto* player : { &blocks, &frames })
        for (int v = 0; v < player->instrument.voiceModule.getVoiceCount(); ++v)
            if (const auto* voice = dynamic_cast<const NXDSVoice*>(player->instrument.voiceModule.getVoice(v)))
                EXPECT_EQ(voice->getLateRefills(), 0);
}

INSTANTIATE_TEST_SUITE_P(MemoryOrStreamingDoubledOrNotLoopedOrNotHookedOrNot, BlockRenderTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool(),
                                            ::testing::Bool()));
} // namespace
