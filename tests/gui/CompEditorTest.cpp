// The compressor editor built alone: the transfer curve's points, drags and tooltips, the level
// view's geometry and history, the display timer's rule and its resets, the switches that make texts
// inactive, and which values go out under the VST3 wrapper.

#include "FxEditorTestSupport.h"
#include "gui/pages/fx/NXCompUIV1.h"
#include "params/QOMParamIds.h"
#include <map>
#include <vector>

namespace
{
namespace pid = QOMParamId;

// Each test sets parameters first, then calls open(), so the editor starts from those settings.
// The tests call its mouse, button and timer handlers directly and read the outcome from its
// fields, the parameter list and the values recorded in api.
class CompEditorTest : public zorvtest::FxEditorTest
{
protected:
    // Replaces any earlier editor. The new one is fully built before the assignment destroys the
    // old one, so a test that must not have both alive resets the pointer first.
    NXCompUIV1& open()
    {
        editor = std::make_unique<NXCompUIV1>(api.get(), &list(), blankPage(), context,
                                              juce::Rectangle<int>(0, 0, 1250, 290));
        return *editor;
    }
    // The editor was given pointers to api and the parameter list, so it goes before the base
    // fixture takes its own parts down.
    void TearDown() override
    {
        editor.reset();
        FxEditorTest::TearDown();
    }
    // Valid only after open(), since it dereferences the editor without a check.
    CPointPanel& curve() { return *editor->curvePanel; }
    /** Presses at a point's centre and drags it to a row. */
    void dragPoint(juce::Point<int> centre, int row)
    {
        // The centre was passed by value, so it stays the press position even while the drag moves
        // the panel's own centre. The column never changes; only the row can alter a parameter.
        curve().mouseDown(at(curve(), centre.x, centre.y));
        curve().mouseDrag(at(curve(), centre.x, row, centre));
        curve().mouseUp(at(curve(), centre.x, row, centre));
        zorvtest::pumpMessages();
    }
    /** One value into each of the compressor's five display queues, as the audio thread does. */
    void feed(float inputPeak, float outputPeak, float gain)
    {
        // Peaks and gain are linear factors, not decibels: 0.5 shows up on a meter as about -6.02
        // dB. The gain queue takes its value from a running minimum, the four level queues from a
        // running peak.
        auto& c = fx().compressor;
        c.channelCount = 2;
        c.inputLeft.runningPeak = c.inputRight.runningPeak = inputPeak;
        c.outputLeft.runningPeak = c.outputRight.runningPeak = outputPeak;
        c.gainReduction.runningMinimum = gain;
        for (auto* h : { &c.inputLeft, &c.inputRight, &c.outputLeft, &c.outputRight })
            h->insert();
        c.gainReduction.insert();
    }

    std::unique_ptr<NXCompUIV1> editor;
};
} // namespace

TEST_F(CompEditorTest, TheDefaultCurvePutsItsPointsWhereTheMappingSaysWithTheirTooltips)
{
    open();
    // Columns follow 10 + 185 * (dB + 60) / 60 and rows 9 - 185 * dB / 60, cut to whole pixels.
    // For -18 dB that gives 139.5 and 64.5, hence (139, 64).
    EXPECT_EQ(curve().thresCentre, juce::Point<int>(139, 64));
    // The ratio point sits at 0 dB input. With threshold -18 and ratio 2 the output there is -18 +
    // 18 / 2 = -9 dB, so the row is 9 + 27.75, cut to 36.
    EXPECT_EQ(curve().ratioCentre, juce::Point<int>(195, 36));
    EXPECT_EQ(curve().thresTip->getTooltip(), "Threshold:-18.0dB");
    EXPECT_EQ(curve().ratioTip->getTooltip(), "Ratio:2.0");
    EXPECT_EQ(curve().thresTip->getBounds(), juce::Rectangle<int>(130, 55, 19, 19));
    // The curve runs from (-60, -60) to (0 dB, maximum output), through the threshold point.
    const auto box = curve().curve.getBounds();
    EXPECT_NEAR(box.getX(), 10.0f, 0.01f);
    EXPECT_NEAR(box.getRight(), 195.0f, 0.01f);
    EXPECT_NEAR(box.getY(), 9.0f + 185.0f * 9.0f / 60.0f, 0.01f);
    EXPECT_NEAR(box.getBottom(), 194.0f, 0.01f);
    // A new editor draws the curve of the current settings, soft knee included.
    editor.reset();
    api->setParameterFromGUI(pid::compressorThreshold, -30.0f);
    api->setParameterFromGUI(pid::compressorRatio, 4.0f);
    api->setParameterFromGUI(pid::compressorSoftKnee, 1.0f);
    open();
    const auto end = curve().curve.getBounds();
    // Threshold -30 and ratio 4 leave -30 + 30 / 4 = -22.5 dB at full input, which is row 78.375.
    // The soft knee must not shift this end of the curve.
    EXPECT_NEAR(end.getY(), 9.0f + 185.0f * 22.5f / 60.0f, 0.01f);
    EXPECT_EQ(curve().ratioCentre.y, int(9.0f + 185.0f * 22.5f / 60.0f));
}

