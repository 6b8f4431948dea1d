// The plug-in window's frame without a screen: where the header's children lie, which page opens,
// how pages switch and slide, the error box, the tuners and pick-attack controls with their host
// gestures, the loading display, and the controller's refreshes reaching the window.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "base/KRLocalPluginController.h"
#include "gui/pages/fx/NXEQUIV1.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/pages/riff/NXRiffMapV2.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/pages/settings/NXUpdateCheck.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSpinner.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXString.h"
#include "gui/toolkit/NXTextSlider.h"
#include "gui/toolkit/NXTuner.h"
#include "music/NXRiffer.h"
#include "music/NXSequencer.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace zorvtest;
using Editor = Zorv3AudioProcessorEditor;

namespace
{
/** What the processor tells the host: values and gesture brackets, in order. */
struct HostLog : juce::AudioProcessorListener
{
    // The value is left out of the log on purpose of order: tests compare which parameter was
    // reported and when, and read the amounts from the parameter list instead. The index is the
    // host's parameter index, not a QOMParamId.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        events.add("value " + juce::String(index));
    }
    // The listener interface demands this override. Its body stays empty so that general processor
    // changes do not land between the value and gesture entries that tests compare by position.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.add("begin " + juce::String(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.add("end " + juce::String(index));
    }
    juce::StringArray events;
};

/** A left-button mouse event on a component at a point of it, pressed at another. */
juce::MouseEvent press(juce::Component& target, juce::Point<float> at, juce::Point<float> downAt)
{
    // The event is handed straight to a component's mouse methods and does not travel through the
    // desktop, so no window has to be on a screen. Both points are in the target's own
    // coordinates. The last argument marks the event as a drag as soon as the two points differ.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, at, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downAt, now, 1, at != downAt);
}

/** Runs the message loop for a while (slides, one-shot timers). */
void pumpFor(int milliseconds)
{
    // Real time has to pass here, because timers and slides go by the clock. The loop handles what
    // is due, then sleeps 5 ms so that it does not spin.
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        pumpMessages();
        juce::Thread::sleep(5);
    }
    // Handles what came due during the last sleep, so that a timer ending right at the limit is
    // still served before the caller checks.
    pumpMessages();
}

// Gives each test a processor of its own, with its load finished, and a log of what it tells the
// host. The window is not made in SetUp, because many tests first set values that the window picks
// up as it opens; they call open() when ready.
class EditorFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This comes before the processor is made, so that keys written by an earlier test cannot
        // influence it.
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        // Once this returns the load status is settled, so tests can read the status text or open
        // a window without a load still running.
        processor->waitUntilLoaded();
        // The qualified name picks the listener list of juce::AudioProcessor, whatever else in the
        // processor's own class goes by that name.
        processor->juce::AudioProcessor::addListener(&host);
    }
    void TearDown() override
    {
        // The window must go before the processor it was created from. The messages are handled in
        // between, so that callbacks still queued run while the processor exists. The listener is
        // taken off last, before the processor is destroyed.
        editor.reset();
        pumpMessages();
        processor->juce::AudioProcessor::removeListener(&host);
        processor.reset();
    }
    QOMParameterList& list() { return processor->getParameterList(); }
    // Opens a window the way a host does and returns it. createEditorIfNeeded hands back the
    // current window if there is one, and resetting the pointer to the same object would delete
    // it, so the old one is closed first. The reference is good until the next open() or
    // editor.reset(); values the new window should start with must be set before the call.
    Editor& open()
    {
        editor.reset(); // a host asks for a window only when it has none
        editor.reset(static_cast<Editor*>(processor->createEditorIfNeeded()));
        editor->setVisible(true);
        pumpMessages();
        return *editor;
    }
    // triggerClick posts the click as a message instead of running it, so nothing has happened
    // until the messages are handled. No extra time is waited for, which lets a test look at a
    // slide that has just begun.
    void click(juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    }
    // Index 0 is the rearmost child and a larger index lies further in front; a component that is
    // not a child of the window gives -1.
    int zOrder(juce::Component* child) const { return editor->getIndexOfChildComponent(child); }

    HostLog host;
    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<Editor> editor;
};

// Where every page but the amp page lies: y runs from 290 to 580, the bottom half of the 1250 by
// 580 window.
const juce::Rectangle<int> lowerHalf { 0, 290, 1250, 290 };
} // namespace

