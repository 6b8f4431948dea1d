#include "TestEnvironment.h"
#include "engine/NXControlModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "music/NXAutoModWheel.h"
#include "music/NXCtrlMsgDelay.h"
#include "music/NXOctaver.h"
#include "music/NXSlideSmoother.h"
#include "music/NXStateToggle.h"
#include "music/NXUtility.h"
#include <gtest/gtest.h>

namespace
{
/** What the modules play: note, on or off, string, and the frame it was played on. */
struct Played
{
    int note;
    bool on;
    int string;
    int frame;
    bool operator==(const Played& o) const
    {
        return note == o.note && on == o.on && string == o.string && frame == o.frame;
    }
};

struct RecordingControl : NXControlModule
{
    void processMidi(NXMidiEvent& event, NXCtrlMsg&) override
    {
        played.push_back({ event.data1, event.status == 0x90, -1, instrument->frameIndex });
    }
    void processCtrlMsg(NXCtrlMsg& msg) override
    {
        played.push_back({ msg.ext.fret, msg.type == NXCtrlMsg::NoteOn, msg.ext.string, instrument->frameIndex });
    }
    NXInstrument* instrument = nullptr;
    std::vector<Played> played;
};

class ClockedModulesTest : public ::testing::Test
{
protected:
    ClockedModulesTest()
    {
        fillPowerOf2Table();
        control.instrument = &instrument;
        instrument.controlModule = &control;
    }

    /** Starts a clock whose interval counts frames: one unit per frame. */
    void start(NXClock& clock, double interval, bool immediate)
    {
        instrument.addClock(&clock, interval, 1.0, &oneUnit, 0.0, immediate, false, true);
    }

    void render(int frames)
    {
        juce::AudioBuffer<float> buffer(2, frames);
        instrument.renderBlock(const_cast<float**>(buffer.getArrayOfWritePointers()), 2, frames);
    }

    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    RecordingControl control;
    double oneUnit = 1.0;
};

TEST_F(ClockedModulesTest, SlideSmootherPlaysEverySemitoneFasterAsItGoes)
{
    NXSlideSmoother slide;
    slide.instrument = &instrument;
    slide.current = 40;
    slide.target = 43;
    slide.ascending = true;
    slide.velocity = slide.finalVelocity = 20;
    slide.stepTime = 112; // a soft slide: 108, 104 and 100 ms between its notes
    start(slide, 112, true);
    render(400);
    const std::vector<Played> expected = { { 40, true, -1, 0 },   { 41, true, -1, 107 },  { 40, false, -1, 107 },
                                           { 42, true, -1, 211 }, { 41, false, -1, 211 }, { 43, true, -1, 311 },
                                           { 42, false, -1, 311 } };
    EXPECT_EQ(control.played, expected);
    EXPECT_EQ(slide.target, -1);
    EXPECT_TRUE(instrument.clocks.empty()) << "a finished slide leaves the clock list";
}

TEST_F(ClockedModulesTest, StringSlideGoesDownFretByFretOnItsString)
{
    NXSlideSmoother slide;
    slide.instrument = &instrument;
    slide.current = 7;
    slide.target = 6;
    slide.ascending = false;
    slide.string = 3;
    slide.velocity = slide.finalVelocity = 90;
    slide.stepTime = 16;
    start(slide, 112, true);
    render(40);
    const std::vector<Played> expected = { { 7, true, 3, 0 }, { 6, true, 3, 15 }, { 7, false, 3, 15 } };
    EXPECT_EQ(control.played, expected);
}

TEST_F(ClockedModulesTest, DelaysFireOnceAndTogglesFlipTheirFlag)
{
    NXCtrlMsgDelay delay(&instrument);
    delay.message.type = NXCtrlMsg::NoteOn;
    delay.message.ext.fret = 5;
    bool flag = false;
    NXStateToggle toggle(&flag);
    start(delay, 10, false);
    start(toggle, 45, false);
    render(100);
    EXPECT_EQ(control.played, (std::vector<Played> { { 5, true, -1, 9 } }));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(instrument.clocks.empty());
}

TEST_F(ClockedModulesTest, OctaverGlidesUpAnOctaveAndBackToRest)
{
    NXOctaver octaver(&instrument);
    octaver.rising = true;
    octaver.rate = 1.0;
    start(octaver, 1, true);
    render(20);
    EXPECT_DOUBLE_EQ(octaver.shift, 12.0) << "the glide stops at an octave";
    EXPECT_FLOAT_EQ(instrument.octaverFactor, 2.0f);
    octaver.rising = false;
    render(1199);
    EXPECT_FALSE(instrument.clocks.empty());
    render(10);
    EXPECT_TRUE(instrument.clocks.empty()) << "finished once the shift falls below zero";
    EXPECT_FLOAT_EQ(instrument.octaverFactor, 1.0f);
}

TEST_F(ClockedModulesTest, ModWheelDrawsATriangleAndRestsWhenTurnedOff)
{
    NXAutoModWheel wheel(1.0, 1.0, 1.0f, 32, &instrument);
    wheel.amount = 1.0f;
    start(wheel, 1, true);
    render(17); // events 0..16: the factor was last written at event 16, the top of the triangle
    EXPECT_FLOAT_EQ(instrument.modWheelFactor, pitchRatio(1.0f));
    render(8);
    EXPECT_FLOAT_EQ(instrument.modWheelFactor, pitchRatio(0.5f));
    instrument.removeClock(&wheel);
    EXPECT_FLOAT_EQ(instrument.modWheelFactor, 1.0f);
}
} // namespace
