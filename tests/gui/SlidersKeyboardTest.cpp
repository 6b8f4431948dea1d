// The second half of the widgets: rating stars, spinner, strings and pegs, picture sliders and the
// threshold slider, text sliders, export and note buttons, meters and pick, on-screen keyboard.
#include "../engine/FakeHost.h"
#include "GuiTestSupport.h"
#include "base/NXCtrlMsg.h"
#include "base/NXPluginController.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXMidiKeyboard.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXSpinner.h"
#include "gui/toolkit/NXStarsV1.h"
#include "gui/toolkit/NXString.h"
#include "gui/toolkit/NXTextSlider.h"
#include "gui/toolkit/NXTuner.h"
#include "music/NXFileExporter.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
// These modifier sets stand in for real button state. ctrlLeft carries the left-button flag as
// well, because a real Ctrl-click reports both.
const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

/** A mouse event at (x, y) of a press that started at (downX, downY). */
juce::MouseEvent mouseAt(juce::Component& target, float x, float y, juce::ModifierKeys mods, float downX, float downY)
{
    // JUCE wants an input source even for an invented event, so the main mouse is borrowed. Press
    // time and event time are the same instant, and the click count is fixed at 1, so these events
    // cannot stand for a double-click or a long press.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // JUCE hands this flag out as mouseWasDraggedSinceMouseDown. It is derived from the two
    // points, so an event that returns exactly to its press point counts as not moved.
    const bool moved = x != downX || y != downY;
    return juce::MouseEvent(source, { x, y }, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, now, { downX, downY }, now, 1, moved);
}

juce::MouseEvent mouseAt(juce::Component& target, float x, float y, juce::ModifierKeys mods = left)
{
    // Position and press point coincide, so the event reads as a click without movement. A drag
    // needs the longer overload with the original press point.
    return mouseAt(target, x, y, mods, x, y);
}

/** Change messages a broadcaster sent, delivered at once. */
struct ChangeCounter : juce::ChangeListener
{
    // JUCE's sendChangeMessage is asynchronous and merges messages that are still pending. Tests
    // therefore pump the message loop after a step before they trust the count.
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A controller whose audio side records the note events the editor queued. */
struct RecordingController : NXPluginController
{
    RecordingController() : NXPluginController(nullptr) {}
    void processProcUpdate() override
    {
        // Draining empties the queue into events in the order the notes were queued, so a test can
        // check both the content and the sequence.
        midiQueue.drain([&](NXMidiEvent& event) { events.push_back(event); });
    }
    void processGuiUpdate() override {}
    std::vector<NXMidiEvent> drained()
    {
        // Pulls whatever is still queued first, then hands the list over and leaves an empty one
        // behind. A second call returns just the events queued since the first.
        processProcUpdate();
        return std::exchange(events, {});
    }
    std::vector<NXMidiEvent> events;
};

// Creates no file: it returns the path the test has set and counts the requests, which lets a test
// tell how often the button asked for an export.
struct FakeExporter : NXFileExporter
{
    std::string generateFile() override
    {
        ++writes;
        return path;
    }
    std::string path;
    int writes = 0;
};

/** Rows 0..height-1 of column x that a component paints with any opacity. */
std::vector<int> paintedRows(juce::Component& c, int x)
{
    // The snapshot of a component that is not opaque starts out transparent, so any alpha above
    // zero comes from the component's own painting.
    const auto snapshot = c.createComponentSnapshot(c.getLocalBounds());
    std::vector<int> rows;
    for (int y = 0; y < snapshot.getHeight(); ++y)
        if (snapshot.getPixelAt(x, y).getAlpha() > 0)
            rows.push_back(y);
    return rows;
}

/** Two pixels alike within rounding (a snapshot stores premultiplied colours). */
bool same(juce::Colour a, juce::Colour b)
{
    // Alpha must agree within 3. Below an alpha of 8 the colours are not compared at all, since
    // premultiplying by so small an alpha leaves too little of them to recover.
    return std::abs(a.getAlpha() - b.getAlpha()) <= 3 && (a.getAlpha() < 8 || near(a, b, 3));
}

juce::Image solidPicture(int width, int height)
{
    // The image is cleared on creation and uses the software type, so its pixels sit in ordinary
    // memory whatever image type the platform would prefer.
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics(image).fillAll(juce::Colours::red);
    return image;
}
} // namespace

// ------------------------------------------------------------------------------------------- Rating stars

TEST(Stars, DragsCountFromTheRatingAtThePressAndEachChangeSendsOneMessage)
{
    struct Step
    {
        // Horizontal distance from the press point at x = 30, not from the previous drag event.
        float dx;
        int rating;
    };
    struct Case
    {
        const char* name;
        int start;
        juce::ModifierKeys press;
        int ratingAfterPress;
        std::vector<Step> drags;
        int messages;
    };
    // The message counts follow from the rating changes. In the case that starts at 3, -100 px
    // changes 3 to 0 (one message), the repeat and the return to 0 px change nothing, and -7 px
    // brings back 3 (the second). In the last case the right press clears 4 to 0 and the drag
    // restores 4, again two messages.
    const Case cases[] = {
        { "at 0, right-click does nothing", 0, right, 0, {}, 0 },
        { "8 px to the right gives 1", 0, left, 0, { { 8.0f, 1 } }, 1 },
        { "7 px gives 0", 0, left, 0, { { 7.0f, 0 } }, 0 },
        { "at 3, back and forth; the press point itself changes nothing",
          3,
          left,
          3,
          { { -100.0f, 0 }, { -100.0f, 0 }, { 0.0f, 0 }, { -7.0f, 3 } },
          2 },
        { "at 4, right-click clears", 4, right, 0, {}, 1 },
        { "at 4, a right-button drag counts again from 4", 4, right, 0, { { 1.0f, 4 } }, 2 },
    };
    for (const auto& c : cases)
    {
        // A new listener and widget per case keep counts and ratings from leaking into the next
        // one. The listener comes first so that it outlives the stars that point to it.
        ChangeCounter owner;
        NXStarsV1 stars(&owner);
        ASSERT_EQ(stars.getWidth(), 75);
        ASSERT_EQ(stars.getHeight(), 26);
        // Writing the field directly sets the starting point without a change message, so the
        // count begins at zero.
        stars.rating_ = c.start;
        stars.mouseDown(mouseAt(stars, 30.0f, 10.0f, c.press));
        // Pumped after the press and again after each drag step; without this, two changes could
        // merge into one message and the count would come out too low.
        pumpMessages();
        EXPECT_EQ(stars.rating_, c.ratingAfterPress) << c.name;
        for (const auto& step : c.drags)
        {
            stars.mouseDrag(mouseAt(stars, 30.0f + step.dx, 10.0f, c.press, 30.0f, 10.0f));
            pumpMessages();
            EXPECT_EQ(stars.rating_, step.rating) << c.name << " dx " << step.dx;
        }
        stars.mouseUp(mouseAt(stars, 30.0f, 10.0f));
        EXPECT_EQ(owner.count, c.messages) << c.name;
    }
}