TEST_F(CompEditorTest, TheKneeSetFromOutsideTheEditorIsHeardAtOnceAsTheCurveDrawsIt)
{
    auto& editor = open();
    auto& compressor = fx().compressor;
    // A steady level (a constant signal, so the detector reads it exactly) through the compressor
    // that the processor plays; the gain it settles on, in dB.
    const auto heardGain = [&compressor](float levelDb)
    {
        // The input is constant, so the last output sample divided by x is the gain itself. The
        // 400 blocks of 256 samples give the gain time to settle before it is read.
        const float x = juce::Decibels::decibelsToGain(levelDb);
        std::vector<float> left(256), right(256);
        for (int block = 0; block < 400; ++block)
        {
            std::fill(left.begin(), left.end(), x);
            std::fill(right.begin(), right.end(), x);
            compressor.process(256, left.data(), right.data());
        }
        return juce::Decibels::gainToDecibels(left.back() / x);
    };
    // The output level the editor's curve shows over an input level: 185 pixels for 60 dB.
    const auto drawnGain = [&editor](float levelDb)
    {
        // The inverse of the curve's mapping: find the flattened segment that spans the column of
        // this input level, interpolate its row, turn the row back into an output level and
        // subtract the input.
        const float x = 10.0f + 185.0f * (levelDb + 60.0f) / 60.0f;
        juce::PathFlatteningIterator it(editor.curvePanel->curve);
        // The product is zero or negative when x lies between the segment's ends. Vertical
        // segments are skipped because the interpolation divides by x2 - x1.
        while (it.next())
            if ((it.x1 - x) * (it.x2 - x) <= 0.0f && it.x1 != it.x2)
            {
                const float y = it.y1 + (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1);
                return -(y - 9.0f) * 60.0f / 185.0f - levelDb;
            }
        // No segment spans the column. A gain of 100 dB is far outside the 0.3 dB tolerance, so
        // the comparison fails instead of passing by accident.
        return 100.0f;
    };
    std::map<bool, float> atThreshold;
    // Soft comes twice so that the knee is switched in both directions on the same running
    // compressor; the map keeps the result of the later soft pass.
    for (const bool soft : { true, false, true })
    {
        // As host automation, a preset or a state sets it: no click on the editor's switch.
        list().setParameter(pid::compressorSoftKnee, soft ? 1.0f : 0.0f);
        fx().serviceNow();
        // Redraws the path explicitly, so the comparison uses the curve of the knee just set.
        editor.curvePanel->rebuildCurvePath();
        for (const float level : { -30.0f, -18.0f, -10.0f, -3.0f })
            EXPECT_NEAR(heardGain(level), drawnGain(level), 0.3f)
                << (soft ? "soft" : "hard") << " at " << level << " dB";
        atThreshold[soft] = heardGain(-18.0f);
    }
    EXPECT_GT(atThreshold[false], -0.1f) << "a hard knee starts compressing at the threshold";
    EXPECT_LT(atThreshold[true], atThreshold[false] - 0.5f) << "a soft knee already compresses there";
}