TEST_F(EditorFrame, TheHostGetsAWindowOfTheFixedSizeWithTheHeaderInItsPlaces)
{
    ASSERT_TRUE(processor->hasEditor());
    auto& e = open();
    EXPECT_EQ(e.getBounds(), juce::Rectangle<int>(0, 0, 1250, 580));
    // The buttons are 47 pixels apart, starting at 13: x is 13, 60, 107, 154, 201 and 248.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(e.pageButtons[static_cast<size_t>(i)]->getBounds(), juce::Rectangle<int>(13 + 47 * i, 11, 27, 27))
            << i;
    // The settings and editor buttons carry on the same spacing: 13 + 47 * 6 = 295 and 13 + 47 * 7
    // = 342.
    EXPECT_EQ(e.settingsButton->getBounds(), juce::Rectangle<int>(295, 11, 27, 27));
    EXPECT_EQ(e.editorButton->getBounds(), juce::Rectangle<int>(342, 11, 27, 27));
    EXPECT_EQ(e.dbSelector->getBounds(), juce::Rectangle<int>(388, 11, 44, 27));
    EXPECT_EQ(e.presetBar->getBounds(), juce::Rectangle<int>(504, 11, 241, 26));
    // Centred across the window: (1250 - 50) / 2 = 600.
    EXPECT_EQ(e.spinner->getBounds(), juce::Rectangle<int>(600, 167, 50, 50));
    EXPECT_EQ(e.dbPicture->getBounds(), juce::Rectangle<int>(856, 293, 50, 50));
    EXPECT_EQ(e.titleImage->getPosition(), juce::Point<int>(497, 58));
    EXPECT_EQ(e.pickAttackKnob->getBounds(), juce::Rectangle<int>(1148, 6, 52, 56));
    EXPECT_EQ(e.pickHumanizeReadout->getBounds(), juce::Rectangle<int>(1162, 116, 33, 11));
    // The tuners are indexed from string 6 to string 1, so index 2 belongs to string 4 and index 5
    // to string 1.
    EXPECT_EQ(e.tuners[2]->getBounds(), juce::Rectangle<int>(50, 256, 41, 48));
    EXPECT_EQ(e.tuners[5]->getBounds(), juce::Rectangle<int>(138, 117, 41, 48));
    EXPECT_EQ(e.stringViews[0]->getBounds(), juce::Rectangle<int>(225, 230, 943, 25));
    EXPECT_EQ(e.fretBoard->getBounds(), juce::Rectangle<int>(205, 140, 712, 135));
    EXPECT_EQ(e.pick->getBounds(), juce::Rectangle<int>(1047, 141, 58, 126));
    // Hidden pages are checked too: each has its resting place from the start, not just the page
    // being shown.
    for (int i = 0; i < Editor::pageCount; ++i)
        EXPECT_EQ(e.page(i)->getBounds(), i == Editor::ampIndex ? e.getLocalBounds() : lowerHalf) << i;
    // The on-top flag keeps the spinner above siblings that are brought to the front later, such
    // as a page.
    EXPECT_TRUE(e.spinner->isAlwaysOnTop());
    EXPECT_FALSE(e.spinner->isVisible());
    EXPECT_FALSE(e.tunerStringLabel->isVisible());
    // The pages lie above the sample-set picture, the first child.
    EXPECT_EQ(zOrder(e.dbPicture.get()), 0);
}

TEST_F(EditorFrame, TheFirstPageIsTheOneTheLastWindowShowedAndTheAmpPageCoversTheNeck)
{
    struct Case
    {
        const char* name;
        int page;
    };
    // The names map to the page indices in button order. A name that matches no page opens the
    // main page, index 0.
    for (const auto& c : { Case { "main", 0 }, Case { "strum", 1 }, Case { "riff", 2 }, Case { "tab", 3 },
                           Case { "amp", 4 }, Case { "fx", 5 }, Case { "nonsense", 0 } })
    {
        SCOPED_TRACE(c.name);
        // The window reads the page name while it opens, so it is set first.
        list().pageName = c.name;
        auto& e = open();
        for (int i = 0; i < Editor::pageCount; ++i)
        {
            EXPECT_EQ(e.pageButtons[static_cast<size_t>(i)]->getToggleState(), i == c.page) << i;
            EXPECT_EQ(e.page(i)->isVisible(), i == c.page) << i;
        }
        EXPECT_EQ(e.currentPage, e.page(c.page));
        // The first page is put up without a slide, so no page is on its way out.
        EXPECT_EQ(e.leavingPage, nullptr);
        if (c.page == Editor::ampIndex)
        {
            const int amp = zOrder(e.ampPage.get());
            // The amp page fills the window, so the header has to lie in front of it to stay
            // visible and clickable, while strings, tuners, pick and fretboard have to lie behind
            // it. The casts give the braced list one element type, which the loop needs.
            for (juce::Component* above :
                 { (juce::Component*)e.pageButtons[0].get(), (juce::Component*)e.dbSelector.get(),
                   (juce::Component*)e.presetBar.get(), (juce::Component*)e.titleImage.get() })
                EXPECT_GT(zOrder(above), amp);
            for (juce::Component* below :
                 { (juce::Component*)e.stringViews[0].get(), (juce::Component*)e.tuners[0].get(),
                   (juce::Component*)e.pick.get(), (juce::Component*)e.fretBoard.get() })
                EXPECT_LT(zOrder(below), amp);
        }
    }
}

TEST_F(EditorFrame, OnlyTheTextFalseTurnsOpenGLOffAndTheEffectsPageStartsDrawing300MsAfterItOpens)
{
    struct Case
    {
        const char* setting; // nullptr: no key at all
        bool openGL;
    };
    // An absent key and the text "0" both leave OpenGL on. The third case is in capitals, so it
    // also checks that the text is accepted in that spelling.
    for (const auto& c : { Case { nullptr, true }, Case { "0", true }, Case { "FALSE", false } })
    {
        SCOPED_TRACE(c.setting == nullptr ? "absent" : c.setting);
        // Closes the previous case's window before the settings change. The processor already
        // exists at this point, so the new setting has to be picked up when the next window opens.
        editor.reset();
        if (c.setting == nullptr)
            removeSettings();
        else
        {
            juce::StringPairArray keys;
            keys.set("GLEnabled", c.setting);
            writeSettings("info", keys);
        }
        list().pageName = "fx";
        auto& e = open();
        EXPECT_EQ(e.openGLEnabled, c.openGL);
        // An instrumented build may open the window so slowly that the 300-ms timer has already fired.
        if (c.openGL)
            EXPECT_TRUE(e.isTimerRunning() ? e.getTimerInterval() == 300 : e.fxPage->isOpenGLDrawing());
        else
            EXPECT_FALSE(e.isTimerRunning());
        // 320 ms is more than the 300-ms delay, and the timer was started during open(), so it is
        // due by the end of the wait.
        pumpFor(320);
        EXPECT_EQ(e.fxPage->isOpenGLDrawing(), c.openGL);
    }
    // SetUp clears the settings just for this fixture's tests, so the last case's key is taken
    // away here for whatever runs next.
    removeSettings();
}