TEST(Stars, PaintsTheFrameOfTheRating)
{
    NXStarsV1 stars(nullptr);
    const auto picture = juce::ImageCache::getFromMemory(BinaryData::StarsV1_png, BinaryData::StarsV1_pngSize);
    // The picture holds its frames one below the other, 26 px apart. For rating 3 the sampled row
    // is 13 + 3 * 26 = 91, the middle row of the frame that starts at 78.
    for (int rating : { 0, 3, 5 })
    {
        stars.rating_ = rating;
        const auto shot = stars.createComponentSnapshot(stars.getLocalBounds());
        for (int x : { 7, 37, 67 }) // the middle of stars 1, 3 and 5
            EXPECT_TRUE(same(shot.getPixelAt(x, 13), picture.getPixelAt(x, 13 + rating * 26))) << rating << " " << x;
    }
}

// No rating must not read as five stars: an empty star is an outline, its middle left clear, while
// a given star is filled through its middle.
TEST(Stars, AnEmptyStarIsAnOutlineAndAGivenOneIsFilled)
{
    NXStarsV1 stars(nullptr);
    for (int rating : { 0, 2, 5 })
    {
        stars.rating_ = rating;
        const auto shot = stars.createComponentSnapshot(stars.getLocalBounds());
        for (int star = 0; star < 5; ++star)
        {
            const int middle = 7 + 15 * star; // each star is 15 pixels wide
            int outline = 0;
            // The scan covers the star's full 15 pixels: 0 to 14 for the first, 60 to 74 for the
            // last, which uses up the widget's width of 75. One opaque pixel is enough to show
            // that something is drawn there.
            for (int x = middle - 7; x <= middle + 7; ++x)
                outline += shot.getPixelAt(x, 13).getAlpha() > 128 ? 1 : 0;
            EXPECT_GT(outline, 0) << rating << " star " << star << ": drawn";
            // Stars are numbered from 0, so with rating 2 the stars 0 and 1 must have an opaque
            // middle and 2 to 4 must not.
            EXPECT_EQ(shot.getPixelAt(middle, 13).getAlpha() > 128, star < rating) << rating << " star " << star;
        }
    }
}

// ----------------------------------------------------------------------------------------------- Spinner

TEST(Spinner, TwelvePetalsAndAHighlightThatTurnsOnceIn900MsWhileVisible)
{
    NXSpinner spinner;
    // Thirteen angles serve twelve petals: the last entry, 0.9996 of a turn, is twelve steps of
    // 0.0833 and falls almost on the first.
    ASSERT_EQ(spinner.angles_.size(), 13u);
    EXPECT_FLOAT_EQ(spinner.angles_.front(), 0.0f);
    EXPECT_NEAR(spinner.angles_.back(), 0.9996f, 1e-5f);

    spinner.setBounds(0, 0, 50, 50);
    EXPECT_EQ(spinner.timerInterval(), 0) << "created hidden, no timer";
    // Visibility starts and stops the timer, so a hidden spinner costs no callbacks. Twelve ticks
    // of 75 ms make the 900 ms turn.
    spinner.setVisible(true);
    EXPECT_EQ(spinner.timerInterval(), 75);
    std::vector<int> highlights;
    // The callback is run by hand, so the test does not wait for real time. Thirteen ticks are one
    // more than a turn, which exposes the wrap from 12 back to 1 rather than to 0.
    for (int tick = 0; tick < 13; ++tick)
    {
        spinner.timerCallback();
        highlights.push_back(spinner.highlight_);
    }
    EXPECT_EQ(highlights, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1 }))
        << "12 ticks of 75 ms a turn";
    EXPECT_EQ(spinner.getNumChildComponents(), 0) << "each highlight petal lives for one tick only";

    // Hiding must stop the timer but keep highlight_. It stood at 1 after the thirteen ticks, so a
    // single tick after showing again gives 2.
    spinner.setVisible(false);
    EXPECT_EQ(spinner.timerInterval(), 0);
    spinner.setVisible(true);
    spinner.timerCallback();
    EXPECT_EQ(spinner.highlight_, 2) << "shown again, it continues where it stopped";

    // The petal at angle 0 hangs below the centre, the one at a quarter turn to its left.
    const auto shot = spinner.createComponentSnapshot(spinner.getLocalBounds());
    // With the centre at (25, 25), the first probe lies 20 px below it and the second 19 px to its
    // left.
    EXPECT_GT(shot.getPixelAt(25, 45).getAlpha(), 0xA0);
    EXPECT_GT(shot.getPixelAt(6, 25).getAlpha(), 0xA0);
    EXPECT_EQ(shot.getPixelAt(25, 25).getAlpha(), 0) << "the middle stays open";
}

// ------------------------------------------------------------------------------------- String and peg

TEST(StringWidget, ShiversThroughItsThreeFramesOnlyWhileVibrating)
{
    // The strip has three frames of 40 by 6 in distinguishable colours, so the frame on show can
    // be read back from a single pixel.
    const auto png = syntheticStripPng(40, 6, 3);
    NXString string(static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()));
    EXPECT_EQ(string.getBounds(), juce::Rectangle<int>(0, 0, 40, 6)) << "the size of one frame";
    EXPECT_TRUE(string.isTimerRunning());
    EXPECT_EQ(string.getTimerInterval(), 31);
    std::vector<int> frames;
    string.vibrating_ = true;
    // Starting from frame 0, each tick advances by one modulo 3. The fourth tick is there to show
    // the cycle going on after the wrap to 0.
    for (int tick = 0; tick < 4; ++tick)
    {
        // The frame number comes from the painted pixel in the middle, not from frame_, so
        // painting is covered along with the counter.
        string.timerCallback();
        frames.push_back(frameOfColour(probe(string, 20, 3), 3));
    }
    EXPECT_EQ(frames, (std::vector<int> { 1, 2, 0, 1 }));
    // The last frame shown was 1. One tick without vibration must go straight back to 0 and not on
    // to 2, so a string comes to rest in its still picture.
    string.vibrating_ = false;
    string.timerCallback();
    EXPECT_EQ(string.frame_, 0);
    EXPECT_EQ(frameOfColour(probe(string, 20, 3), 3), 0);
    EXPECT_TRUE(string.isTimerRunning()) << "a still string keeps its timer";
}

