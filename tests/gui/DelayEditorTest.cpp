// The delay editor built alone: a fresh instance's fan and row, the fan's snapping of positions onto
// rings and pans, adding, dragging and removing taps, the send lock, the VST3 send rule, the display
// timer's rule and the send-level discs' geometry.

#include "FxEditorTestSupport.h"
#include "gui/pages/fx/NXDelayUIV1.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "params/QOMParamIds.h"

#include <BinaryData.h>
#include <algorithm>

namespace
{
namespace pid = QOMParamId;

// Tests build the editor with open() after setting parameters and then drive its handlers
// directly. Taps are counted from 0 here but shown from 1, and a tap's parameter id is the
// family's first id plus that index, so delayFirstTime + 1 belongs to the second tap.
class DelayEditorTest : public zorvtest::FxEditorTest
{
protected:
    NXDelayUIV1& open()
    {
        editor = std::make_unique<NXDelayUIV1>(api.get(), &list(), blankPage(), context,
                                               juce::Rectangle<int>(0, 0, 1250, 290));
        return *editor;
    }
    // The editor works on api and the list through plain pointers, so it is destroyed while the
    // base fixture still holds them.
    void TearDown() override
    {
        editor.reset();
        FxEditorTest::TearDown();
    }
    PointsPanel& fan() { return *editor->fan; }
    /** A double-click whose point's top-left corner lands at p. */
    void doubleClickAt(juce::Point<int> p)
    {
        // The panel places a tap by its top-left corner but receives the mouse position at its
        // centre, so half a point is added to make the corner land exactly on p.
        const int h = fan().pointHalf;
        fan().mouseDoubleClick(at(fan(), p.x + h, p.y + h, { -1, -1 }, 2));
        zorvtest::pumpMessages();
    }

    std::unique_ptr<NXDelayUIV1> editor;
};
} // namespace

TEST_F(DelayEditorTest, AFreshInstanceShowsTapsOneAndTwoWithTapTwoSelected)
{
    auto& e = open();
    EXPECT_EQ(e.getName(), "DelayPanel");
    // The two corners mirror each other about the fan's centre 200.5, each 30.5 pixels away. With
    // 94 rows of height the distance is about 98.8, which belongs to time 4.
    EXPECT_EQ(fan().taps[0].topLeft, juce::Point<int>(170, 106));
    EXPECT_EQ(fan().taps[1].topLeft, juce::Point<int>(231, 106));
    EXPECT_TRUE(fan().taps[0].pointComponent->isVisible());
    EXPECT_FALSE(fan().taps[2].pointComponent->isVisible());
    // With several taps active, a new editor selects the one with the highest index.
    EXPECT_EQ(fan().selectedTap, 1);
    EXPECT_TRUE(fan().taps[1].pointComponent->selected_);
    EXPECT_EQ(e.tapLabel->getText(), "R2");
    EXPECT_EQ(e.gridBox->getText(), "1/16");
    // The per-tap texts are bound to the selected tap's parameters, so their ids move with the
    // selection.
    EXPECT_EQ(e.timeText->getParamId(), pid::delayFirstTime + 1);
    EXPECT_DOUBLE_EQ(e.timeText->getValue(), 4.0);
    EXPECT_FALSE(fx().delay.history.displayActive.load()) << "a hidden editor asks for no display data";
    EXPECT_FALSE(fx().delay.sendLock.load());
}