TEST_F(EditorFrame, PagesSlideIn250MsTheAmpPageNeverAndNoneWithAnimationsOff)
{
    auto& e = open();
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // Main -> Strummer slides: the old page leaves downwards, then is hidden.
    click(*e.pageButtons[Editor::strumIndex]);
    EXPECT_EQ(list().pageName, "strum");
    // Looked at right after the click, while the slide is under way: both pages move, the new one
    // in and the old one out.
    EXPECT_TRUE(animator.isAnimating(e.strumPage.get()));
    EXPECT_TRUE(animator.isAnimating(e.mainPage.get()));
    // The old page is remembered here for as long as it slides, because it can be hidden only when
    // the slide is over. The pointer is null again afterwards.
    EXPECT_EQ(e.leavingPage, e.mainPage.get());
    // 400 ms leaves ample room after the 250-ms slide for the end of it to be noticed and the old
    // page hidden.
    pumpFor(400);
    EXPECT_EQ(e.strumPage->getBounds(), lowerHalf);
    EXPECT_TRUE(e.strumPage->isVisible());
    EXPECT_FALSE(e.mainPage->isVisible());
    EXPECT_EQ(e.leavingPage, nullptr);

    // The button of the page shown changes nothing.
    click(*e.pageButtons[Editor::strumIndex]);
    // A click toggles a button, so the button of the current page must end up on again rather than
    // leaving the header with no page marked.
    EXPECT_TRUE(e.pageButtons[Editor::strumIndex]->getToggleState());
    EXPECT_FALSE(animator.isAnimating(e.strumPage.get()));

    // Amp: at once, over the whole window.
    click(*e.pageButtons[Editor::ampIndex]);
    // No time is waited for in this step: the bounds, the visibility of the new page and the
    // hiding of the old one must be complete when the click has been handled.
    EXPECT_FALSE(animator.isAnimating(e.ampPage.get()));
    EXPECT_EQ(e.ampPage->getBounds(), e.getLocalBounds());
    EXPECT_TRUE(e.ampPage->isVisible());
    EXPECT_FALSE(e.strumPage->isVisible());

    // Leaving the amp page: the new page is in place at once.
    click(*e.pageButtons[Editor::tabIndex]);
    // The amp page covers the whole window, not the lower half, and switching away from it skips
    // the slide just as switching to it does.
    EXPECT_FALSE(animator.isAnimating(e.tabPage.get()));
    EXPECT_EQ(e.tabPage->getBounds(), lowerHalf);
    EXPECT_FALSE(e.ampPage->isVisible());
    EXPECT_EQ(e.leavingPage, nullptr);

    // Animations off: no slide at all.
    list().animationOff = true;
    click(*e.pageButtons[Editor::riffIndex]);
    EXPECT_FALSE(animator.isAnimating(e.riffPage.get()));
    EXPECT_EQ(e.riffPage->getBounds(), lowerHalf);
    EXPECT_FALSE(e.tabPage->isVisible());
    // The flag lives in the processor's parameter list and would outlast the window, so it is put
    // back.
    list().animationOff = false;

    // The next window opens on the last page chosen.
    editor.reset();
    // The page name is kept in the parameter list, which survives the window. The earlier
    // reference e is dangling from here on, hence the fresh one returned by open().
    EXPECT_TRUE(open().pageButtons[Editor::riffIndex]->getToggleState());
}

TEST_F(EditorFrame, LeavingTheEffectsPageStopsItsDrawingAtOnce)
{
    list().pageName = "fx";
    auto& e = open();
    // Past the 300-ms start delay, so the page is drawing before it is left.
    pumpFor(350);
    ASSERT_TRUE(e.fxPage->isOpenGLDrawing());
    click(*e.pageButtons[Editor::ampIndex]);
    // Checked without waiting: the drawing must have stopped within the handling of the click, not
    // at some later timer tick.
    EXPECT_FALSE(e.fxPage->isOpenGLDrawing());

    click(*e.pageButtons[Editor::fxIndex]);
    // Coming back starts the delay again, so the timer runs while nothing is drawn yet. The next
    // click leaves the page inside that delay.
    EXPECT_TRUE(e.isTimerRunning());
    EXPECT_FALSE(e.fxPage->isOpenGLDrawing());
    click(*e.pageButtons[Editor::mainIndex]);
    EXPECT_FALSE(e.fxPage->isOpenGLDrawing());
    // The start that was still pending when the page was left does not draw on a hidden page.
    pumpFor(350);
    EXPECT_FALSE(e.fxPage->isOpenGLDrawing());
}