TEST(Tuner, HoldingThePegShowsTheOwnersLabelsEvenAfterACtrlReset)
{
    FakeParameterList list;
    list.define(300, -2.0f, 0.0f, 0.0f);
    // The parameter starts at its minimum, away from its default of 0, so that the Ctrl reset
    // makes a change that can be seen.
    list.setParameter(300, -2.0f);
    ChangeCounter owner;
    // Both pointers are still null when the peg is built and are filled in later. The labels can
    // appear only if the peg looks at these variables at the time of the press, so they must
    // outlive it and it must cope with null until then.
    NXLabel* first = nullptr;
    NXLabel* second = nullptr;
    const auto png = syntheticStripPng(41, 48, 3);
    NXTuner peg(first, second, nullptr, 0.5, static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()),
                &list, 300);
    peg.addChangeListener(&owner);
    peg.setBounds(0, 0, 41, 48);
    EXPECT_EQ(peg.getInterval(), 1.0);
    EXPECT_EQ(peg.getMouseDragSensitivity(), 20);

    // The owner makes its labels after the peg.
    NXLabel a({}, {}, nullptr, 0), b({}, {}, nullptr, 0);
    // JUCE labels are created hidden, but the state is set explicitly so that the checks after the
    // press start from a known point.
    a.setVisible(false);
    b.setVisible(false);
    first = &a;
    second = &b;
    // A Ctrl press resets the value and still has to count as holding the peg. If the reset ended
    // the handling early, the labels would stay hidden.
    peg.mouseDown(mouseAt(peg, 20.0f, 24.0f, ctrlLeft));
    EXPECT_EQ(peg.getValue(), 0.0) << "reset to the default";
    EXPECT_EQ(peg.lastValue, 0.0);
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    pumpMessages();
    // At least one message is required; the exact number is left open.
    EXPECT_GE(owner.count, 1);
    peg.mouseUp(mouseAt(peg, 20.0f, 24.0f));
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
}

// ------------------------------------------------------------------------------------------ Fader

TEST(Fader, OnlyTheHandleIsGrabbedAndAFullTravelCoversTheRange)
{
    FakeParameterList list;
    list.define(1, 0.0f, 10.0f, 5.0f);
    list.setParameter(1, 0.0f);
    RecordingOwner owner;
    FXSlider fader(&owner, &list, 1);
    // A height of 201 less a travel of 164 leaves 37 px for the handle. At the minimum it covers
    // rows 164 to 200.
    fader.setBounds(0, 0, 13, 201);
    EXPECT_EQ(fader.travel, 164);
    EXPECT_EQ(fader.handleTop(), 164) << "the minimum rests at the bottom";

    // Row 201 is the first one past the handle. The press must not start a drag, and the drag
    // event that follows must be ignored too, or a click on the track would make the value jump.
    fader.mouseDown(mouseAt(fader, 6.0f, 164.0f + 37.0f)); // just below the handle
    fader.mouseDrag(mouseAt(fader, 6.0f, 100.0f, left, 6.0f, 201.0f));
    EXPECT_FALSE(fader.isDragging);
    EXPECT_EQ(fader.getValue(), 0.0);
    EXPECT_EQ(owner.dragStarts, 0);

    // Row 170 lies 6 px inside the handle. Movement is counted from this point, so the handle does
    // not jump to the mouse when it is grabbed.
    fader.mouseDown(mouseAt(fader, 6.0f, 170.0f));
    EXPECT_TRUE(fader.isDragging);
    // Upward movement raises the value: 82 of 164 px is half the travel, hence 5 on the range 0 to
    // 10. The full 164 px in the next step gives 10.
    fader.mouseDrag(mouseAt(fader, 6.0f, 170.0f - 82.0f, left, 6.0f, 170.0f));
    EXPECT_NEAR(fader.getValue(), 5.0, 0.05);
    fader.mouseDrag(mouseAt(fader, 6.0f, 170.0f - 164.0f, left, 6.0f, 170.0f));
    EXPECT_DOUBLE_EQ(fader.getValue(), 10.0);
    EXPECT_EQ(fader.handleTop(), 0);
    fader.mouseDrag(mouseAt(fader, 6.0f, -80.0f, left, 6.0f, 170.0f));
    EXPECT_DOUBLE_EQ(fader.getValue(), 10.0) << "further movement stays at the maximum";
    fader.mouseUp(mouseAt(fader, 6.0f, -80.0f));
    // One start for two presses: the press beside the handle reports nothing.
    EXPECT_EQ(owner.dragStarts, 1);
    // The three values include the last drag, which left the value at 10. Drag events are reported
    // even when the value stays put.
    EXPECT_EQ(owner.values.size(), 3u) << "every drag event reports at once";
    EXPECT_EQ(owner.dragEnds, 1);
}

TEST(SliderH, ShowsFrameNinetyFiveOfNinetySixAtItsMaximum)
{
    FakeParameterList list;
    list.define(1, -1.0f, 1.0f, 0.0f);
    NXSliderH slider(nullptr, 0.01f, &list, 1);
    slider.setBounds(0, 0, 290, 26);
    EXPECT_EQ(slider.getMouseDragSensitivity(), 290) << "the strip's width";
    // The range -1 to 1 maps onto frames 0 to 95. For 0.5 that is 0.75 * 95 = 71.25, shown as
    // frame 71. Scaling by 96 instead would ask for a frame past the end at the maximum.
    const std::pair<double, int> cases[] = { { -1.0, 0 }, { 0.5, 71 }, { 1.0, 95 } };
    for (const auto& [value, frame] : cases)
    {
        // The slider has no owner here, and the value is set without notification, so shownFrame
        // must work from the value alone.
        slider.setValue(value, juce::dontSendNotification);
        EXPECT_EQ(slider.shownFrame(), frame) << value;
    }
    const auto strip = juce::ImageCache::getFromMemory(BinaryData::SliderH96_png, BinaryData::SliderH96_pngSize);
    // Guards the arithmetic below: with 96 frames of 26 px, the last one starts at row 2470 and
    // its middle row is 2483.
    ASSERT_EQ(strip.getHeight(), 96 * 26);
    const auto shot = slider.createComponentSnapshot(slider.getLocalBounds());
    int matching = 0;
    // Sampling every fifth column of 290 gives 58 points, and all of them have to match.
    for (int x = 0; x < 290; x += 5)
        matching += same(shot.getPixelAt(x, 13), strip.getPixelAt(x, 95 * 26 + 13)) ? 1 : 0;
    EXPECT_EQ(matching, 58) << "the last frame is painted";
}