TEST_F(DelayEditorTest, TheFanSnapsPositionsToRingsByDistanceAndToPansByAngle)
{
    const FanSector sector(9);
    // The first refused row: y 200 still snaps, y 201 does not.
    EXPECT_EQ(sector.limitY, 201);
    EXPECT_FLOAT_EQ(sector.centreX, 200.5f);
    EXPECT_FLOAT_EQ(sector.centreY, 200.0f);
    struct Case
    {
        juce::Point<int> at;
        bool accepted;
        int time;
        float pan;
    };
    // Straight up from the centre column (x 200): pan 0, the ring by distance.
    for (const auto& c :
         { Case { { 200, 163 }, true, 1, 0.0f }, Case { { 200, 162 }, true, 2, 0.0f },
           Case { { 200, 138 }, true, 2, 0.0f }, Case { { 200, 137 }, true, 3, 0.0f },
           Case { { 200, 13 }, true, 7, 0.0f }, Case { { 200, 12 }, true, 8, 0.0f }, Case { { 200, 0 }, true, 8, 0.0f },
           Case { { 200, 199 }, true, 1, 0.0f }, Case { { 100, 200 }, true, 4, -100.0f },
           Case { { 300, 200 }, true, 4, 100.0f }, Case { { 300, 201 }, false, 0, 0.0f } })
    {
        SCOPED_TRACE(c.at.toString());
        // snapTo moves the point it is given, so it works on a copy and c.at remains for
        // comparison.
        auto p = c.at;
        // Starting values that no accepted case expects, so a result that was never written fails
        // the checks.
        int ring = -1;
        float pan = 1234.0f;
        ASSERT_EQ(sector.snapTo(p, ring, pan), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(p, c.at);
            continue;
        }
        EXPECT_EQ(ring + 1, c.time);
        // Column 200 is half a pixel left of the centre, yet pan must be 0 even at row 199, where
        // the plain angle of that half pixel would already be large.
        EXPECT_NEAR(pan, c.pan, 1e-4f);
        EXPECT_EQ(p, sector.placeOf(ring, pan)) << "the snapped position lies on the ring at the pan";
    }
}

TEST_F(DelayEditorTest, ADoubleClickAddsTheLowestFreeTapKeepingItsOtherSettings)
{
    // Active taps are now 0, 1 and 3, which makes 2 the lowest free index although 3 is the
    // highest active one.
    api->setParameterFromGUI(pid::delayFirstActivated + 3, 1.0f);
    // Set on a tap that is still inactive, to show that adding it writes time and pan but leaves
    // the stored feedback alone.
    api->setParameterFromGUI(pid::delayFirstFeedback + 2, 77.0f);
    auto& e = open();
    EXPECT_EQ(fan().selectedTap, 3);
    doubleClickAt({ 100, 200 }); // the base row, left: pan -100, distance 100.5 → time 4
    EXPECT_EQ(fan().selectedTap, 2);
    EXPECT_GT(list().getParameter(pid::delayFirstActivated + 2), 0.5f);
    EXPECT_FLOAT_EQ(list().getParameter(pid::delayFirstTime + 2), 4.0f);
    EXPECT_FLOAT_EQ(list().getParameter(pid::delayFirstPan + 2), -100.0f);
    EXPECT_FLOAT_EQ(list().getParameter(pid::delayFirstFeedback + 2), 77.0f);
    EXPECT_TRUE(fan().taps[2].pointComponent->isVisible());
    // The letter gives the side of the pan and the digit the tap counted from 1: pan -100 on index
    // 2 reads L3.
    EXPECT_EQ(e.tapLabel->getText(), "L3");
    EXPECT_DOUBLE_EQ(e.feedbackText->getValue(), 77.0);
    // Below the base row nothing is added; with six taps nothing either.
    doubleClickAt({ 300, 205 });
    // Index 4 would be the next free tap, so it is the one that a wrongly accepted position would
    // switch on.
    EXPECT_LE(list().getParameter(pid::delayFirstActivated + 4), 0.5f);
    for (int t = 4; t < 6; ++t)
        api->setParameterFromGUI(pid::delayFirstActivated + t, 1.0f);
    // Counted after the last two taps are switched on, because those calls could add sends of
    // their own.
    const auto sent = api->sent.size();
    doubleClickAt({ 200, 100 });
    EXPECT_EQ(api->sent.size(), sent);
}