TEST_F(CompEditorTest, DraggingThePointsSetsThresholdAndRatioWithinTheirLimits)
{
    struct Case
    {
        const char* name;
        bool ratioPoint;
        int row;
        float threshold, ratio; // expected parameter values afterwards
    };
    // The row mapping solved for the level: -(100 - 9) * 60 / 185, about -29.5 dB.
    const float rowLevel = -60.0f / 185.0f * 100.0f + 540.0f / 185.0f; // output level of row 100
    // A dragged ratio is input range over output range above the threshold. Row 9 is 0 dB output,
    // so 18 / 18 = 1; row 64 is about -17.8 dB, so 18 / 0.16 is far above 8 and the result stops
    // there.
    for (const auto& c :
         { Case { "ratio to the threshold row", true, 64, -18.0f, 8.0f },
           Case { "ratio to 0 dB", true, 9, -18.0f, 1.0f }, Case { "ratio above 0 dB: ignored", true, 8, -18.0f, 2.0f },
           Case { "ratio below the threshold row: ignored", true, 65, -18.0f, 2.0f },
           Case { "threshold to row 100", false, 100, rowLevel, 2.0f },
           Case { "threshold above 0 dB: ignored", false, 8, -18.0f, 2.0f },
           Case { "threshold below -59.9 dB: ignored", false, 194, -18.0f, 2.0f } })
    {
        SCOPED_TRACE(c.name);
        // Restored before every case, because the parameters outlive the editor and an accepted
        // drag would otherwise change the next case's start.
        api->setParameterFromGUI(pid::compressorThreshold, -18.0f);
        api->setParameterFromGUI(pid::compressorRatio, 2.0f);
        open();
        dragPoint(c.ratioPoint ? curve().ratioCentre : curve().thresCentre, c.row);
        EXPECT_NEAR(list().getParameter(pid::compressorThreshold), c.threshold, 0.01f);
        EXPECT_NEAR(list().getParameter(pid::compressorRatio), c.ratio, 0.01f);
        // The texts follow the accepted steps; the points show the parameters.
        EXPECT_NEAR(editor->thresText->getValue(), list().getParameter(pid::compressorThreshold), 0.051);
        EXPECT_EQ(curve().ratioCentre.x, 195);
        // -1 means that no point is held, so the release must have ended the drag.
        EXPECT_EQ(curve().dragMode, -1);
    }
    // A drag under half a pixel changes nothing; a click beside both points grabs nothing.
    open();
    // The centre is already cut to whole pixels (row 64 for an exact 64.5), so writing back the
    // level of that row would shift the threshold without any movement of the mouse.
    const auto t = curve().thresCentre;
    const int before = int(api->sent.size());
    curve().mouseDown(at(curve(), t.x, t.y));
    curve().mouseDrag(at(curve(), t.x, t.y, t));
    EXPECT_EQ(int(api->sent.size()), before);
    curve().mouseUp(at(curve(), t.x, t.y, t));
    curve().mouseDown(at(curve(), 400, 150));
    EXPECT_EQ(curve().dragMode, -1);
    EXPECT_FALSE(curve().thresActive || curve().ratioActive);
}

TEST_F(CompEditorTest, MovingTheThresholdMovesBothPointsAndUnderVst3OnlyTheDragsGestureSends)
{
    useVst3();
    open();
    const auto t = curve().thresCentre;
    dragPoint(t, 120);
    // One begin and one end for the whole press, drag and release, both with the same number.
    EXPECT_EQ(api->gestures.joinIntoString(","), "begin 65,end 65");
    const float level = list().getParameter(pid::compressorThreshold);
    EXPECT_NEAR(level, -60.0f / 185.0f * 120.0f + 540.0f / 185.0f, 0.01f);
    // Row 120 is -36 dB. At ratio 2 the output at full input becomes -18 dB, so the ratio point
    // moves as well although the ratio itself is unchanged.
    EXPECT_EQ(curve().thresCentre.y, int(9.0f - 185.0f * level / 60.0f));
    EXPECT_EQ(curve().ratioCentre.y, int(9.0f - 185.0f * (level - level / 2.0f) / 60.0f));

    // Texts under VST3: the threshold text waits for a gesture, the make-up text always sends.
    api->sent.clear();
    // No mouse is involved here, so these notifications arrive outside any gesture.
    editor->thresText->setValue(-30.0, juce::sendNotificationSync);
    editor->makeupText->setValue(6.0, juce::sendNotificationSync);
    editor->makeupSlider->setValue(7.0, juce::sendNotificationSync);
    EXPECT_EQ(api->countFor(pid::compressorThreshold), 0);
    // One send from the text and one from the slider. Each also updates its partner, and a third
    // send would mean that the mirrored control sends too.
    EXPECT_EQ(api->countFor(pid::compressorMakeupGain), 2);
    EXPECT_FLOAT_EQ(list().getParameter(pid::compressorMakeupGain), 7.0f);
    EXPECT_DOUBLE_EQ(editor->makeupText->getValue(), 7.0);
}