// ------------------------------------------------------------------------------------------ Thresholds

TEST(Thresholds, CtrlClickRestoresTheDefaultsForEveryLayerCount)
{
    // Pairs of values before and after the reset. The number of layers selects the defaults: three
    // layers are not simply the first three of the four-layer set, and two have a set of their
    // own.
    const std::pair<std::vector<int>, std::vector<int>> cases[] = {
        { { 120, 100, 20, 10 }, { 95, 63, 47, 31 } },
        { { 120, 100, 20 }, { 95, 63, 31 } },
        { { 120, 10 }, { 85, 43 } },
    };
    for (const auto& [before, after] : cases)
    {
        // The slider edits the vector through the pointer it is given, so it works on a copy and
        // the starting values remain for comparison. The vector must outlive the slider.
        auto values = before;
        NXMultipleSlidersV1 slider(&values);
        slider.setBounds(0, 0, 200, 26);
        slider.mouseDown(mouseAt(slider, 5.0f, 5.0f));
        EXPECT_EQ(values, before) << "a plain press does nothing";
        slider.mouseDown(mouseAt(slider, 5.0f, 5.0f, ctrlLeft));
        EXPECT_EQ(values, after);
    }
}

TEST(Thresholds, AHandleCannotPassItsNeighbour)
{
    std::vector<int> values { 95, 63, 47, 31 };
    NXMultipleSlidersV1 slider(&values);
    slider.setBounds(0, 0, 200, 26);
    ASSERT_EQ(slider.handleWidth, 15);
    const int x = slider.handleX(63);
    // Moving over a handle picks the one that later drags will move. No press is sent in this
    // test, so hoverIndex alone decides that index 1 is dragged.
    slider.mouseMove(mouseAt(slider, static_cast<float>(x + 2), 5.0f));
    ASSERT_EQ(slider.hoverIndex, 1);
    // Larger values lie further left. A position that would pass the neighbour is refused
    // outright, not clamped: the value remains 63 and does not become 94.
    slider.mouseDrag(mouseAt(slider, 10.0f, 5.0f)); // would be 122, above the first handle
    EXPECT_EQ(values[1], 63);
    slider.mouseDrag(mouseAt(slider, 51.0f, 5.0f));
    EXPECT_EQ(values[1], 94) << "just below its neighbour";
    // Further left than 51, so it again asks for more than the neighbour allows. The 94 set before
    // stays, and the other three values are untouched.
    slider.mouseDrag(mouseAt(slider, 40.0f, 5.0f));
    EXPECT_EQ(values, (std::vector<int> { 95, 94, 47, 31 }));
    // Away from all the handles the index becomes -1, meaning that no handle is picked.
    slider.mouseMove(mouseAt(slider, 199.0f, 20.0f));
    EXPECT_EQ(slider.hoverIndex, -1);
}

// ------------------------------------------------------------------------------------------ Text slider

TEST(TextSlider, ValueTextFollowsTheIntervalAndTheSuffix)
{
    struct Case
    {
        double interval, value;
        const char* suffix;
        const char* text;
    };
    // The interval sets the number of decimals: two for 0.01, one for 0.5, none for 1. Without
    // decimals the value is cut and not rounded, so 3.7 reads 3. A suffix is set off by a space.
    const Case cases[] = {
        { 0.01, 1.5, "", "1.50" }, { 1.0, 3.7, "", "3" }, { 0.01, 1.5, "ms", "1.50 ms" }, { 0.5, 2.0, "", "2.0" }
    };
    for (const auto& c : cases)
    {
        NXTextSlider slider(nullptr, c.interval, nullptr, 0, nullptr, -1, "t", false);
        slider.setRange(0.0, 10.0); // continuous, so that 3.7 stays 3.7
        slider.setValue(c.value, juce::dontSendNotification);
        slider.setTextValueSuffix(c.suffix);
        EXPECT_EQ(slider.displayText(), c.text) << c.interval << " " << c.value;
        // An inactive slider shows dashes in place of both the value and the suffix.
        slider.isActive = false;
        EXPECT_EQ(slider.displayText(), "--");
    }
}

TEST(TextSlider, ALogarithmicDragOfHalfTheHeightCoversHalfTheDecades)
{
    FakeParameterList list;
    // From 20 to 20000 is three decades. The parameter starts at the minimum so that a drag can
    // run through the whole range.
    list.define(7, 20.0f, 20000.0f, 1000.0f);
    list.setParameter(7, 20.0f);
    RecordingOwner owner;
    NXTextSlider slider(&owner, 0.01, nullptr, 0, &list, 7, "freq", true);
    slider.setBounds(0, 0, 60, 20);
    slider.mouseDown(mouseAt(slider, 30.0f, 10.0f));
    // Moves 50 px up. Half of three decades is a factor of 10^1.5, about 31.6, and 20 * 31.6 is
    // about 632.5; a linear scale would give about 10010 at the halfway point.
    slider.mouseDrag(mouseAt(slider, 30.0f, -40.0f, left, 30.0f, 10.0f));
    EXPECT_NEAR(slider.getValue(), 632.5, 1.0);
    // On a logarithmic slider lastDelta is the factor between the new value and the old, not their
    // difference.
    EXPECT_NEAR(slider.lastDelta, 31.6, 0.1);
    // 200 px above the press, four times the distance that covered half the range, so the value
    // has to stop at the maximum.
    slider.mouseDrag(mouseAt(slider, 30.0f, -190.0f, left, 30.0f, 10.0f));
    EXPECT_NEAR(slider.getValue(), 20000.0, 0.01);
    slider.mouseUp(mouseAt(slider, 30.0f, -190.0f));
    EXPECT_EQ(owner.dragStarts, 1);
    EXPECT_EQ(owner.values.size(), 2u);
    EXPECT_EQ(owner.dragEnds, 1);
    EXPECT_FALSE(slider.isEditing) << "a drag opens no editor";
}