TEST_F(DelayEditorTest, DraggingAlongARingChangesOnlyThePanAndAlongARadiusOnlyTheTime)
{
    open();
    auto& f = fan();
    const auto drag = [&](juce::Point<int> to)
    {
        // Grabs the middle of the second tap's 19 pixel point. The targets passed to drag carry
        // the same offset of 9, so the corner ends at the position without it.
        const auto grab = f.taps[1].topLeft + juce::Point<int>(9, 9);
        f.mouseMove(at(f, grab.x, grab.y));
        f.mouseDown(at(f, grab.x, grab.y));
        // Cleared after the press, so the counts below cover only the drag and the release.
        api->sent.clear();
        f.mouseDrag(at(f, to.x, to.y, grab));
        f.mouseUp(at(f, to.x, to.y, grab));
    };
    // Along ring 3 (radius 99) to the top: pan 0, time stays 4.
    drag({ 200 + 9, 200 - 99 + 9 });
    // The target corner (200, 101) is 99 pixels out, still time 4, so only the pan differs. A
    // parameter whose snapped value stays the same must not be sent.
    EXPECT_EQ(api->countFor(pid::delayFirstTime + 1), 0);
    EXPECT_EQ(api->countFor(pid::delayFirstPan + 1), 1);
    EXPECT_NEAR(list().getParameter(pid::delayFirstPan + 1), 0.0f, 0.01f);
    // Along the radius outwards to ring 6: time 7, the pan stays.
    EXPECT_NEAR(f.taps[1].topLeft.x, 200, 1);
    EXPECT_EQ(f.taps[1].topLeft.y, 101);
    drag({ 200 + 9, 200 - 175 + 9 });
    EXPECT_EQ(api->countFor(pid::delayFirstTime + 1), 1);
    EXPECT_EQ(api->countFor(pid::delayFirstPan + 1), 0);
    // Row 25 is 175 pixels from the centre, ring index 6, and the time is the index plus one.
    EXPECT_FLOAT_EQ(list().getParameter(pid::delayFirstTime + 1), 7.0f);
}

TEST_F(DelayEditorTest, RemovingTapsFallsBackToTheHighestActiveAndTheLastLeavesTheRowDisabled)
{
    auto& e = open();
    // The button acts on the selected tap, here index 1, which leaves index 0 as the highest
    // active one.
    e.buttonClicked(e.removeButton.get());
    zorvtest::pumpMessages();
    EXPECT_LE(list().getParameter(pid::delayFirstActivated + 1), 0.5f);
    EXPECT_EQ(fan().selectedTap, 0);
    EXPECT_EQ(e.tapLabel->getText(), "L1");
    EXPECT_FALSE(fan().taps[1].pointComponent->isVisible());
    e.buttonClicked(e.removeButton.get());
    zorvtest::pumpMessages();
    // -1 stands for no selection. The texts then have no parameter either, so their id is -1 and
    // they show dashes.
    EXPECT_EQ(fan().selectedTap, -1);
    EXPECT_FALSE(e.tapLabel->isEnabled());
    EXPECT_FALSE(e.tapSwitch->isEnabled());
    EXPECT_EQ(e.timeText->displayText(), "--");
    EXPECT_EQ(e.timeText->getParamId(), -1);
    const auto sent = api->sent.size();
    e.buttonClicked(e.removeButton.get());
    e.buttonClicked(e.tapSwitch.get());
    EXPECT_EQ(api->sent.size(), sent) << "per-tap buttons do nothing without a tap";
}

TEST_F(DelayEditorTest, TheSendLockKeepsTheDelaysSendsWhileTheParametersMove)
{
    auto& e = open();
    // Taken before the lock is set, as the reference that the delay itself must still match after
    // both sends have moved.
    const float wet = fx().delay.getWetLevelDb(), reverb = fx().delay.getReverbSendDb();
    e.sendLock->setToggleState(true, juce::dontSendNotification);
    e.buttonClicked(e.sendLock.get());
    e.sendAllText->setValue(-20.0, juce::sendNotificationSync);
    e.sendReverbSlider->setValue(-30.0, juce::sendNotificationSync);
    // The lock holds back only the delay's own levels: the parameters and both controls of each
    // send still follow.
    EXPECT_NEAR(list().getParameter(pid::delaySend), -20.0f, 1e-4f);
    EXPECT_NEAR(list().getParameter(pid::delayReverbSend), -30.0f, 1e-4f);
    EXPECT_NEAR(e.sendAllSlider->getValue(), -20.0, 1e-4);
    EXPECT_NEAR(e.sendReverbText->getValue(), -30.0, 1e-4);
    EXPECT_EQ(api->countFor(pid::delaySend), 1) << "the mirrored slider sends nothing itself";
    EXPECT_FLOAT_EQ(fx().delay.getWetLevelDb(), wet);
    EXPECT_FLOAT_EQ(fx().delay.getReverbSendDb(), reverb);
    // A new editor starts unlocked.
    open();
    EXPECT_FALSE(fx().delay.sendLock.load());
    // open() has replaced the editor that e referred to, so access goes through the pointer from
    // here on.
    editor->sendAllText->setValue(-21.0, juce::sendNotificationSync);
    EXPECT_NEAR(fx().delay.getWetLevelDb(), -21.0f, 1e-4f);
}