TEST_F(EditorFrame, AFailedLoadShowsTheErrorBoxWithTwoBlanksAfterTheCodes)
{
    // The codes bring their own "; " at the end and the sentence after them starts with one more
    // blank, which makes two blanks before "Loading".
    EXPECT_EQ(Editor::errorText("3; "),
              "Error codes: 3;  Loading samples failed. Plug-in will not make sound. Please set instrument path in "
              "Settings if you have moved samples folder into another place. If your instrument path is correctly "
              "set but still have this error, please contact service email.");
    // No library here: the last load failed, so the box is drawn over the background.
    ASSERT_NE(processor->getLoadStatusText(), "Success");
    auto& e = open();
    const auto shot = e.createComponentSnapshot(e.getLocalBounds());
    // Builds the expected pixels from the same layers in the same order: background, overlay, then
    // the box colour. Painting the box over the real background matters if its colour lets the
    // picture show through.
    const auto under = render(1250, 580,
                              [&](juce::Graphics& g)
                              {
                                  g.drawImageAt(e.backgroundImage, 0, 0);
                                  g.drawImageAt(e.overlayImage, 0, 0);
                                  g.setColour(juce::Colour(Editor::errorBoxColour));
                                  g.fillRect(Editor::errorBox);
                              });
    // Sample points inside the box but clear of the text, which would otherwise differ from the
    // reference picture.
    for (auto at : { juce::Point<int>(292, 87), juce::Point<int>(938, 143), juce::Point<int>(300, 140) })
        EXPECT_TRUE(near(shot.getPixelAt(at.x, at.y), under.getPixelAt(at.x, at.y))) << at.toString();
    // Just outside the box the background shows unchanged.
    EXPECT_TRUE(near(shot.getPixelAt(288, 84), under.getPixelAt(288, 84)));
    // Text is drawn in white inside the box.
    int whiteish = 0;
    // Counts bright pixels in the area of the first text rows, 610 by 18 or 10980 pixels. The
    // limit of 50 is low, so the check asks whether there is text and does not depend on how a
    // font is drawn.
    for (int x = 310; x < 920; ++x)
        for (int y = 92; y < 110; ++y)
            whiteish += shot.getPixelAt(x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT(whiteish, 50);
}

TEST_F(EditorFrame, ATunerPressedShowsItsStringAndPitchAndAHostChangeRefreshesTheHiddenTexts)
{
    // Set before the window opens, so that the tuner starts from it. The offset 2 goes with
    // tuners[2], that is string 4.
    list().setParameter(QOMParamId::firstStringTuning + 2, -1.0f);
    auto& e = open();
    auto& tuner = *e.tuners[2];
    ASSERT_EQ(tuner.getValue(), -1.0);
    const auto centre = tuner.getLocalBounds().getCentre().toFloat();
    tuner.mouseDown(press(tuner, centre, centre));
    pumpMessages();
    EXPECT_TRUE(e.tunerStringLabel->isVisible());
    EXPECT_TRUE(e.tunerPitchLabel->isVisible());
    // Index 2 counted from string 6 gives string 4, whose open note is D.
    EXPECT_EQ(e.tunerStringLabel->getText(), "String: 4D Tuner: -1");
    // The open D is note 50, and one semitone down is 49. 49 = 4 * 12 + 1 gives C#, and the octave
    // is shown as 4 - 2 = 2, so note 60 would be C3.
    EXPECT_EQ(e.tunerPitchLabel->getText(), "Pitch: C#2(49)");
    tuner.mouseUp(press(tuner, centre, centre));
    // No messages are handled in between: releasing the mouse hides both labels within the call.
    EXPECT_FALSE(e.tunerStringLabel->isVisible());
    EXPECT_FALSE(e.tunerPitchLabel->isVisible());

    // Dragging 305 up 20 pixels from -2 reaches 0 and sends it to the processor.
    list().setParameter(QOMParamId::firstStringTuning + 5, -2.0f);
    auto& top = *e.tuners[5];
    // The list was changed directly and no refresh has run, so the control is set to match by
    // hand. It is done without notification, so that nothing is sent back to the list.
    top.setValue(-2.0, juce::dontSendNotification);
    const auto start = top.getLocalBounds().getCentre().toFloat();
    // The press point stays the same in all three events, because the drag is measured from it.
    // Moving up raises the value, and 0 is the top of the range.
    top.mouseDown(press(top, start, start));
    top.mouseDrag(press(top, start.translated(0.0f, -25.0f), start));
    top.mouseUp(press(top, start.translated(0.0f, -25.0f), start));
    pumpMessages();
    EXPECT_EQ(top.getValue(), 0.0);
    EXPECT_EQ(list().getParameter(QOMParamId::firstStringTuning + 5), 0.0f);
    EXPECT_EQ(e.tunerStringLabel->getText(), "String: 1E Tuner: 0");
    EXPECT_EQ(e.tunerPitchLabel->getText(), "Pitch: E3(64)");

    // The host moves string 6 to -2: the peg turns, the labels (hidden) follow.
    processor->getParameters()[300]->setValue(0.0f); // the bottom of -2..0
    // A change from the host reaches the window through the controller's refresh, which the test
    // calls itself. Host values are normalised, so 0 stands for the bottom, -2.
    processor->getController().processGuiUpdate();
    pumpMessages();
    EXPECT_EQ(e.tuners[0]->getValue(), -2.0);
    // The texts had been about string 1 and now switch to string 6. Its open E is note 40, two
    // down is 38 = 3 * 12 + 2, a D in octave 3 - 2 = 1.
    EXPECT_EQ(e.tunerStringLabel->getText(), "String: 6E Tuner: -2");
    EXPECT_EQ(e.tunerPitchLabel->getText(), "Pitch: D1(38)");
    EXPECT_FALSE(e.tunerStringLabel->isVisible());
}

TEST_F(EditorFrame, PickAttackKnobAndReadoutMoveTogetherAndVst3GetsOneGesturePerDrag)
{
    // The same moves run once per plug-in format, because the format decides whether a value set
    // outside a drag is passed on.
    for (const auto format : { juce::AudioProcessor::wrapperType_VST, juce::AudioProcessor::wrapperType_VST3 })
    {
        const bool vst3 = format == juce::AudioProcessor::wrapperType_VST3;
        SCOPED_TRACE(vst3 ? "VST3" : "VST2");
        NXHostKind kind;
        kind.format = format;
        // Set while no window from the previous round is open, so that the window is built for
        // this format.
        processor->setHostKind(kind);
        auto& e = open();
        auto& knob = *e.pickAttackKnob;
        // Cleared after opening, so that the log holds just what the drag causes.
        host.events.clear();
        const auto start = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseDown(press(knob, start, start));
        knob.mouseDrag(press(knob, start.translated(0.0f, -30.0f), start));
        knob.mouseUp(press(knob, start.translated(0.0f, -30.0f), start));
        pumpMessages();
        EXPECT_NE(knob.getValue(), 0.0);
        EXPECT_EQ(e.pickAttackReadout->getValue(), knob.getValue());
        EXPECT_FLOAT_EQ(list().getParameter(QOMParamId::pickAttackRatio), static_cast<float>(knob.getValue()));
        // The release must close the gesture in either format; an open one would leave the host
        // believing the knob is still held.
        EXPECT_FALSE(e.pickAttackKnob->getParam()->gestureOpen);
        if (vst3)
        {
            // At least a begin, one value and an end. This is an assert because the lines below
            // index into the log.
            ASSERT_GE(host.events.size(), 3);
            EXPECT_EQ(host.events[0], "begin 5");
            EXPECT_EQ(host.events[host.events.size() - 1], "end 5");
            // The first and the last "begin" are both at position 0, so there is exactly one,
            // however many values the drag sent.
            EXPECT_EQ(host.events.joinIntoString(",").indexOf("begin"), 0);
            EXPECT_EQ(host.events.joinIntoString(",").lastIndexOf("begin"), 0) << host.events.joinIntoString(",");
        }
        // A readout moved by the program (no drag) moves the knob and sends once.
        const float before = list().getParameter(QOMParamId::pickAttackHum);
        auto& readout = *e.pickHumanizeReadout;
        // Picks a value that differs from the current one, since setting an equal value would
        // change nothing and send nothing. With a minimum of 0, a current 0.5 gives 1.0 and
        // anything else gives 0.5.
        const double moved =
            readout.getMinimum() + 0.5 == before ? readout.getMinimum() + 1.0 : readout.getMinimum() + 0.5;
        // The synchronous notification runs the listeners before returning, so the knob and the
        // list can be checked without handling messages.
        readout.setValue(moved, juce::sendNotificationSync);
        EXPECT_EQ(e.pickHumanizeKnob->getValue(), readout.getValue());
        // The knob on screen follows in both formats; what differs is the list, which keeps its
        // old value under VST3.
        EXPECT_FLOAT_EQ(list().getParameter(QOMParamId::pickAttackHum), vst3 ? before : static_cast<float>(moved))
            << "under VST3 a value outside a drag is not sent";
        editor.reset();
    }
}

TEST_F(EditorFrame, AWindowThatWasHiddenWhileALoadEndedIsUsableAgainWhenShown)
{
    auto& e = open();
    // A load started while the window showed; the host hid the window; the load ended.
    e.setVisible(false);
    // Sets up by hand the state of a window during a load: spinner showing, window disabled.
    e.spinner->setVisible(true);
    e.setEnabled(false);
    processor->sendChangeMessage(); // the end of the load: ignored while hidden
    // sendChangeMessage is asynchronous, so the message has to be delivered here for the next
    // check to prove that a hidden window ignores it.
    pumpMessages();
    EXPECT_FALSE(e.isEnabled());
    // Nothing further is announced after this, so becoming visible must itself bring the spinner
    // and the enabled state up to date.
    e.setVisible(true);
    EXPECT_TRUE(e.isEnabled());
    EXPECT_FALSE(e.spinner->isVisible());
}

TEST_F(EditorFrame, TheControllersFlagsWaitForAWindowAndThenMoveMarkerStringsAndPick)
{
    auto& controller = processor->getController();
    list().manualString = 2;
    // A flag stays raised until something takes it. Raised before a window exists, it has to
    // survive the refresh below and be served by the first one after the window opens.
    controller.raiseRefreshFlag(KRLocalPluginController::stringMarkerFlag);
    controller.processGuiUpdate(); // no window: the flag stays
    auto& e = open();
    controller.processGuiUpdate();
    EXPECT_TRUE(e.stringMarker->isVisible());
    EXPECT_EQ(e.stringMarker->getPosition(), juce::Point<int>(1210, 210));

    // The note is handed over first and the flags are raised after it, so that the refresh finds
    // the played string when it serves them.
    NXCtrlMsg note;
    note.type = NXCtrlMsg::NoteOn;
    note.ext.playedString = 1;
    note.ext.uiNote = true;
    controller.notifyUiNoteUpdate(note);
    controller.raiseRefreshFlag(KRLocalPluginController::stringsFlag);
    controller.raiseRefreshFlag(KRLocalPluginController::pickStringFlag);
    controller.processGuiUpdate();
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(e.stringViews[static_cast<size_t>(s)]->vibrating_, s == 1) << s;
    EXPECT_EQ(e.pick->position_, 1);
    // The image is at its place with no time having passed: moving to a string is a jump, unlike
    // the stroke further down.
    EXPECT_EQ(e.pick->pickImage_->getPosition(), e.pick->placeOf(1).getPosition());

    // -1 means that no string is forced, which hides the marker.
    list().manualString = -1;
    controller.raiseRefreshFlag(KRLocalPluginController::stringMarkerFlag);
    controller.raiseRefreshFlag(KRLocalPluginController::downStrokeFlag);
    controller.processGuiUpdate();
    EXPECT_FALSE(e.stringMarker->isVisible());
    // A down stroke ends at position 5, the last one. The position is set at once while the
    // picture still travels there, moved by the pick's own animator.
    EXPECT_EQ(e.pick->position_, 5);
    EXPECT_TRUE(e.pick->animator_.isAnimating(e.pick->pickImage_.get()));

    // A state restore switched the set: selector and picture follow.
    processor->getInstrument().name = "ZORVBg";
    // The name is changed directly, with no load, so the flag alone makes the window look again.
    // The selector's order is 0 for ZORVNk, 1 for ZORVBt and 2 for ZORVBg.
    controller.raiseRefreshFlag(KRLocalPluginController::sampleSetFlag);
    controller.processGuiUpdate();
    EXPECT_EQ(e.dbSelector->index_, 2);
    EXPECT_EQ(e.dbPicture->index_, 2);
}

TEST_F(EditorFrame, TheStrumAndRiffPagesTempoLabelsFollowTheHostsTempo)
{
    auto& e = open();
    // The fraction is cut off, not rounded: 97.6 is shown as 97.
    list().timing.tempo = 97.6;
    processor->getController().raiseRefreshFlag(KRLocalPluginController::tempoFlag);
    processor->getController().processGuiUpdate();
    // The main page is the one showing, so this also checks that hidden pages are refreshed. The
    // reference casts throw if a page has another type, which fails the test.
    EXPECT_EQ(dynamic_cast<KRStrumPanelV1&>(*e.strumPage).tempoLabel->getText(), "97");
    EXPECT_EQ(dynamic_cast<NXRiffPanelV2&>(*e.riffPage).hostBpmLabel->getText(), "97");
}

TEST_F(EditorFrame, TheSelectorShowsTheLoadedSetAndTheUpdateQueryIsAskedOnceWithoutANetwork)
{
    // Named before the window opens: here the selector takes the set while being built, with no
    // refresh flag involved.
    processor->getInstrument().name = "ZORVBt";
    auto& e = open();
    // With no server configured the answer is there as the window opens: nothing waited for one.
    EXPECT_TRUE(NXUpdateCheck::hasAnswer());
    EXPECT_EQ(e.dbSelector->index_, 1);
    EXPECT_EQ(e.dbPicture->index_, 1);
    editor.reset();
    open();
    // The count belongs to the class and not to a window, so a second window must find the answer
    // of the first query and start no other.
    EXPECT_EQ(NXUpdateCheck::startCount(), 1);
    EXPECT_TRUE(NXUpdateCheck::hasAnswer());
    EXPECT_FALSE(NXUpdateCheck::isNewer());
    EXPECT_FALSE(NXUpdateCheck::hasServer());
}

TEST_F(EditorFrame, AWindowClosedInTheMiddleOfASlideLeavesNothingBehind)
{
    // The page name outlives each window, so the clicks alternate to make every round a real
    // change: round 0 goes from main to strum, round 1 opens on strum and goes to main. Clicking
    // the page already shown would start no slide.
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        auto& e = open();
        click(*e.pageButtons[static_cast<size_t>(cycle % 2 == 0 ? Editor::strumIndex : Editor::mainIndex)]);
        editor.reset();
        // Gives timers and queued messages of the closed window time to run, so that anything
        // still reaching for a deleted page shows up here.
        pumpFor(20);
    }
    EXPECT_EQ(processor->getActiveEditor(), nullptr);
}