TEST(TextSlider, TypedEntriesAreOneGestureAndCtrlClickResetsWithoutTheEditor)
{
    FakeParameterList list;
    list.define(2, 0.0f, 1.0f, 0.25f);
    list.setParameter(2, 0.5f);
    RecordingOwner owner;
    NXTextSlider slider(&owner, 0.01, nullptr, 0, &list, 2, "mix", false);
    slider.setBounds(0, 0, 60, 20);

    // A click without movement opens the editor; Escape leaves the value alone.
    slider.mouseDown(mouseAt(slider, 30.0f, 10.0f));
    // The editor opens on release, once it is known that the mouse has not moved. Opening it on
    // the press would get in the way of a drag.
    slider.mouseUp(mouseAt(slider, 30.0f, 10.0f));
    ASSERT_TRUE(slider.isEditing);
    ASSERT_NE(slider.editLabel.getCurrentTextEditor(), nullptr);
    EXPECT_EQ(slider.editLabel.getCurrentTextEditor()->getText(), "0.50");
    // The four characters of 0.50 are selected, so whatever is typed replaces the old text.
    EXPECT_EQ(slider.editLabel.getCurrentTextEditor()->getHighlightedRegion().getLength(), 4) << "all selected";
    // The label's editor callback is called directly, so the test needs neither keyboard focus nor
    // a key event. The Return case below works the same way.
    slider.editLabel.textEditorEscapeKeyPressed(*slider.editLabel.getCurrentTextEditor());
    EXPECT_FALSE(slider.isEditing);
    EXPECT_EQ(slider.getValue(), 0.5);
    // Opening and cancelling must not report a gesture, since the value has not changed.
    EXPECT_EQ(owner.dragStarts, 0);

    // Typing 5 sets the maximum; lastDelta keeps what was asked for.
    slider.mouseDown(mouseAt(slider, 30.0f, 10.0f));
    slider.mouseUp(mouseAt(slider, 30.0f, 10.0f));
    ASSERT_NE(slider.editLabel.getCurrentTextEditor(), nullptr);
    // The second argument suppresses the text-change notification; Return alone commits the entry.
    slider.editLabel.getCurrentTextEditor()->setText("5", false);
    slider.editLabel.textEditorReturnKeyPressed(*slider.editLabel.getCurrentTextEditor());
    EXPECT_EQ(slider.getValue(), 1.0);
    // The value is limited to 1.0, but the delta is taken before limiting: 5 - 0.5 = 4.5.
    EXPECT_DOUBLE_EQ(slider.lastDelta, 4.5);
    EXPECT_EQ(owner.dragStarts, 1);
    EXPECT_EQ(owner.dragEnds, 1);
    EXPECT_FALSE(slider.isEditing);

    // Ctrl-click: drag started, the default, drag ended; the release opens nothing.
    owner.values.clear();
    slider.mouseDown(mouseAt(slider, 30.0f, 10.0f, ctrlLeft));
    slider.mouseUp(mouseAt(slider, 30.0f, 10.0f, ctrlLeft));
    EXPECT_EQ(slider.getValue(), 0.25);
    EXPECT_EQ(owner.values, std::vector<double> { 0.25 });
    EXPECT_EQ(owner.dragStarts, 2);
    EXPECT_EQ(owner.dragEnds, 2);
    EXPECT_FALSE(slider.isEditing);
}

// ---------------------------------------------------------------------------------- Export and note buttons

TEST(NoteButton, EveryNoteOnIsPairedWithItsNoteOff)
{
    struct Case
    {
        const char* name;
        bool enabledAtPress, enabledAtRelease, parentDisabled, destroyWhileHeld;
        int expectedEvents;
    };
    // Events come in pairs or not at all: the state at the press decides whether a note starts,
    // and once it has started, neither disabling nor destroying the button may leave it sounding.
    const Case cases[] = {
        { "press and release", true, true, false, false, 2 },
        { "disabled: sends nothing", false, false, false, false, 0 },
        { "inside a disabled parent: sends nothing", true, true, true, false, 0 },
        { "disabled while held: still released", true, false, false, false, 2 },
        { "destroyed while held: released", true, true, false, true, 2 },
    };
    const auto png = syntheticStripPng(15, 11, 2);
    for (const auto& c : cases)
    {
        // Controller and parent are declared before the button, so they are destroyed after it. A
        // held button still needs the controller during its destruction to queue the note-off.
        RecordingController controller;
        juce::Component parent;
        auto button = std::make_unique<NXMIDIClickButton>(static_cast<const char*>(png.getData()),
                                                          static_cast<int>(png.getSize()), &controller, 52);
        parent.addAndMakeVisible(*button);
        button->setBounds(0, 0, 15, 11);
        // JUCE reports a component as enabled only if its parents are as well. The button's own
        // flag stays true in this case, so checking that flag alone would let the note through.
        parent.setEnabled(!c.parentDisabled);
        button->setEnabled(c.enabledAtPress);
        button->mouseDown(mouseAt(*button, 7.0f, 5.0f));
        button->setEnabled(c.enabledAtRelease);
        // Destruction replaces the release: no mouseUp arrives, so the second event has to come
        // from the button going away.
        if (c.destroyWhileHeld)
            button.reset();
        else
            button->mouseUp(mouseAt(*button, 7.0f, 5.0f));
        const auto events = controller.drained();
        // A wrong count ends the test here, before the checks below read the pair.
        ASSERT_EQ(static_cast<int>(events.size()), c.expectedEvents) << c.name;
        if (events.size() == 2)
        {
            // The status bytes are the plain MIDI note-on and note-off; the channel travels in its
            // own field. Note number and velocity must be the same in both events.
            EXPECT_EQ(events[0].status, 0x90) << c.name;
            EXPECT_EQ(events[1].status, 0x80) << c.name;
            for (const auto& e : events)
            {
                EXPECT_EQ(e.size, 3);
                EXPECT_EQ(e.channel, 0);
                EXPECT_EQ(e.data1, 52);
                EXPECT_EQ(e.data2, 80);
                EXPECT_EQ(e.position, -1);
                EXPECT_FALSE(e.fromHost);
            }
        }
    }
}