TEST_F(CompEditorTest, TheLevelViewSpansItsAreaAndMovesOnePointPerTick)
{
    auto& e = open();
    EXPECT_EQ(e.getName(), "WaveUIGL");
    ASSERT_EQ(e.pointCount, 331);
    // Converts the horizontal range -1 to 1 into pixels of the 1250 wide editor. The 331 points
    // from 318 to 978 are then 2 pixels apart.
    const auto px = [](float ndc) { return (ndc + 1.0f) * 1250.0f / 2.0f; };
    EXPECT_NEAR(px(e.inputWave.front().pointX), 318.0f, 0.01f);
    EXPECT_NEAR(px(e.inputWave[330].pointX), 978.0f, 0.01f);
    EXPECT_EQ(e.inputWave[331].pointX, e.inputWave[0].pointX);
    // Over a height of 290 these are rows 235 and 48 from the top, 187 apart, the same span as
    // between 54 and 241 below.
    EXPECT_NEAR(e.yRange[0], -0.6207f, 0.0001f);
    EXPECT_NEAR(e.yRange[1], 0.6690f, 0.0001f);
    EXPECT_EQ(e.fragYRangeBase[0], 54);
    EXPECT_EQ(e.fragYRangeBase[1], 241);
    // Each of the 330 steps between points is a quad of two triangles. Vertices 0 to 330 form the
    // upper row and 331 onwards the lower one, so the first quad uses 0, 1, 331 and 332.
    ASSERT_EQ(e.waveIndices.size(), 6u * 330u);
    EXPECT_EQ(std::vector<juce::uint32>(e.waveIndices.begin(), e.waveIndices.begin() + 6),
              (std::vector<juce::uint32> { 0, 1, 331, 331, 332, 1 }));

    EXPECT_TRUE(e.noData.load());
    // The arguments are gain, input and output. A push shifts the row one place left and writes at
    // index 330, so the first push ends up at 329 after the second.
    e.pushValues(-3.0f, -10.0f, -20.0f);
    e.pushValues(-4.0f, -11.0f, -21.0f);
    EXPECT_FALSE(e.noData.load());
    EXPECT_EQ(e.gainLine[330].amplitude, -4.0f);
    EXPECT_EQ(e.gainLine[329].amplitude, -3.0f);
    EXPECT_EQ(e.inputWave[330].amplitude, -11.0f);
    EXPECT_EQ(e.outputWave[329].amplitude, -20.0f);
    EXPECT_EQ(e.outputWave[330 + 331].amplitude, -61.0f) << "the lower row stays";
    e.clearValues();
    EXPECT_TRUE(e.noData.load());
    EXPECT_EQ(e.gainLine[330].amplitude, 0.0f);
    EXPECT_EQ(e.inputWave[330].amplitude, -61.0f);
}