TEST_F(EditorFrame, UnsavedTuneEditsAreAskedAboutBeforeASetChoiceOrTheEditorButtonDropsThem)
{
    // Takes the place of the question boxes: it collects them in open, and answer() gives the
    // choice by index, 0 for Yes and 1 for No.
    ScriptedPrompter prompter;
    auto& e = open();
    // The sample editor open with unsaved edits (kept off the desktop here).
    const auto showEditorWindow = [&]
    {
        // Made directly instead of through the button. The listener, the button state and the
        // unsaved mark are then set by hand to match a window opened normally and edited.
        e.sampleEditorWindow = std::make_unique<NXSampleEditorWindowV1>(&list(), &processor->getInstrument());
        e.sampleEditorWindow->addChangeListener(&e);
        e.editorButton->setToggleState(true, juce::dontSendNotification);
        list().tuneFileSaved = false;
    };
    const auto before = processor->getInstrument().name;
    // Copies what a choice in the selector does: the index has already changed when the window
    // hears of it. That is why a "No" has to put the index back.
    const auto choose = [&](int index)
    {
        e.dbSelector->index_ = index;
        e.buttonClicked(e.dbSelector.get());
    };

    showEditorWindow();
    choose(2);
    // An assert, because front() on an empty list is undefined. The count of one also shows that
    // answered questions leave the list.
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().message, juce::translate("EditUnsavedWarning"));
    prompter.answer(1); // No: the edits and the set stay
    EXPECT_NE(e.sampleEditorWindow, nullptr);
    EXPECT_TRUE(e.editorButton->getToggleState());
    EXPECT_EQ(processor->getInstrument().name, before);
    EXPECT_EQ(e.dbSelector->index_, 0) << "the selector shows the set still loaded";

    // The editor button with unsaved edits: "No" keeps the window and the button on.
    e.editorButton->setToggleState(false, juce::dontSendNotification); // the click toggled it
    e.buttonClicked(e.editorButton.get());
    ASSERT_EQ(prompter.open.size(), 1u);
    prompter.answer(1);
    EXPECT_NE(e.sampleEditorWindow, nullptr);
    EXPECT_TRUE(e.editorButton->getToggleState());

    choose(2);
    ASSERT_EQ(prompter.open.size(), 1u);
    prompter.answer(0); // Yes: the window goes, the set switches
    EXPECT_TRUE(list().tuneFileSaved) << "the dropped edits leave nothing unsaved to ask about";
    EXPECT_EQ(e.sampleEditorWindow, nullptr);
    EXPECT_FALSE(e.editorButton->getToggleState());
    EXPECT_EQ(processor->getInstrument().name, "ZORVBg");
    EXPECT_EQ(e.dbPicture->index_, 2);
    // The switch starts a load; waiting keeps it from running into the next choice.
    processor->waitUntilLoaded();

    // Saved edits: no question.
    showEditorWindow();
    list().tuneFileSaved = true;
    choose(0);
    EXPECT_TRUE(prompter.open.empty());
    // The editor window is closed by a set change here as well; saved edits just spare the
    // question.
    EXPECT_EQ(e.sampleEditorWindow, nullptr);
    EXPECT_EQ(processor->getInstrument().name, "ZORVNk");
    processor->waitUntilLoaded();
}