TEST(ExportButton, OneFileAndOneDragPerPressAndNoneWhenThereIsNothingToExport)
{
    const auto png = syntheticStripPng(26, 26, 2);
    for (const std::string path : { "", "/tmp/zorv-export/riff.mid" })
    {
        FakeExporter exporter;
        exporter.path = path;
        NXExportClickButton button(&exporter, static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()),
                                   "Drag to Host");
        button.setBounds(0, 0, 26, 26);
        juce::StringArray drags;
        // Replaces the real file drag with a recorder, so the test needs no window and no drop
        // target.
        button.startFileDrag = [&](const juce::String& file) { drags.add(file); };
        for (int press = 1; press <= 2; ++press)
        {
            button.mouseDown(mouseAt(button, 13.0f, 13.0f));
            // Five drag events, 4 to 20 px from the press, belong to one gesture. Reacting to each
            // of them would write five files and start five drags.
            for (int step = 1; step <= 5; ++step)
                button.mouseDrag(mouseAt(button, 13.0f + 4.0f * static_cast<float>(step), 13.0f, left, 13.0f, 13.0f));
            // The call goes through the public method of juce::Component; being virtual, it still
            // reaches the button's own handling of the release.
            static_cast<juce::Component&>(button).mouseUp(mouseAt(button, 40.0f, 13.0f));
            EXPECT_EQ(exporter.writes, press) << "one file per gesture, with the content at its start";
        }
        // Two presses give two drags. With an empty path there are none, although the exporter was
        // still asked once per press.
        EXPECT_EQ(drags.size(), path.empty() ? 0 : 2) << path;
        if (!path.empty())
            EXPECT_EQ(drags[0], juce::String(path));
    }
}

// ---------------------------------------------------------------------------------------- Meters and pick

TEST(Meters, BarsAreCutAtTheLevel)
{
    struct Case
    {
        const char* name;
        float level;
        bool fromBottom;
        int firstRow, rows; // of 100
    };
    // The scale runs from -60 to 0 dB over 100 rows. From the bottom, -30 dB fills the lower 50,
    // so painting starts at row 50. Top down, the bar shows the distance below 0 dB: -6 dB is 6 /
    // 60 of the height, or 10 rows.
    const Case cases[] = {
        { "0 dB: all", 0.0f, true, 0, 100 },
        { "+3 dB: all", 3.0f, true, 0, 100 },
        { "-30 dB: lower half", -30.0f, true, 50, 50 },
        { "-60 dB: nothing", -60.0f, true, 0, 0 },
        { "-70 dB: nothing", -70.0f, true, 0, 0 },
        { "top down, -6 dB: top tenth", -6.0f, false, 0, 10 },
        { "top down, 0 dB: nothing", 0.0f, false, 0, 0 },
        { "top down, -60 dB: all", -60.0f, false, 0, 100 },
    };
    for (const auto& c : cases)
    {
        // A picture 4 px wide in a meter 12 px wide leaves room for two bars: column 1 falls in
        // the left one, column 10 in the right one.
        FXMeter meter(solidPicture(4, 100), -70.0f, -60.0f, 0.0f);
        meter.setBounds(0, 0, 12, 100);
        meter.fillFromBottom_ = c.fromBottom;
        meter.levels_[0] = c.level;
        meter.levels_[1] = -70.0f;
        const auto rows = paintedRows(meter, 1);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows) << c.name;
        if (!rows.empty())
            EXPECT_EQ(rows.front(), c.firstRow) << c.name;
        // Out-of-range levels are limited to the scale, so -70 dB gives an empty bar from the
        // bottom and a full one top down.
        EXPECT_EQ(paintedRows(meter, 10).size(), c.fromBottom ? 0u : 100u) << "the right bar is at -70 dB";
    }
    FXMeter broken(juce::Image(), 0.0f, -60.0f, 0.0f);
    broken.setBounds(0, 0, 12, 100);
    EXPECT_TRUE(paintedRows(broken, 1).empty()) << "a picture that failed to load draws nothing";
}

TEST(Meters, HorizontalBarsGrowFromTheLeft)
{
    const std::pair<float, int> cases[] = { { -30.0f, 50 }, { 3.0f, 100 }, { -60.0f, 0 } };
    for (const auto& [level, width] : cases)
    {
        FXMeterH meter(solidPicture(100, 4), -70.0f, -60.0f, 0.0f);
        meter.setBounds(0, 0, 100, 10);
        // Only the right channel is set; the left keeps the -70 dB it got from the constructor.
        // Row 8 samples the right bar and row 1 the left.
        meter.levels_[1] = level;
        const auto shot = meter.createComponentSnapshot(meter.getLocalBounds());
        int painted = 0;
        for (int x = 0; x < 100; ++x)
            painted += shot.getPixelAt(x, 8).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ(painted, width) << level;
        EXPECT_EQ(shot.getPixelAt(0, 1).getAlpha(), 0) << "the left channel is at -70 dB";
    }
}

// Every repaint of a meter on the effects page costs that page a whole frame.
TEST(Meters, ALevelThatDrawsTheSameBarAsksForNoRepaint)
{
    /** Stands for the framework's cached image: counts the repaints that reach the component. */
    struct RepaintCounter : juce::CachedComponentImage
    {
        explicit RepaintCounter(int& n) : count(n) {}
        void paint(juce::Graphics&) override {}
        // Returning false tells JUCE to stop there, so the request is counted and goes no further
        // towards a parent or window.
        bool invalidateAll() override { return ++count, false; }
        bool invalidate(const juce::Rectangle<int>&) override { return ++count, false; }
        void releaseResources() override {}
        int& count;
    };
    struct Step
    {
        float left, right;
        bool repaints;
    };
    const auto check = [](FXMeter& m, std::initializer_list<Step> steps)
    {
        int repaints = 0;
        m.setBounds(0, 0, 100, 100);
        m.setVisible(true);
        // The component takes ownership of the raw pointer. It is installed after sizing and
        // showing, so the repaints caused by those are not counted.
        m.setCachedComponentImage(new RepaintCounter(repaints));
        for (const auto& step : steps)
        {
            // Compares with the count just before the step: what matters is whether any repaint
            // was asked for, not how many.
            const int before = repaints;
            m.show(step.left, step.right);
            EXPECT_EQ(repaints > before, step.repaints) << step.left << ", " << step.right;
            // The new level has to be stored even when nothing is repainted; otherwise later steps
            // would be judged against an outdated level.
            EXPECT_EQ(m.levels_[0], step.left) << "the level is kept either way";
        }
    };
    // 100 pixels for 60 dB, from -70 dB at the start: a pixel is 0.6 dB.
    FXMeter meter(solidPicture(4, 100), -70.0f, -60.0f, 0.0f);
    // At -30 dB the bar is 50 px long. -30.1 dB moves its edge by about 0.17 px and changes no
    // row, while -31 dB moves it by about 1.7 px. A right level going from -70 to -65 dB stays
    // below the scale, so its bar remains empty.
    check(meter, { { -30.0f, -70.0f, true },
                   { -30.1f, -70.0f, false },
                   { -31.0f, -70.0f, true },
                   { -31.0f, -65.0f, false },
                   { -31.0f, -30.0f, true },
                   { -31.0f, -30.0f, false } });
    FXMeterH meterH(solidPicture(100, 4), -70.0f, -60.0f, 0.0f);
    check(
        meterH,
        { { -30.0f, -70.0f, true }, { -29.95f, -70.0f, false }, { -30.1f, -70.0f, true }, { -30.1f, -61.0f, false } });
}