TEST_F(DelayEditorTest, TheTapsReadOutsCarryTheirUnits)
{
    auto& e = open();
    const std::pair<NXTextSlider*, juce::String> rows[] = {
        { e.volumeText.get(), " dB" },  { e.feedbackText.get(), " %" }, { e.lowCutText.get(), " Hz" },
        { e.highCutText.get(), " Hz" }, { e.timeText.get(), "" },       { e.panText.get(), "" }
    };
    // Compares against the control's own value text, so the test depends on the unit alone and not
    // on the default values.
    for (const auto& [readout, unit] : rows)
        EXPECT_EQ(readout->displayText(), readout->valueText() + unit) << readout->getName();
}

TEST_F(DelayEditorTest, UnderVst3OnlyTheFilterFrequenciesGoOutOutsideAGesture)
{
    useVst3();
    auto& e = open();
    api->sent.clear();
    // setValue with notification acts like an entry outside any drag, so no gesture is open. The
    // second tap is the selected one, which is why the counts use index 1.
    for (auto* s : { e.timeText.get(), e.panText.get(), e.feedbackText.get(), e.volumeText.get(), e.sendAllText.get(),
                     e.lowCutText.get(), e.highCutText.get() })
        s->setValue(s->getMaximum(), juce::sendNotificationSync);
    // The five counts are summed, so a single stray send from one of these controls is enough to
    // fail.
    EXPECT_EQ(api->countFor(pid::delayFirstTime + 1) + api->countFor(pid::delayFirstPan + 1) +
                  api->countFor(pid::delayFirstFeedback + 1) + api->countFor(pid::delayFirstVolume + 1) +
                  api->countFor(pid::delaySend),
              0);
    EXPECT_EQ(api->countFor(pid::delayFirstLowCutFrequency + 1), 1);
    EXPECT_EQ(api->countFor(pid::delayFirstHighCutFrequency + 1), 1);
}

TEST_F(DelayEditorTest, TheDisplayRunsOnlyWhileShownWithDelayAndRackOnAndAStopEmptiesEverything)
{
    // Switched on before the editor is built and shown, so that visibility is the last condition
    // the timer needs.
    api->setParameterFromGUI(pid::delayOn, 1.0f);
    auto& e = open();
    e.setVisible(true);
    ASSERT_TRUE(e.isTimerRunning());
    EXPECT_EQ(e.getTimerInterval(), 20);
    EXPECT_TRUE(fx().delay.history.displayActive.load());
    auto& h = fx().delay.history;
    h.inputLeft.runningPeak = h.inputRight.runningPeak = 0.5f;
    // The writers are filled by hand in place of the audio thread, and the wet pair follows below,
    // so the tick finds a value in all six.
    for (auto* w : { &h.inputLeft, &h.inputRight, &h.sendLeft, &h.sendRight })
        w->insert();
    h.wetLeft.runningPeak = h.wetRight.runningPeak = 1.0f;
    h.wetLeft.insert();
    h.wetRight.insert();
    // Called directly, so exactly one tick is processed, without waiting for the 20 ms timer.
    e.timerCallback();
    EXPECT_FALSE(e.noData.load());
    EXPECT_NEAR(e.inputMeter->levels_[0], -6.02f, 0.05f);

    e.onOff->setToggleState(false, juce::dontSendNotification);
    e.buttonClicked(e.onOff.get());
    EXPECT_LE(list().getParameter(pid::delayOn), 0.5f);
    EXPECT_FALSE(e.isTimerRunning());
    EXPECT_FALSE(h.displayActive.load());
    EXPECT_TRUE(e.noData.load());
    EXPECT_EQ(e.inputMeter->levels_[0], -60.0f);
    EXPECT_EQ(e.sendMeter->levels_[1], -60.0f);
    // Slot 200 is the radius of point 100, where the newest level enters; the base radius means
    // that no level is drawn.
    EXPECT_EQ(e.leftLevels.vertices[200], e.baseRadius);
    // Back on: the timer runs again, the curves start empty.
    e.onOff->setToggleState(true, juce::dontSendNotification);
    e.buttonClicked(e.onOff.get());
    EXPECT_TRUE(e.isTimerRunning()) << list().getParameter(pid::delayOn) << " " << list().getParameter(pid::fxOn);
    list().setParameter(pid::fxOn, 0.0f);
    e.setVisible(false);
    EXPECT_FALSE(e.isTimerRunning());
}