TEST_F(CompEditorTest, TheDisplayRunsOnlyWhileShownWithCompressorAndRackOnAndEveryStopDrainsAndRests)
{
    struct Case
    {
        const char* name;
        bool shown;
        // On is read as above 0.5. The compressor's off case is 0 and the rack's is -1, and both
        // fall below that.
        float comp, rack;
    };
    for (const auto& c : { Case { "hidden", false, 1.0f, 1.0f }, Case { "compressor off", true, 0.0f, 1.0f },
                           Case { "rack bypassed", true, 1.0f, -1.0f } })
    {
        SCOPED_TRACE(c.name);
        api->setParameterFromGUI(pid::compressorOn, 1.0f);
        api->setParameterFromGUI(pid::fxOn, 1.0f);
        auto& e = open();
        e.setVisible(true);
        ASSERT_TRUE(e.isTimerRunning());
        ASSERT_TRUE(fx().compressor.displayActive.load());
        EXPECT_EQ(e.getTimerInterval(), 13);
        feed(0.5f, 0.25f, 0.5f);
        for (int k = 0; k < 4; ++k)
            e.timerCallback();
        EXPECT_NEAR(e.inputMeter->levels_[0], -6.02f, 0.05f);
        EXPECT_NEAR(e.outputMeter->levels_[1], -12.04f, 0.05f);
        EXPECT_NEAR(e.gainMeter->levels_[0], -6.02f, 0.05f);
        // Leaves a fresh value in each queue, so the empty sizes checked after the stop show that
        // the stop itself drained them.
        feed(0.5f, 0.25f, 0.5f);

        if (!c.shown)
            e.setVisible(false);
        else
        {
            juce::Button& b =
                c.comp < 0.5f ? static_cast<juce::Button&>(*e.onOff) : static_cast<juce::Button&>(*e.frame.rackSwitch);
            // Changing the state silently and then calling the handler stands in for a click: the
            // handler reads the new state, and it runs once, at a known moment.
            b.setToggleState(false, juce::dontSendNotification);
            e.buttonClicked(&b);
            EXPECT_EQ(list().getParameter(pid::compressorOn) > 0.5f, c.comp > 0.5f);
            EXPECT_EQ(list().getParameter(pid::fxOn) > 0.5f, c.rack > 0.5f);
        }
        EXPECT_FALSE(e.isTimerRunning());
        EXPECT_FALSE(fx().compressor.displayActive.load());
        EXPECT_TRUE(e.noData.load());
        EXPECT_EQ(fx().compressor.gainReduction.getSize(), 0);
        EXPECT_EQ(fx().compressor.inputRight.getSize(), 0);
        // Levels rest at the bottom of their scale, -60 dB, while gain reduction rests at 0 dB,
        // meaning no reduction.
        EXPECT_EQ(e.inputMeter->levels_[0], -60.0f);
        EXPECT_EQ(e.outputMeter->levels_[1], -60.0f);
        EXPECT_EQ(e.gainMeter->levels_[0], 0.0f);
        // The writer's side was not touched: the next value still lands.
        feed(1.0f, 1.0f, 1.0f);
        EXPECT_EQ(fx().compressor.gainReduction.getSize(), 1);
        editor.reset();
    }
}

TEST_F(CompEditorTest, AutoReleaseAndAutoGainMakeTheirTextsInactive)
{
    api->setParameterFromGUI(pid::compressorAutoRelease, 1.0f);
    api->setParameterFromGUI(pid::compressorAutoGain, 1.0f);
    auto& e = open();
    EXPECT_EQ(e.releaseText->displayText(), "--");
    EXPECT_FALSE(e.releaseKnob->isEnabled());
    EXPECT_EQ(e.makeupText->displayText(), "--");
    // Auto gain blanks only the text and leaves the slider usable, whereas auto release disables
    // its knob too.
    EXPECT_TRUE(e.makeupSlider->isEnabled());
    // Switching them off by click, and on again from the host.
    e.autoRelease->setToggleState(false, juce::dontSendNotification);
    e.buttonClicked(e.autoRelease.get());
    EXPECT_NE(e.releaseText->displayText(), "--");
    EXPECT_TRUE(e.releaseKnob->isEnabled());
    EXPECT_EQ(list().getParameter(pid::compressorAutoRelease), 0.0f);
    changeElsewhere(pid::compressorAutoRelease, 1.0f);
    EXPECT_EQ(e.releaseText->displayText(), "--");
    EXPECT_FALSE(e.releaseKnob->isEnabled());
}

TEST_F(CompEditorTest, PageTabsAskForTheirPageAndTheRackSwitchWritesPlusOrMinusOne)
{
    auto& e = open();
    struct Listener : juce::ActionListener
    {
        void actionListenerCallback(const juce::String& m) override { messages.add(m); }
        juce::StringArray messages;
    } listener;
    e.addActionListener(&listener);
    // The handler is called for each tab in turn, so the messages must arrive in tab order, with
    // the rack switch's message last.
    for (auto& t : e.frame.tabs)
        e.buttonClicked(t.get());
    e.frame.rackSwitch->setToggleState(false, juce::dontSendNotification);
    e.buttonClicked(e.frame.rackSwitch.get());
    // Action messages are delivered through the message queue, not inside the call that sends
    // them, so the list fills only once the queue is run.
    zorvtest::pumpMessages();
    EXPECT_EQ(listener.messages, juce::StringArray({ "EnableEQ", "EnableDelay", "EnableReverb", "ChangeBypass" }));
    EXPECT_LE(list().getParameter(pid::fxOn), 0.5f);
    // The listener lives on this test's stack and the editor outlives it until TearDown, so it has
    // to be unregistered here.
    e.removeActionListener(&listener);
}