// Every refresh flag the engine, the parameter list and the pages raise, by the name the raising code
// uses (the control module's own names share the controller's numbers), and what raises it. The sources are read for
// raise calls, so a new flag fails here until it is listed, and each listed flag must be taken by the open window's
// refresh (the strum page takes its two on its own timer).
TEST_F(EditorFrame, EveryRefreshFlagThatIsRaisedHasAReader)
{
    using C = KRLocalPluginController;
    // One row per way of raising a flag. The name is compared with the source text, the number is
    // what gets raised, and the last field is for the failure message. A name can appear twice
    // with different numbers, as positionFlag does for the riffer and the control module, because
    // the scan sees names without their class.
    struct Raised
    {
        const char* name;
        int flag;
        const char* raisedBy;
    };
    const Raised raised[] = {
        { "tempoFlag", C::tempoFlag, "processor: host tempo" },
        { "downStrokeFlag", C::downStrokeFlag, "control module, tab player: down stroke" },
        { "downStrokeFlag", C::upStrokeFlag, "control module, tab player: up stroke" },
        { "strumDownFlag", NXRiffer::strumDownFlag, "riffer: chord strummed down" },
        { "strumUpFlag", NXRiffer::strumUpFlag, "riffer: chord strummed up" },
        { "arpeggioFlag", C::pickStringFlag, "control module: pick on the last string" },
        { "gridRefreshFlag", NXSequencer::gridRefreshFlag, "strum sequencer: step" },
        { "positionFlag", NXRiffer::positionFlag, "riffer: step and stop" },
        { "riffChangedFlag", NXRiffer::riffChangedFlag, "riffer, parameter list: riff replaced" },
        { "riffRepaintFlag", C::riffRepaintFlag, "settings: riff display" },
        { "keyboardSkinFlag", C::keyboardSkinFlag, "settings: keyboard skin" },
        { "openGLSwitchFlag", C::openGLSwitchFlag, "settings: OpenGL switch" },
        { "tabPositionFlag", C::tabPositionFlag, "tab player: moved" },
        { "tabLoadedFlag", C::tabLoadedFlag, "parameter list: tab loaded" },
        { "onTopFlag", C::onTopFlag, "settings: dialogs on top" },
        { "fretboardFlag", C::stringsFlag, "control module: strings sounding" },
        { "fretboardFlag", C::fretboardFlag, "parameter list: hand position" },
        { "articulationFlag", C::articulationFlag, "control module: articulation" },
        { "positionFlag", C::fretboardFlag, "control module: hand position" },
        { "manualStringFlag", C::stringMarkerFlag, "control module: forced string" },
        { "capoKeyModeFlag", C::keyboardStateFlag, "control module: capo keys" },
        { "keyboardStateFlag", C::keyboardStateFlag, "parameter list: key switches" },
        { "patternLoadedFlag", C::patternLoadedFlag, "parameter list: strum pattern loaded" },
        { "sampleSetFlag", C::sampleSetFlag, "state loader: sample set" },
        { "eqViewFlag", C::eqViewFlag, "state and EQ preset loader" },
        { "fxViewFlag", C::fxViewFlag, "state and delay preset loader" },
        { "ampViewFlag", C::ampViewFlag, "state and amp preset loader" },
    };

    // The names the product's raise calls use (the call and the line after it).
    const auto root = juce::File(ZORV_TEST_DATA_DIR).getParentDirectory().getParentDirectory();
    // A set, since many places raise the same flag and one report for each name is enough.
    std::set<juce::String> used;
    for (const char* folder : { "shell", "engine", "music", "guitar", "params", "state", "gui", "tab", "dsp" })
        for (const auto& file : root.getChildFile(folder).findChildFiles(juce::File::findFiles, true, "*.cpp"))
        {
            juce::StringArray lines;
            file.readLines(lines);
            for (int i = 0; i < lines.size(); ++i)
            {
                if (!lines[i].contains("raiseRefreshFlag(") && !lines[i].contains("raiseFlag("))
                    continue;
                // A call may be wrapped, so the following line is read with it. Past the last line
                // StringArray gives an empty string, so the end of the file needs no check.
                const auto call = lines[i] + " " + lines[i + 1];
                juce::StringArray tokens;
                // Splitting at punctuation separates the flag from its qualifier:
                // raiseRefreshFlag(C::tempoFlag) gives raiseRefreshFlag, C and tempoFlag, and the
                // filter below keeps tempoFlag.
                tokens.addTokens(call, " ()[]{},;:?+=!<>&|*-/.", "\"\'");
                for (const auto& token : tokens)
                    if (token.endsWith("Flag") && token != "raiseRefreshFlag" && token != "raiseFlag")
                        used.insert(token);
            }
        }
    // No names at all would mean the sources were not found, and the check below would then pass
    // without having looked at anything.
    ASSERT_FALSE(used.empty());
    for (const auto& name : used)
        EXPECT_TRUE(std::any_of(std::begin(raised), std::end(raised), [&](const Raised& r) { return name == r.name; }))
            << name << " is raised somewhere but not listed here";

    auto& e = open();
    auto& controller = processor->getController();
    // All flags are raised together and served by one refresh, so no flag may depend on a second
    // round.
    for (const auto& r : raised)
        controller.raiseRefreshFlag(r.flag);
    controller.processGuiUpdate();
    dynamic_cast<KRStrumPanelV1&>(*e.strumPage).serveRefreshFlags(); // what its timer calls
    // takeRefreshFlag tells whether the flag was still up; false means that the refresh above has
    // already taken it.
    for (const auto& r : raised)
        EXPECT_FALSE(controller.takeRefreshFlag(r.flag)) << r.flag << " (" << r.raisedBy << ") has no reader";
}