TEST_F(DelayEditorTest, TheSendDiscsSitLeftAndRightOfTheFanAndCapTheirRadius)
{
    auto& e = open();
    // Half of the editor's width, 1250 / 2, per unit; the vertical counterpart below is 290 / 2 =
    // 145. The centres at 327 and 893 lie evenly about column 610.
    const auto toPx = [](float x) { return (x + 1.0f) * 625.0f; };
    EXPECT_NEAR(toPx(e.leftCentre[0]), 327.0f, 0.01f);
    EXPECT_NEAR(toPx(e.rightCentre[0]), 893.0f, 0.01f);
    EXPECT_NEAR((1.0f - e.leftCentre[1]) * 145.0f, 26.0f, 0.01f);
    EXPECT_NEAR(e.heightOverWidth, 290.0f / 1250.0f, 1e-6f);
    ASSERT_EQ(e.leftLevels.count, 202);
    // The 100 steps between 101 points take two triangles each, so 100 * 6 indices; two vertices
    // per point give the 202.
    ASSERT_EQ(e.indices.size(), 600u);
    const auto px = [](float r) { return r * 145.0f; };
    EXPECT_FLOAT_EQ(px(e.radiusOf(-81.0f, 0.0f)), 48.0f);
    // The two arguments add up in decibels and the radius is 48 + 127 * 10^(sum / 20). A sum of
    // -80 adds 0.0127 pixels, whereas -81 adds nothing at all.
    EXPECT_NEAR(px(e.radiusOf(-90.0f, 10.0f)), 48.0f + 0.0001f * 127.0f, 1e-4f);
    // 1.59 dB is a factor of about 1.201, or 200.5 pixels, just over the limit of 200.4. At 0 dB
    // the factor is 1 and the radius 48 + 127 = 175.
    EXPECT_NEAR(px(e.radiusOf(0.0f, 1.59f)), 200.4f, 1e-3f);
    EXPECT_NEAR(px(e.radiusOf(20.0f, 0.0f)), 200.4f, 1e-3f);
    EXPECT_NEAR(px(e.radiusOf(0.0f, 0.0f)), 175.0f, 1e-3f);
    // A loud tick enters at the right end and moves left one point per tick.
    e.pushLevels(0.0f, -200.0f, 0.0f);
    // The silent second tick pushes the loud one from point 100 to point 99. The right side
    // received -200 both times and stays at the base radius.
    e.pushLevels(-200.0f, -200.0f, 0.0f);
    EXPECT_NEAR(px(e.leftLevels.vertices[2 * 99]), 175.0f, 1e-3f);
    EXPECT_FLOAT_EQ(e.leftLevels.vertices[2 * 100], e.baseRadius);
    EXPECT_FLOAT_EQ(e.rightLevels.vertices[2 * 99], e.baseRadius);
}