TEST(Meters, ThePeakMeterShowsTheInstrumentsPublishedPeaks)
{
    FakeHost host(false);
    NXInstrument instrument(256, NXSamplePool::getInstance(), &host, 4, false);
    NXPeakMeterV1 meter(&instrument, solidPicture(12, 97));
    meter.setBounds(0, 0, 30, 97);
    EXPECT_TRUE(meter.isTimerRunning());
    // Peaks are linear amplitudes and may be negative; the magnitude counts. 1.0 is 0 dB and fills
    // all 97 rows, 0.5 is about -6 dB, and 0.0005 is about -66 dB, which leaves the bar empty.
    const std::pair<float, int> cases[] = { { 0.0005f, 0 }, { 1.0f, 97 }, { 0.5f, 88 }, { -0.5f, 88 } };
    for (const auto& [peak, rows] : cases)
    {
        // The snapshot follows directly, with no timer tick in between, so painting itself has to
        // read the published peaks. The zero on the right has no logarithm and must come out as an
        // empty bar.
        instrument.publishedPeaks[0].store(peak);
        instrument.publishedPeaks[1].store(0.0f);
        EXPECT_EQ(static_cast<int>(paintedRows(meter, 2).size()), rows) << peak;
        EXPECT_TRUE(paintedRows(meter, 25).empty());
    }
}

TEST(Pick, SitsAtTheTablePositions)
{
    NXPick pick;
    // The bounds just enclose the places checked here: the lower-left one ends at row 72 + 54 =
    // 126, and place 5 ends at column 11 + 47 = 58.
    EXPECT_EQ(pick.getBounds(), juce::Rectangle<int>(0, 0, 58, 126));
    EXPECT_EQ(pick.pickImage_->getBounds(), juce::Rectangle<int>(0, 72, 47, 54));
    EXPECT_FALSE(pick.pickImage_->isEnabled());
    EXPECT_EQ(pick.placeOf(5), juce::Rectangle<int>(11, 0, 47, 54));
    // The flag switches to another set of positions, and placeOf must follow it at the next call.
    pick.ethnoLayout_ = true;
    EXPECT_EQ(pick.placeOf(2), juce::Rectangle<int>(7, 31, 47, 54));
}

// ------------------------------------------------------------------------------------------------ Keyboard

namespace
{
struct KeyboardRig
{
    explicit KeyboardRig(int skinIndex) : skin(skinIndex)
    {
        // Entry 0 belongs to note 24 and entry 83 to note 107, the 84 keys of the keyboard.
        for (int i = 0; i < 84; ++i)
            tips[i] = "key " + juce::String(i + 24);
        // The keyboard receives the addresses of capoWide and skin, so a test can change capoWide
        // afterwards and see the effect.
        keyboard = new NXMidiKeyboard(state, tips, &capoWide, &skin, &NXMidiKeyboard::shippedKeyRanges());
        viewport = std::make_unique<NXMidiKeyboardComponent>(keyboard);
        // The skins 0 to 2 replace the y position and height given here and keep x and width; an
        // unknown skin leaves all four as they are.
        viewport->setBounds(5, 0, 1000, 50);
        viewport->setVisible(true); // the keys find the note under the mouse only on a visible keyboard
    }
    juce::MidiKeyboardState state;
    juce::String tips[84];
    std::atomic<int> capoWide { 0 };
    int skin;
    NXMidiKeyboard* keyboard;
    // Declared last and so destroyed first, while the state, the tips and the values that the
    // keyboard points to still exist.
    std::unique_ptr<NXMidiKeyboardComponent> viewport;
};
} // namespace

TEST(Keyboard, KeyGeometryOfEachSkin)
{
    struct Case
    {
        int skin;
        float blackX, blackWidth;
        int height, viewportY, viewportHeight;
    };
    // In all three rows the viewport's y and height add up to 286, so its lower edge stays in
    // place and only the top moves: 204 + 82, 153 + 133 and 156 + 130.
    const Case cases[] = { { 0, 12.0f, 15.0f, 43, 204, 82 },
                           { 1, 11.0f, 13.0f, 102, 153, 133 },
                           { 2, 10.0f, 20.0f, 99, 156, 130 } };
    for (const auto& c : cases)
    {
        KeyboardRig rig(c.skin);
        auto& k = *rig.keyboard;
        EXPECT_FLOAT_EQ(k.getKeyStartPosition(24), 0.0f) << c.skin;
        // 84 notes are seven octaves of seven white keys: 49 keys of 20 px make 980.
        EXPECT_FLOAT_EQ(k.getTotalKeyboardWidth(), 980.0f) << c.skin;
        EXPECT_FLOAT_EQ(k.getRectangleForKey(25).getX(), c.blackX) << c.skin;
        EXPECT_FLOAT_EQ(k.getRectangleForKey(25).getWidth(), c.blackWidth) << c.skin;
        EXPECT_EQ(k.getBounds().getWidth(), 980) << c.skin;
        EXPECT_EQ(k.getHeight(), c.height) << c.skin;
        EXPECT_EQ(rig.viewport->getBounds(), juce::Rectangle<int>(5, c.viewportY, 1000, c.viewportHeight)) << c.skin;
        // Compares C with the D next to it in each of the seven octaves, so an offset that grows
        // from octave to octave would show up.
        for (int n = 24; n < 107; n += 12)
            EXPECT_FLOAT_EQ(k.getKeyStartPosition(n + 2), k.getKeyStartPosition(n) + 20.0f) << "white keys 20 px apart";
    }
    // Another skin value: the flat pictures and ratios, no 20-pixel offset, the viewport left alone.
    KeyboardRig odd(7);
    EXPECT_EQ(odd.keyboard->getHeight(), 43);
    EXPECT_FLOAT_EQ(odd.keyboard->getBlackNoteLengthProportion(), 0.4f);
    EXPECT_EQ(odd.viewport->getBounds(), juce::Rectangle<int>(5, 0, 1000, 50));
}