TEST_F(EditorFrame, AnEQPresetSelectsItsHighestActiveBandAtTheNextRefresh)
{
    auto& e = open();
    // Turns all eight bands off first, so that exactly the listed ones are on afterwards.
    const auto setBands = [&](std::initializer_list<int> on)
    {
        for (int b = 0; b < 8; ++b)
            list().setParameter(QOMParamId::eqFirstActivated + b, 0.0f);
        for (int b : on)
            list().setParameter(QOMParamId::eqFirstActivated + b, 1.0f);
    };
    const auto file = juce::File::createTempFile(".geq");
    setBands({ 0, 6 });
    ASSERT_TRUE(list().saveFXPreset(file, PresetFXEQ, "Ann", 0).wasOk());
    // With the bands off again, band 6 can become active only through the loaded file.
    setBands({});
    auto& eq = *e.fxPage->page->eqEditor;
    // Starts from a band that is neither in the preset nor the expected one, so the selection has
    // to change for the test to pass.
    eq.panel->select(2);
    ASSERT_TRUE(list().loadFXPreset(file.getFullPathName(), PresetFXEQ));
    // Loading leaves the selection to the refresh. Bands 0 and 6 are on in the file, and the
    // higher one is taken.
    processor->getController().processGuiUpdate();
    EXPECT_EQ(eq.selectedBand(), 6);
    file.deleteFile();
}