TEST_F(DelayEditorTest, AfterADelayPresetTheEffectsPageSelectsTheHighestActiveTap)
{
    FXPanelWrapped frame(api.get(), &list(), juce::Image(), false);
    frame.resized();
    auto& delay = *frame.page->delayEditor;
    struct Case
    {
        std::vector<int> active;
        int selected;
        const char* label;
    };
    // One case leaves a gap between active taps, the other has none active, so both the
    // highest-index rule and the empty selection are covered.
    for (const auto& c : { Case { { 0, 2 }, 2, "L3" }, Case { {}, -1, "" } })
    {
        for (int t = 0; t < 6; ++t)
        {
            const bool on = std::find(c.active.begin(), c.active.end(), t) != c.active.end();
            // The values go into the list directly, as a preset would set them; the page's update
            // call below then has to bring the editor in line.
            list().setParameter(pid::delayFirstActivated + t, on ? 1.0f : -1.0f);
            // A negative pan on every tap puts the selected one on the left, hence the L in the
            // expected label.
            list().setParameter(pid::delayFirstPan + t, -10.0f);
        }
        frame.page->udpateUIFromPreset(1);
        EXPECT_EQ(delay.fan->selectedTap, c.selected);
        EXPECT_EQ(delay.tapLabel->isEnabled(), c.selected >= 0);
        if (c.selected >= 0)
        {
            EXPECT_EQ(delay.tapLabel->getText(), c.label);
            EXPECT_EQ(delay.panText->getParamId(), pid::delayFirstPan + c.selected);
        }
    }
}

// The page picture holds the fan's rings where the fan puts its taps: at every ring and at several
// pans the picture is drawn on at the point's centre, and left plain half a ring step further out.
TEST(DelayEditorPicture, TheFansRingsLieWhereTheTapsOfEachTimeSit)
{
    const auto picture =
        juce::ImageCache::getFromMemory(BinaryData::FXDelayBackground_png, BinaryData::FXDelayBackground_pngSize);
    // Stops here if the picture failed to load or has another width, since the pixel positions
    // below assume the editor's own scale.
    ASSERT_EQ(picture.getWidth(), 1250);
    const FanSector fan(9);
    // The panel's corner within the picture. Adding 9.5, half of a 19 pixel point, turns the fan's
    // corner coordinates into point centres, which puts the centre at (610, 233.5).
    const juce::Point<float> panel(400.0f, 24.0f),
        centre = panel + juce::Point<float>(fan.centreX + 9.5f, fan.centreY + 9.5f);
    // The brightest channel in the 3 x 3 pixels around a point.
    const auto brightness = [&picture](juce::Point<float> p)
    {
        // Taking the maximum over nine pixels tolerates an error of one pixel, as placeOf returns
        // whole pixels and the drawn line may fall beside them.
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto c = picture.getPixelAt(juce::roundToInt(p.x) + dx, juce::roundToInt(p.y) + dy);
                most = std::max({ most, int(c.getRed()), int(c.getGreen()), int(c.getBlue()) });
            }
        return most;
    };
    for (int ring = 0; ring < 8; ++ring)
        for (float pan : { -70.0f, -20.0f, 30.0f, 80.0f })
        {
            // placeOf returns a corner; 9 reaches the point's middle pixel and another 0.5 the
            // middle of that pixel, matching the 9.5 used for the centre.
            const auto onRing =
                panel + (fan.placeOf(ring, pan) + juce::Point<int>(9, 9)).toFloat() + juce::Point<float>(0.5f, 0.5f);
            // Stretches the vector from the centre by (distance + half a step) / distance, which
            // keeps the angle. A point 100 pixels out with a step of 25 moves to 112.5, midway
            // between two rings.
            const auto outwards = centre + (onRing - centre) * ((centre.getDistanceFrom(onRing) + fan.ringStep * 0.5f) /
                                                                centre.getDistanceFrom(onRing));
            // Compares two spots at the same angle instead of using a fixed brightness, so a
            // background that varies across the picture does not decide the result.
            EXPECT_GT(brightness(onRing), brightness(outwards) + 6) << "ring " << ring << " pan " << pan;
        }
}