TEST(Keyboard, ColourSlotsFollowTheMode)
{
    struct Case
    {
        int mode, capoWide, note, slot;
    };
    using K = NXMidiKeyboard;
    // Many cases sit on either side of a boundary: 39 and 40, 83 and 84, 50 and 51. In mode 2,
    // capoWide carries the yellow range on to 58, with 59 plain again. Green at 89 and blue at 24
    // take precedence over the plain colour, and an unknown mode such as 9 leaves note 40 plain.
    const Case cases[] = {
        { 0, 0, 39, K::plain },  { 0, 0, 40, K::white }, { 0, 0, 87, K::plain },  { 0, 0, 89, K::green },
        { 0, 0, 24, K::blue },   { 1, 0, 84, K::plain }, { 1, 0, 83, K::white },  { 2, 0, 40, K::yellow },
        { 2, 0, 50, K::yellow }, { 2, 0, 51, K::plain }, { 2, 1, 58, K::yellow }, { 2, 1, 59, K::plain },
        { 3, 0, 62, K::white },  { 3, 0, 60, K::red },   { 3, 0, 59, K::yellow }, { 3, 0, 31, K::plain },
        { 3, 0, 89, K::green },  { 3, 0, 24, K::blue },  { 9, 0, 40, K::plain },  { 2, 0, 89, K::green },
    };
    KeyboardRig rig(1);
    for (const auto& c : cases)
    {
        rig.keyboard->keyMode_ = c.mode;
        rig.capoWide = c.capoWide;
        EXPECT_EQ(rig.keyboard->colourSlot(c.note), c.slot) << "mode " << c.mode << " note " << c.note;
    }
}

TEST(Keyboard, KeysShowTheirSlotsPictureAndPressedColouredKeysTheLowerFrame)
{
    KeyboardRig rig(1);
    auto& k = *rig.keyboard;
    const auto pixelOf = [&](int note, int y)
    {
        // Ten pixels in from the key's left edge is the middle of a white key 20 px wide, which
        // matches column 10 of the key's picture.
        const int x = static_cast<int>(k.getKeyStartPosition(note)) + 10;
        // Takes a new snapshot on every call, so the same lambda shows the keys before and after
        // the notes are pressed.
        return k.createComponentSnapshot(k.getLocalBounds()).getPixelAt(x, y);
    };
    // In mode 0 note 40 (E, shape 2) is white, 89 (F, shape 0) green, 36 (C) blue, 38 (D) plain.
    const auto white = juce::ImageCache::getFromMemory(BinaryData::KB2WhiteW3_png, BinaryData::KB2WhiteW3_pngSize);
    const auto green = juce::ImageCache::getFromMemory(BinaryData::KB2GreenW1_png, BinaryData::KB2GreenW1_pngSize);
    const auto blue = juce::ImageCache::getFromMemory(BinaryData::KB2BlueW1_png, BinaryData::KB2BlueW1_pngSize);
    const auto plainD = juce::ImageCache::getFromMemory(BinaryData::KB2BlackW2_png, BinaryData::KB2BlackW2_pngSize);
    EXPECT_TRUE(same(pixelOf(40, 90), white.getPixelAt(10, 90)));
    EXPECT_TRUE(same(pixelOf(89, 90), green.getPixelAt(10, 90)));
    EXPECT_TRUE(same(pixelOf(36, 90), blue.getPixelAt(10, 90))) << "a key switch";
    EXPECT_TRUE(same(pixelOf(38, 90), plainD.getPixelAt(10, 90))) << "D below the playable range";
    // Makes sure the pictures differ at the sampled point; if they were alike there, the
    // comparisons above would pass with the wrong picture too.
    EXPECT_FALSE(same(white.getPixelAt(10, 90), green.getPixelAt(10, 90)));

    // The notes go in through the shared MidiKeyboardState and not through the mouse, the same way
    // that played notes reach the keyboard.
    rig.state.noteOn(1, 40, 1.0f);
    rig.state.noteOn(1, 38, 1.0f);
    // The coloured picture holds two frames of 102 rows, so the pressed counterpart of row 90 is
    // row 192.
    EXPECT_TRUE(same(pixelOf(40, 90), white.getPixelAt(10, 90 + 102))) << "pressed: the lower frame";
    EXPECT_FALSE(same(white.getPixelAt(10, 90), white.getPixelAt(10, 90 + 102)));
    EXPECT_TRUE(same(pixelOf(38, 90), plainD.getPixelAt(10, 90))) << "a pressed plain key shows no change";
}

TEST(Keyboard, OctaveLabelsAndTooltips)
{
    KeyboardRig rig(0);
    auto& k = *rig.keyboard;
    // Only the C of an octave is labelled, with note / 12 - 2: 0 gives -2, 24 gives 0 and 96 gives
    // 6. Note 26 is a white key too but stays blank.
    const std::pair<int, const char*> labels[] = { { 0, "-2" }, { 24, "0" }, { 96, "6" }, { 25, "" }, { 26, "" } };
    for (const auto& [note, text] : labels)
        EXPECT_EQ(k.getWhiteNoteText(note), text) << note;

    // Which key the mouse is over needs a window (tests/window); the tooltip follows the index.
    k.hoverKeyIndex_ = 83;
    EXPECT_EQ(k.getTooltip(), "key 107");
    k.hoverKeyIndex_ = -1;
    EXPECT_EQ(k.getTooltip(), "");
    // Index 0 is a valid key, so the empty tooltip that follows can come only from the missing
    // table.
    k.hoverKeyIndex_ = 0;
    k.keyTips_ = nullptr;
    EXPECT_EQ(k.getTooltip(), "") << "no table, no tooltip";
}