TEST_F(EditorFrame, ThePlayPositionRefreshScrollsTheRiffGridOnlyWithAutoScrollOn)
{
    // Where the view goes, for a view 1000 wide over a map 4000 wide.
    struct Case
    {
        int x, view, expected;
    };
    // A position well inside the view leaves it alone: 500 and 60 pixels from its left edge do.
    // Near or past an edge the view centres on the position: 961 - 500 = 461, 939 - 500 = 439 and
    // 500 - 500 = 0. At 3900 half a view no longer fits before the end at 4000, and the result is
    // 3900 - 40 = 3860.
    for (const auto& c : { Case { 500, 0, 0 }, Case { 961, 0, 461 }, Case { 3900, 2900, 3860 }, Case { 939, 900, 439 },
                           Case { 500, 480, 0 }, Case { 540, 480, 480 } })
        EXPECT_EQ(NXRiffMapV2::followedViewX(c.x, c.view, 1000, 4000), c.expected) << c.x << " from " << c.view;

    auto& e = open();
    auto& riff = dynamic_cast<NXRiffPanelV2&>(*e.riffPage);
    auto& viewport = *riff.riffViewer->viewport;
    auto& controller = processor->getController();
    riff.riffMap->setSize(4000, riff.riffMap->getHeight()); // a riff long enough to scroll
    // The riffer stopped with nothing selected follows step 0.
    for (const bool autoScroll : { false, true })
    {
        list().riffAutoScroll = autoScroll;
        viewport.setViewPosition(400, 0);
        // A viewport limits its position to what the content allows, so this makes sure that the
        // map is really wide enough for the start at 400 to hold.
        ASSERT_EQ(viewport.getViewPositionX(), 400);
        controller.raiseRefreshFlag(NXRiffer::positionFlag);
        controller.processGuiUpdate();
        // Step 0 lies left of a view that starts at 400, so following it brings the view back to
        // 0. With auto-scroll off the same refresh leaves it at 400.
        EXPECT_EQ(viewport.getViewPositionX(), autoScroll ? 0 : 400) << autoScroll;
    }
}
