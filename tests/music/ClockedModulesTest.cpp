/*
 * Runs clock-driven playing modules inside a real instrument and checks the notes they play and
 * the factors they write. A test sets up a module, puts it on the instrument's clock list through
 * start or startSlide, and renders a chosen number of frames. Notes come back through
 * RecordingControl with the frame they fell on, while bend, wheel and octave effects are read from
 * the instrument's factor fields. Since one clock unit is one frame, the number of frames rendered
 * decides exactly which events have happened.
 */
#include "TestEnvironment.h"
#include "engine/NXControlModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "music/NXAutoModWheel.h"
#include "music/NXAutoPitchWheel.h"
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
    // -1 for a MIDI event, which carries no string, or for a message that names none.
    int string;
    // Counted from the start of the block, so tests that compare frames render everything in one
    // call.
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
        // The link goes both ways: the instrument delivers notes to the recorder, and the recorder
        // reads the current frame from the instrument without a null check.
        control.instrument = &instrument;
        instrument.controlModule = &control;
    }

    /** Starts a clock whose interval counts frames: one unit per frame. */
    void start(NXClock& clock, double interval, bool immediate)
    {
        // The immediate flag decides where the first event falls: on frame 0 when set, else at the
        // end of the first interval, so an interval of 10 fires on frame 9. The unit is passed by
        // address, which is why oneUnit is a fixture member.
        instrument.addClock(&clock, interval, 1.0, &oneUnit, 0.0, immediate, false, true);
    }

    /** Starts a slide as the control module does: 112 ms per unit of its step time. */
    void startSlide(NXSlideSmoother& slide, int from, int to, int string, int velocity, int stepTime)
    {
        slide.instrument = &instrument;
        slide.current = from;
        slide.target = to;
        slide.ascending = to > from;
        slide.string = string;
        slide.velocity = slide.finalVelocity = velocity;
        slide.stepTime = stepTime;
        start(slide, 112, true);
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
    startSlide(slide, 40, 43, -1, 20, 112); // a soft slide: 108, 104 and 100 ms between its notes
    render(400);
    // The first gap counts frame 0, so 108 ends on frame 107; then 107 + 104 = 211 and 211 + 100 =
    // 311. Each new note starts before the old one is released on the same frame, and the target
    // 43 is left sounding.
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
    startSlide(slide, 7, 6, 3, 90, 16);
    render(40);
    // String 3 can only have come from a control message, as MIDI events are recorded with -1.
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
    // Long enough for both to fire again if they repeated: a second flip by frame 89 would put the
    // flag back to false.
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
    // Falling is far slower than rising: 12 semitones last more than 1199 events, about a
    // hundredth of a semitone each, and the ten spare frames below absorb rounding near zero.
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
    // Events 17..24 go 8 steps down a 16-step slope, so the height is 1 - 8 / 16 = 0.5.
    render(8);
    EXPECT_FLOAT_EQ(instrument.modWheelFactor, pitchRatio(0.5f));
    instrument.removeClock(&wheel);
    EXPECT_FLOAT_EQ(instrument.modWheelFactor, 1.0f);
}
} // namespace

TEST_F(ClockedModulesTest, PitchWheelPlaysTheBendCurveOverTwelveHundredEvents)
{
    // Flat, then up a whole tone (4 quarter tones) by 48 % of the note, held to its end.
    NXAutoPitchWheel wheel({ { 0.0, 0 }, { 0.48, 4 } }, &instrument);
    start(wheel, 1, true);
    render(289); // events 0..288: t = 0.24, halfway on the logarithmic scale
    // Heights 0 and 4 are raised by one so that rest has a logarithm; the middle of 1 and 5 is
    // then sqrt(5), or 1.236 quarter tones after taking the one off, which is 0.618 semitones. A
    // straight line would give 1.
    EXPECT_FLOAT_EQ(instrument.bendFactor, pitchRatio(static_cast<float>((std::sqrt(5.0) - 1.0) * 0.5)));
    render(8 * 36); // event 576: t = 0.48
    EXPECT_FLOAT_EQ(instrument.bendFactor, pitchRatio(2.0f));
    render(600); // events 577..1176 hold the last point
    EXPECT_FLOAT_EQ(instrument.bendFactor, pitchRatio(2.0f));
    EXPECT_FALSE(instrument.clocks.empty());
    render(30);
    EXPECT_TRUE(instrument.clocks.empty()) << "finished at event 1200";
    EXPECT_FLOAT_EQ(instrument.bendFactor, 1.0f) << "and the bend returns to rest";

    NXAutoPitchWheel empty({}, &instrument);
    start(empty, 1, true);
    render(100);
    EXPECT_FLOAT_EQ(instrument.bendFactor, 1.0f) << "no points: nothing is written";
    // The clock list was given the address of a local, so the module is taken out before it is
    // destroyed.
    instrument.removeClock(&empty);
}

TEST_F(ClockedModulesTest, PitchWheelBendsInALineWhereAHeightHasNoLogarithm)
{
    NXAutoPitchWheel wheel({ { 0.0, -2 }, { 0.64, 2 } }, &instrument);
    start(wheel, 1, true);
    render(385); // event 384: t = 0.32, halfway between the points
    // Raised by one, -2 is still negative and has no logarithm; the straight line from -2 to 2
    // passes through 0 here, which is a ratio of 1.
    EXPECT_FLOAT_EQ(instrument.bendFactor, 1.0f);
    instrument.removeClock(&wheel);
}
