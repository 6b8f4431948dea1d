// The settings window built headless on the real processor: its tabs and pages, the System page's
// slider pairs, toggles, folder change and live read-outs, the MIDI page's preferences and what it
// writes to the settings file, the About page's links and upgrade text, and the Sample page's
// envelope curve editor: where values put its handles, what drags and Ctrl-clicks send.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "base/KRLocalPluginController.h"
#include "base/NXProperty.h"
#include "engine/NXInstrument.h"
#include "engine/NXSample.h"
#include "engine/NXSamplePool.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/pages/settings/NXSampleEditor.h"
#include "gui/pages/settings/NXSettingsPanelV1.h"
#include "gui/pages/settings/NXUpdateCheck.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXADSRCurve.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXTextSlider.h"
#include "music/NXRiffer.h"
#include "params/NXParam.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <map>

#include <gtest/gtest.h>
#include <optional>

using namespace zorvtest;

namespace
{

/** Types into a text slider as a user does: a click opens its editor, Return commits the text. */
void typeInto(NXTextSlider& slider, const juce::String& text)
{
    // A slider that was never laid out gets 60 by 26, which puts its middle at (30, 13), the point
    // clicked below. One that already has a size keeps its bounds and is clicked at that same
    // point.
    if (slider.getWidth() == 0)
        slider.setBounds(0, 0, 60, 26);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre(30.0f, 13.0f);
    // Press and release share one event with equal times and positions, one click and no drag, so
    // the slider sees a plain click and not the start of a drag.
    const juce::MouseEvent click(source, centre, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now,
                                 centre, now, 1, false);
    slider.mouseDown(click);
    slider.mouseUp(click);
    auto* editor = slider.editLabel.getCurrentTextEditor();
    // A fatal assertion leaves only this helper. If no editor opened, the calling test goes on and
    // its own checks run against the old value.
    ASSERT_NE(editor, nullptr);
    // The text goes in without a change message; the Return call below is what commits it.
    editor->setText(text, false);
    slider.editLabel.textEditorReturnKeyPressed(*editor);
}

/** Typed entries and the value they leave; none keeps the value in force. */
struct TypedCase
{
    juce::String text;
    std::optional<double> value;
};
// The entries with no value are unfinished signs and points, a second point or sign, and numbers
// beyond a double's range, such as 1e999 and 400 nines. The last two rows are clamped: 3 comes
// down to 2, and -0,25 is read as -0.25 and comes up to 0.
const TypedCase typedGains[] = {
    { "", {} },
    { "-", {} },
    { ".", {} },
    { "-.", {} },
    { "0,8", 0.8 },
    { " 0.5 ", 0.5 },
    { "1.2.3", {} },
    { "--1", {} },
    { "1e999", {} },
    { "nan", {} },
    { juce::String::repeatedString("9", 400), {} },
    { "3", 2.0 },
    { "-0,25", 0.0 },
};
/** The processor's interface with what the pages send recorded, and a folder answer to choose. */
struct SettingsRecordingApi : NXPluginExtAPI
{
    explicit SettingsRecordingApi(Zorv3AudioProcessor& p) : processor(p) {}
    // The call is recorded and then passed on, so a test can check both what was sent and what it
    // left in the processor's parameter list.
    void setParameterFromGUI(int id, float value) override
    {
        sent.push_back({ id, value });
        processor.setParameterFromGUI(id, value);
    }
    void setParameterFromAudio(int id, float value) override { processor.setParameterFromAudio(id, value); }
    NXMidiKeyboardState& getKeyboardState() override { return processor.getKeyboardState(); }
    // The folder is noted but not passed to the processor. The answer comes from acceptFolder, so
    // a test can play a refusal without a second instance or a real library.
    bool setInstDir(const juce::String& folder) override
    {
        folders.add(folder);
        return acceptFolder;
    }
    bool saveStateToFile(const juce::String&) override { return false; }
    bool loadStateFromFile(const juce::String&) override { return false; }
    void suspendAudioIO(bool) override {}
    bool isHostNonRealtime() override { return false; }
    void updateBpm(double, int) override {}

    // A reference, so the processor must outlive this object; the fixture's TearDown keeps that
    // order.
    Zorv3AudioProcessor& processor;
    // Id and value in the order of the calls. Tests clear it just before the step they check, so
    // that its size counts that step alone.
    std::vector<std::pair<int, float>> sent;
    juce::StringArray folders;
    bool acceptFolder = true;
};

// Gives a test a real processor, the recording interface in front of it and, after open(), the
// window built on both. SetUp leaves the window out so that a test can first change settings or
// parameters that the window takes up when it is built.
class SettingsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from no settings, so keys left by an earlier test cannot change the defaults
        // checked here.
        removeSettings();
        // An "info" file without keys has to exist: the pages write their preferences into it but
        // do not create it, as the test without a settings file shows.
        writeSettings("info", {});
        // The library folder is stored before the processor and the window are built, because the
        // System page's label is expected to show it as soon as the window opens.
        writeSettings("inst",
                      []
                      {
                          juce::StringPairArray k;
                          k.set("InstDir", "/srv/old library");
                          return k;
                      }());
        processor = std::make_unique<Zorv3AudioProcessor>();
        api = std::make_unique<SettingsRecordingApi>(*processor);
    }
    void TearDown() override
    {
        // The order matters: the window holds a raw pointer to the interface and pointers into the
        // processor, and the interface holds a reference to the processor. So the user goes before
        // what it uses.
        window.reset();
        api.reset();
        processor.reset();
        removeSettings();
    }
    // Builds a fresh window and returns a reference that stays good until the next open() or
    // TearDown.
    NXSettingsPanelV1& open()
    {
        // The new window is fully built before the assignment deletes the old one, so for a moment
        // both exist. References to the old window or its pages are dead once this returns.
        window = std::make_unique<NXSettingsPanelV1>(api.get(), &processor->getParameterList(),
                                                     &processor->getInstrument(), &processor->getController(), 0);
        return *window;
    }
    // triggerClick only posts the click; the button's handler runs when the messages are pumped.
    // Without the pump, checks after the click would still see the old state.
    static void click(juce::Button& b)
    {
        b.triggerClick();
        pumpMessages();
    }
    // Reads the key back from the settings file rather than from the parameter list, so it proves
    // what was written. A key that is not there reads as "KeyNotFound".
    static juce::String info(const juce::String& key) { return NXProperty::readKey("info", "ZORV", key).toString(); }
    QOMParameterList& params() { return processor->getParameterList(); }

    // Declared in the order of dependence, so that even implicit destruction, which runs in
    // reverse, would drop the window first and the processor last.
    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<SettingsRecordingApi> api;
    std::unique_ptr<NXSettingsPanelV1> window;
};
} // namespace

TEST_F(SettingsWindowTest, OpensAt620By540OnTheSystemPageAndTheTabsSwitchPages)
{
    auto& w = open();
    EXPECT_EQ(w.getWidth(), 620);
    EXPECT_EQ(w.getHeight(), 540);
    EXPECT_EQ(w.currentPage, w.page(0));
    EXPECT_TRUE(w.page(0)->isVisible());
    EXPECT_TRUE(w.tabButtons[0]->getToggleState());
    for (int i : { 1, 5, 5, 3 }) // the same tab twice keeps its page
    {
        click(*w.tabButtons[static_cast<size_t>(i)]);
        // Goes through the whole set of pages after a click, so a page left visible or a tab left
        // lit beside the chosen one is caught too.
        for (int k = 0; k < NXSettingsPanelV1::numPages; ++k)
        {
            EXPECT_EQ(w.page(k)->isVisible(), k == i) << i << " " << k;
            EXPECT_EQ(w.tabButtons[static_cast<size_t>(k)]->getToggleState(), k == i) << i << " " << k;
            // The pages share one rectangle. In the 620-wide window it leaves 11 pixels on both
            // sides: 11 + 598 = 609, and 620 - 609 = 11.
            EXPECT_EQ(w.page(k)->getBounds(), juce::Rectangle<int>(11, 60, 598, 443));
        }
    }
    EXPECT_EQ(w.tabButtons[3]->getBounds(), juce::Rectangle<int>(270, 22, 27, 27));
    EXPECT_EQ(w.tabButtons[1]->getTooltip(), juce::translate("MIDI"));

    // Its close button hides it and tells the editor; a new window starts on System again.
    RecordingOwner owner;
    w.addChangeListener(&owner);
    click(*w.closeButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(owner.changes.size(), 1u);
    // The listener has to be taken off before open() below, which deletes this window; the owner
    // itself is a local that ends with the test.
    w.removeChangeListener(&owner);
    auto& reopened = open();
    EXPECT_EQ(reopened.currentPage, reopened.page(0));
}

TEST_F(SettingsWindowTest, SliderCaptionsStopShortOfTheirTracksAndReadOutsCarryTheirUnits)
{
    auto& w = open();
    // One caption, slider and read-out line of a page. The tab says which page to show before
    // drawing it, and unit says whether text is expected to the right of the read-out.
    struct Row
    {
        int tab;
        juce::Component* slider;
        juce::Component* readout;
        bool unit;
    };
    const Row rows[] = {
        { 0, w.systemPage->masterTuneSlider.get(), w.systemPage->masterTuneText.get(), true },
        { 0, w.systemPage->maxVoicesSlider.get(), w.systemPage->maxVoicesText.get(), false },
        { 0, w.systemPage->bendRangeSlider.get(), w.systemPage->bendRangeText.get(), true },
        { 0, w.systemPage->modRangeSlider.get(), w.systemPage->modRangeText.get(), true },
        { 0, w.systemPage->modRateSlider.get(), w.systemPage->modRateText.get(), false },
        { 1, w.midiPage->velSensSlider.get(), w.midiPage->velSensText.get(), true },
        { 3, w.rifferPage->metronomeVelocitySlider.get(), w.rifferPage->metronomeVelocityText.get(), false },
        { 3, w.rifferPage->swingSlider.get(), w.rifferPage->swingText.get(), true },
        { 3, w.rifferPage->velocityHumSlider.get(), w.rifferPage->velocityHumText.get(), false },
    };
    // The page background that the drawn pixels are compared with; a page in another colour would
    // count as ink everywhere.
    const juce::Colour ground(0xfffafafa);
    // Counts the pixels in an area that differ from the background by more than the tolerance of
    // 24, so that faint smoothing at the edges of letters is not taken for ink.
    const auto inked = [&ground](const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += near(image.getPixelAt(x, y), ground, 24) ? 0 : 1;
        return count;
    };
    for (const auto& row : rows)
    {
        // The page is brought to the front first, so that the snapshot is taken of a page that is
        // shown.
        click(*w.tabButtons[static_cast<size_t>(row.tab)]);
        auto& page = *row.slider->getParentComponent();
        // Drawn at scale 1, so that pixels in the image match component coordinates and the bounds
        // of the slider and read-out can be used on it directly.
        const auto image = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
        const auto track = row.slider->getBounds();
        const auto text = row.readout->getBounds();
        // The caption's room runs from x = 32 to 5 pixels before the track. With a track at x =
        // 150 that is 150 - 5 - 32 = 113 pixels, up to x = 145. More than 20 inked pixels there
        // means that text was drawn.
        EXPECT_GT(inked(image, { 32, track.getY(), track.getX() - 5 - 32, track.getHeight() }), 20)
            << page.getName() << " " << track.toString() << ": its caption is drawn";
        // The 5 pixels just before the track must be bare, which proves both that the caption ends
        // in time and that the slider draws nothing to the left of its bounds.
        EXPECT_EQ(inked(image, { track.getX() - 5, track.getY(), 5, track.getHeight() }), 0)
            << page.getName() << " " << track.toString() << ": the caption runs into the track";
        // Compares two truths, so it checks both ways: a row with a unit needs more than 10 inked
        // pixels in the 30 beside its read-out, and a row without one must not have them.
        EXPECT_EQ(inked(image, { text.getRight() + 2, text.getY(), 30, text.getHeight() }) > 10, row.unit)
            << page.getName() << " " << text.toString() << ": a unit beside the read-out";
    }
}

// A caption longer than the room before its slider ("Mod wheel range") takes two lines in the size
// of its neighbours instead of one squeezed smaller: its ink reaches over two lines' height, where
// a short caption's stays on one, and both are as tall letter for letter.
TEST_F(SettingsWindowTest, ALongSliderCaptionTakesTwoLinesInItsNeighboursSize)
{
    auto& w = open();
    auto& page = *w.systemPage;
    const auto image = page.createComponentSnapshot(page.getLocalBounds(), true, 1.0f);
    const juce::Colour ground(0xfffafafa);
    // Counts the pixel rows that hold caption ink, which measures the height of the text whatever
    // its letters are.
    const auto inkedRows = [&](const juce::Component& slider)
    {
        int rows = 0;
        // Looks 4 pixels above and below the slider as well, since a caption of two lines can be
        // taller than the slider it belongs to.
        for (int y = slider.getY() - 4; y < slider.getBottom() + 4; ++y)
            for (int x = 32; x < slider.getX() - 5; ++x)
                if (!near(image.getPixelAt(x, y), ground, 24))
                {
                    // One inked pixel is enough for a row. Leaving the inner loop here keeps a row
                    // from being counted once per pixel.
                    ++rows;
                    break;
                }
        return rows;
    };
    const int shortCaption = inkedRows(*page.masterTuneSlider), longCaption = inkedRows(*page.modRangeSlider);
    // Guards the comparison below: with an empty short caption, twice its height would be 0 and a
    // missing long caption would pass.
    EXPECT_GT(shortCaption, 6);
    // If the short caption inks 9 rows, the long one needs at least 18. One line squeezed into the
    // same room would ink fewer than 9 or so and fail.
    EXPECT_GE(longCaption, shortCaption * 2) << "two lines, each as tall as the one-line caption";
}

TEST_F(SettingsWindowTest, TheWindowIsOnTopUnlessTheSettingSaysFalse)
{
    for (bool onTop : { true, false })
    {
        // Set before open(), because the check reads the window straight after it is built, with
        // no messages pumped or refresh tick in between.
        params().dialogsOnTop = onTop;
        EXPECT_EQ(open().isAlwaysOnTop(), onTop);
    }
}

// A slider and its text field show one value. Moving either must move the other, yet the interface
// may hear of it once and not a second time from the partner's update.
TEST_F(SettingsWindowTest, SystemSlidersMoveTheirPartnerWithOneParameterChange)
{
    auto& page = *open().systemPage;
    struct Case
    {
        juce::Slider* moved;
        juce::Slider* partner;
        int id;
    };
    // The master tune pair is tried from both ends; the other two pairs from one end each, one
    // starting at the slider and one at the text.
    const Case cases[] = { { page.masterTuneSlider.get(), page.masterTuneText.get(), 412 },
                           { page.masterTuneText.get(), page.masterTuneSlider.get(), 412 },
                           { page.bendRangeSlider.get(), page.bendRangeText.get(), 311 },
                           { page.modRangeText.get(), page.modRangeSlider.get(), 313 } };
    // Raised before use, so the cases aim 4, 5, 6 and 7 intervals above their minimum. The second
    // master tune case therefore asks for a new value; repeating the first would change nothing
    // and send nothing.
    double steps = 3.0;
    for (const auto& c : cases)
    {
        api->sent.clear();
        // A whole number of intervals above the minimum is a value the slider can hold exactly, so
        // snapping to its step does not alter the target.
        const double target = c.moved->getMinimum() + c.moved->getInterval() * ++steps;
        c.moved->setValue(target, juce::sendNotificationSync);
        pumpMessages();
        EXPECT_DOUBLE_EQ(c.partner->getValue(), target) << c.id;
        // Two entries here would mean that the partner answered its own update with another
        // parameter change.
        ASSERT_EQ(api->sent.size(), 1u) << c.id;
        EXPECT_EQ(api->sent[0].first, c.id);
        EXPECT_FLOAT_EQ(api->sent[0].second, static_cast<float>(target));
    }
}

TEST_F(SettingsWindowTest, AMasterTuneTypedAsNoNumberKeepsTheTuning)
{
    auto& page = *open().systemPage;
    auto& text = *page.masterTuneText;
    // The tuning moves in whole steps here: "441,4" is read with the comma as a decimal point,
    // giving 441.4, and ends as 441.
    const TypedCase cases[] = { { "", {} }, { "-", {} }, { ".", {} }, { "441,4", 441.0 }, { "1e999", {} } };
    for (const auto& c : cases)
    {
        // Puts the tuning back to 440 before each entry, so that an entry that is ignored is seen
        // to leave 440 and not the 441 of an earlier case.
        text.setValue(440.0, juce::sendNotificationSync);
        typeInto(text, c.text);
        EXPECT_DOUBLE_EQ(params().getParameter(QOMParamId::masterTune), c.value.value_or(440.0))
            << "\"" << c.text << "\"";
    }
}

// On is sent as 1 and off as -1, not 0.
TEST_F(SettingsWindowTest, SystemTogglesSendOneOrMinusOne)
{
    auto& page = *open().systemPage;
    struct Case
    {
        juce::Button* button;
        int id;
    };
    for (const auto& c : { Case { page.polyBendButton.get(), 312 }, Case { page.autoModButton.get(), 315 },
                           Case { page.pedalNoiseButton.get(), 318 } })
        for (bool on : { !c.button->getToggleState(), c.button->getToggleState() })
        {
            // Both target states are worked out before the loop's first pass: first the opposite
            // of the present state, then the present state again. So both passes are real changes,
            // which matters because setting a state the button already has would send nothing, and
            // the button ends as it began.
            api->sent.clear();
            c.button->setToggleState(on, juce::sendNotificationSync);
            pumpMessages();
            ASSERT_EQ(api->sent.size(), 1u) << c.id;
            EXPECT_EQ(api->sent[0], std::make_pair(c.id, on ? 1.0f : -1.0f));
        }
    EXPECT_TRUE(page.advBendButton->getBounds().isEmpty()); // bound to 298, never shown
}

TEST_F(SettingsWindowTest, TheFolderLabelChangesOnlyWhenTheProcessorTakesTheFolder)
{
    ScriptedPrompter prompter;
    // Declared after the prompter, so it is destroyed first and the override ends while the
    // prompter still exists.
    NXPrompter::ScopedOverride use(prompter);
    auto& page = *open().systemPage;
    EXPECT_EQ(page.pathLabel->getText(), "/srv/old library");
    const juce::File chosen("/srv/new library");
    struct Case
    {
        juce::File answer;
        bool accepted;
        juce::String label;
        int asked;
    };
    // The cases build on one another: the first two must leave the old folder in the label, so
    // that the third can show the change. A default File stands for a cancelled dialog, and the
    // processor is not asked at all then, even though it would accept.
    const Case cases[] = { { juce::File(), true, "/srv/old library", 0 }, // cancelled
                           { chosen, false, "/srv/old library", 1 },      // refused: same folder, two instances
                           { chosen, true, "/srv/new library", 1 } };
    for (const auto& c : cases)
    {
        api->folders.clear();
        api->acceptFolder = c.accepted;
        click(*page.browseButton);
        // One request must be open on each pass, so the one answered in the pass before has to be
        // gone. The check is fatal because front() on an empty list is not allowed.
        ASSERT_EQ(prompter.open.size(), 1u);
        EXPECT_EQ(prompter.open.front().title, "Select New Path");
        EXPECT_TRUE(prompter.open.front().fileRequest.folders);
        prompter.answer(c.answer);
        pumpMessages();
        // Counts how often the processor was asked: a refusal still counts as 1, and only the
        // label tells it apart from an accepted folder.
        EXPECT_EQ(api->folders.size(), c.asked);
        EXPECT_EQ(page.pathLabel->getText(), c.label);
    }
}

TEST_F(SettingsWindowTest, TheReadOutsShowMemoryAndVoicesAndLockTheVoiceLimitWhileNotesSound)
{
    // The sum is shown with two decimals and the unit joined to it: 12.3 + 250 = 262.3 becomes
    // "262.30MB".
    EXPECT_EQ(NXSettingsPanelV1::SystemPage::memoryText(12.3f + 250.0f), "262.30MB");
    auto& page = *open().systemPage;
    auto& instrument = processor->getInstrument();
    // The instrument's figures are set directly, so the read-outs can be checked without loading
    // samples or playing notes.
    instrument.streamMemory = 12.3f;
    instrument.activeVoiceCount = 3;
    // Calls the timer's handler by hand, so the test need not wait half a second for the tick.
    page.timerCallback();
    // The label adds the instrument's stream memory to the pool's own use. The pool's figure is
    // asked for here rather than assumed to be 0, as other samples may be held in it.
    EXPECT_EQ(page.memoryLabel->getText(),
              NXSettingsPanelV1::SystemPage::memoryText(12.3f + NXSamplePool::getMemoryUsage()));
    EXPECT_EQ(page.voicesLabel->getText(), "3");
    // With 3 voices active the limit cannot be changed: the slider is disabled and its text shows
    // dashes in place of a number.
    EXPECT_FALSE(page.maxVoicesSlider->isEnabled());
    EXPECT_EQ(page.maxVoicesText->displayText(), "--");
    // Once no voice is active, the next tick must give the control and its number back.
    instrument.activeVoiceCount = 0;
    page.timerCallback();
    EXPECT_TRUE(page.maxVoicesSlider->isEnabled());
    EXPECT_NE(page.maxVoicesText->displayText(), "--");
    EXPECT_TRUE(page.isTimerRunning());
    EXPECT_EQ(page.getTimerInterval(), 500);
    instrument.streamMemory = 0.0f;
}

TEST_F(SettingsWindowTest, InvertReversesTheStringChannelsAndWritesOnlyWhatChanged)
{
    auto& page = *open().midiPage;
    // Reads the boxes from left to right; the lists below are in that order.
    auto shown = [&page]
    {
        std::vector<int> ids;
        for (auto& box : page.channelBoxes)
            ids.push_back(box->getSelectedId());
        return ids;
    };
    // The leftmost box belongs to string 6 and the rightmost to string 1, so by default each
    // string is on the channel of its own number.
    EXPECT_EQ(shown(), (std::vector<int> { 6, 5, 4, 3, 2, 1 }));
    click(*page.invertButton);
    EXPECT_EQ(shown(), (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    // The parameter list keeps channels from 0 in box order, while the boxes and the file count
    // from 1: box ids 1 to 6 are stored as 0 to 5.
    EXPECT_EQ(params().stringChannels, (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
    // After the reversal string 1, the last box, shows 6, and string 6, the first box, shows 1. So
    // the key for a string holds 7 minus its number, for example 7 - 2 = 5 for string 2.
    for (int string = 1; string <= 6; ++string)
        EXPECT_EQ(info("midiGuitarChannel" + juce::String(string)), juce::String(7 - string));

    // All boxes on one channel: nothing changes and nothing is written.
    writeSettings("info", {});
    // Set without notification, so that preparing the boxes does not itself write the keys whose
    // absence is checked below.
    for (auto& box : page.channelBoxes)
        box->setSelectedId(9, juce::dontSendNotification);
    click(*page.invertButton);
    EXPECT_EQ(shown(), (std::vector<int>(6, 9)));
    // The file was emptied just before, so a missing key proves that the click wrote nothing for
    // an unchanged box.
    EXPECT_EQ(info("midiGuitarChannel6"), "KeyNotFound");

    // Channel 16 in the leftmost box: string 6 stores 15 and writes "16".
    page.channelBoxes[0]->setSelectedId(16, juce::sendNotificationSync);
    EXPECT_EQ(params().stringChannels[0], 15);
    EXPECT_EQ(info("midiGuitarChannel6"), "16");
}

TEST_F(SettingsWindowTest, MidiSwitchesWriteTheSettingsFileAndTheParameterList)
{
    auto& page = *open().midiPage;
    auto& channelMode = *page.exportModeButtons[0];
    auto& keySwitchMode = *page.exportModeButtons[1];
    EXPECT_TRUE(keySwitchMode.getToggleState()); // no key stored: key-switch mode
    struct Case
    {
        juce::Button* clicked;
        const char* written;
        bool byChannel;
    };
    // Clicking the channel button while it is on switches back to key-switch mode, so the second
    // case differs from the first with the same click. The cases depend on this order, since each
    // starts from the mode the one before left.
    for (const auto& c : { Case { &channelMode, "channel", true }, Case { &channelMode, "strman", false },
                           Case { &channelMode, "channel", true }, Case { &keySwitchMode, "strman", false } })
    {
        click(*c.clicked);
        EXPECT_EQ(info("midiExportMode"), c.written);
        EXPECT_EQ(channelMode.getToggleState(), c.byChannel);
        // The two buttons must differ after a click, so the pair can never end with both on or
        // both off.
        EXPECT_NE(keySwitchMode.getToggleState(), c.byChannel);
        EXPECT_EQ(params().exportByChannel, c.byChannel);
        // The mode is kept twice in the parameter list, as a flag and as a number: by channel is
        // true and 0, by key switch is false and 1. The two must agree.
        EXPECT_EQ(params().exportMode, c.byChannel ? 0 : 1);
    }

    click(*page.midiOutButton);
    EXPECT_TRUE(params().midiOut);
    EXPECT_EQ(info("midiOut"), "true");
    click(*page.guitarModeButton);
    EXPECT_TRUE(params().midiGuitarModeOn);
    EXPECT_EQ(info("midiGuitarMode"), "true");

    api->sent.clear();
    page.autoOffVelButton->setToggleState(false, juce::sendNotificationSync);
    // Stops the test if nothing was sent, because back() on an empty list is undefined.
    ASSERT_FALSE(api->sent.empty());
    EXPECT_EQ(api->sent.back(), std::make_pair(416, -1.0f));

    api->sent.clear();
    page.velSensSlider->setValue(page.velSensSlider->getMinimum() + 5.0, juce::sendNotificationSync);
    pumpMessages();
    // The text field follows its slider, and the single entry counted below shows that this update
    // did not send the value again.
    EXPECT_DOUBLE_EQ(page.velSensText->getValue(), page.velSensSlider->getValue());
    EXPECT_EQ(api->sent.size(), 1u);
}

TEST_F(SettingsWindowTest, WithoutASettingsFileTheMidiControlsStillWorkAndCreateNothing)
{
    // Takes away the files that SetUp wrote, before the window is opened, so the page works with
    // no file from the start.
    removeSettings();
    auto& page = *open().midiPage;
    click(*page.midiOutButton);
    click(*page.exportModeButtons[0]);
    page.channelBoxes[5]->setSelectedId(11, juce::sendNotificationSync);
    EXPECT_TRUE(params().midiOut);
    EXPECT_TRUE(params().exportByChannel);
    // Id 11 is channel 11, stored from 0 as 10. The value in memory changes even though there is
    // no file to keep it in.
    EXPECT_EQ(params().stringChannels[5], 10);
    EXPECT_FALSE(NXProperty::getSettingsFile("info", "ZORV").exists());
}

TEST_F(SettingsWindowTest, AboutLinksOpenTheBuildsAddressesAndTheUpgradeTextFollowsTheAnswer)
{
    juce::StringArray opened;
    auto previous = NXSettingsPanelV1::AboutPage::linkOpener();
    // linkOpener() hands out a reference to a function shared beyond this page, so it is replaced
    // here for the whole process. The recorder refers to a local list and must be put back before
    // this test ends; a fatal assertion in between would skip that.
    NXSettingsPanelV1::AboutPage::linkOpener() = [&opened](const juce::String& a) { opened.add(a); };
    NXUpdateCheck::resetForTesting({});
    // Started before the window opens, so that the About page already finds an answer to show.
    NXUpdateCheck::start(); // the default build: no server, "up to date" at once
    auto& page = *open().aboutPage;
    // The buttons are clicked in the same order in which their addresses are gathered below, so
    // the recorded list can be compared as a whole, order included.
    for (auto& link : page.linkButtons)
        click(*link);
    click(*page.makerPageButton);
    click(*page.upgrade);
    // Only a button the build gave an address is a link; the default build names none.
    juce::StringArray expected;
    std::vector<const char*> addresses(NXSettingsPanelV1::AboutPage::linkAddresses.begin(),
                                       NXSettingsPanelV1::AboutPage::linkAddresses.end());
    addresses.push_back(NXSettingsPanelV1::AboutPage::makerAddress);
    // Kept in step with the addresses: the link buttons first and the maker's button last, so one
    // index names a button and its address.
    std::vector<juce::Button*> buttons;
    for (auto& link : page.linkButtons)
        buttons.push_back(link.get());
    buttons.push_back(page.makerPageButton.get());
    for (size_t i = 0; i < addresses.size(); ++i)
    {
        const bool link = NXSettingsPanelV1::AboutPage::isLink(addresses[i]);
        if (link)
            expected.add(addresses[i]);
        // A button without an address is disabled and has no pointing hand, so it does not look
        // like a link.
        EXPECT_EQ(buttons[i]->isEnabled(), link) << i;
        EXPECT_EQ(buttons[i]->getMouseCursor() == juce::MouseCursor::PointingHandCursor, link) << i;
    }
    EXPECT_EQ(opened, expected); // the upgrade link does nothing without a newer version
    // No update server in this build: nothing was checked, and the page says so.
    EXPECT_EQ(page.upgrade->getButtonText(), juce::translate("NoUpdateCheck"));
    EXPECT_EQ(page.linkButtons[4]->getBounds(), juce::Rectangle<int>(537, 329, 26, 26));
    // Puts the former opener back before the recorder's list goes out of scope.
    NXSettingsPanelV1::AboutPage::linkOpener() = previous;
}

TEST_F(SettingsWindowTest, RifferPreferencesWriteTheSettingsFileAndAskTheRiffPageToRepaint)
{
    auto& page = *open().rifferPage;
    auto& controller = processor->getController();
    // Takes any repaint request that is already pending, so the first case, which expects none, is
    // not misled by one from before.
    controller.takeRefreshFlag(KRLocalPluginController::riffRepaintFlag);
    // The field is a pointer to a member of the parameter list, so one loop can check a different
    // flag for each button.
    struct Case
    {
        juce::Button* button;
        const char* key;
        bool QOMParameterList::*field;
        bool repaints;
    };
    const Case cases[] = {
        { page.exportHumButton.get(), "riffDoesExportHum", &QOMParameterList::riffExportHumanize, false },
        { page.autoScrollButton.get(), "riffAutoScroll", &QOMParameterList::riffAutoScroll, false },
        { page.auxDisplayButton.get(), "riffHasAuxDisp", &QOMParameterList::riffHasAuxDisplay, true }
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.button->getToggleState()) << c.key; // no key stored: on
        click(*c.button);
        EXPECT_EQ(info(c.key), "false");
        EXPECT_FALSE(params().*c.field) << c.key;
        // Taking the flag also clears it for the next check. Of the three preferences, only the
        // auxiliary display must ask for a repaint.
        EXPECT_EQ(controller.takeRefreshFlag(KRLocalPluginController::riffRepaintFlag), c.repaints) << c.key;
    }
    // The export preference also has to reach the riffer itself, which holds its own copy of the
    // flag.
    EXPECT_FALSE(params().riffer->exportHumanize);

    // Box ids count from 1 and the stored index from 0, so id 4 gives index 3, while the file
    // keeps the name and not the number.
    page.noteDisplayBox->setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(info("riffNoteDisp"), "Velocity");
    EXPECT_EQ(params().riffNoteDisplayIndex, 3);
    EXPECT_TRUE(controller.takeRefreshFlag(KRLocalPluginController::riffRepaintFlag));

    api->sent.clear();
    // This time the text field is the one moved, and the slider must follow without a second
    // parameter change.
    page.swingText->setValue(page.swingText->getMinimum() + 7.0, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_DOUBLE_EQ(page.swingSlider->getValue(), page.swingText->getValue());
    ASSERT_EQ(api->sent.size(), 1u);
    EXPECT_EQ(api->sent[0].first, 36);
}

TEST_F(SettingsWindowTest, DisplayPreferencesWriteTheSettingsFileAndTakeEffect)
{
    auto& w = open();
    auto& page = *w.displayPage;
    auto& controller = processor->getController();
    EXPECT_TRUE(page.dialogsOnTopButton->getToggleState());
    EXPECT_FALSE(page.disableAnimationButton->getToggleState());
    EXPECT_FALSE(page.disableOpenGLButton->getToggleState());
    EXPECT_EQ(page.keyboardSkinBox->getText(), "Seaboard Keys");

    // The button says "disable" but the key says "enabled", so switching the button on writes
    // "false". The animation button below works the same way, while its flag in the list,
    // animationOff, becomes true.
    click(*page.disableOpenGLButton);
    EXPECT_EQ(info("GLEnabled"), "false");
    click(*page.disableAnimationButton);
    EXPECT_EQ(info("AnimationEnabled"), "false");
    EXPECT_TRUE(params().animationOff);
    // Clears a pending request first, so that the flag found after the click can only come from
    // that click.
    controller.takeRefreshFlag(KRLocalPluginController::onTopFlag);
    click(*page.dialogsOnTopButton);
    EXPECT_EQ(info("DlgAlwaysOnTop"), "false");
    EXPECT_FALSE(params().dialogsOnTop);
    EXPECT_FALSE(w.isAlwaysOnTop()); // at once; the other pop-ups at the next tick
    EXPECT_TRUE(controller.takeRefreshFlag(KRLocalPluginController::onTopFlag));

    // Id 1 is the first skin and is stored as index 0; the file keeps its name.
    page.keyboardSkinBox->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(info("KBSkin"), "Flat Keys");
    EXPECT_EQ(params().keyboardSkinIndex, 0);
    EXPECT_TRUE(controller.takeRefreshFlag(KRLocalPluginController::keyboardSkinFlag));
}

// ---- the envelope curve and the Sample page ----------------------------------------------------------

namespace
{
/** Records what the curve and the page send; the processor's list still takes every value. */
struct EnvelopeRecordingApi : NXPluginExtAPI
{
    explicit EnvelopeRecordingApi(Zorv3AudioProcessor& p) : processor(p) {}
    // Values go straight to the parameter list and not through the processor's own GUI call, so
    // the curve reads back what it sent.
    void setParameterFromGUI(int id, float value) override
    {
        sent.push_back({ id, value });
        processor.getParameterList().setParameter(id, value);
    }
    void setParameterFromAudio(int, float) override {}
    NXMidiKeyboardState& getKeyboardState() override { return processor.getKeyboardState(); }
    bool setInstDir(const juce::String&) override { return false; }
    bool saveStateToFile(const juce::String&) override { return false; }
    bool loadStateFromFile(const juce::String&) override { return false; }
    void suspendAudioIO(bool) override {}
    bool isHostNonRealtime() override { return false; }
    void updateBpm(double, int) override {}

    Zorv3AudioProcessor& processor;
    std::vector<std::pair<int, float>> sent;
};

// Holds one curve bound to ids 320 to 324 and drives it with mouse events made by hand. Handles
// are numbered 0 to 4 in the order of those ids.
class EnvelopeCurveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        api = std::make_unique<EnvelopeRecordingApi>(*processor);
        curve = std::make_unique<NXADSRCurve>(320, 324, api.get(), &processor->getParameterList());
        // The same size as the curve has on the Sample page, so positions found here hold there
        // too.
        curve->setBounds(0, 0, 515, 157);
    }
    void TearDown() override
    {
        // The curve has raw pointers to the interface and the parameter list, so it goes first and
        // the processor last.
        curve.reset();
        api.reset();
        processor.reset();
    }
    // Writes to the list without passing through the interface, so nothing is recorded as sent.
    // The curve is then told to update, since a change made this way has to be fetched before its
    // handles are read.
    void set(int id, float value)
    {
        processor->getParameterList().setParameter(id, value);
        curve->update();
    }
    float x(int handle) const { return curve->handles[static_cast<size_t>(handle)].x; }
    float y(int handle) const { return curve->handles[static_cast<size_t>(handle)].y; }
    /** Hovers a handle (the pointer on its centre), as a real move over it would. */
    void hover(int handle)
    {
        curve->mouseMove(mouseEventAt(*curve, curve->handleCentre(handle), {}));
        // A drag acts on the hovered handle, so a miss here would make the steps after it
        // meaningless. The assertion ends only this helper, not the test.
        ASSERT_EQ(curve->hoveredHandle, handle);
    }
    void hoverNothing() { curve->mouseMove(mouseEventAt(*curve, { 500, 5 }, {})); }
    // Sends a drag with no press before it; the hover has already chosen the handle and the point
    // the drag is measured from.
    void drag(juce::Point<int> to) { curve->mouseDrag(mouseEventAt(*curve, to, {})); }
    // The click carries both the Ctrl and the left button flags, as a real one does.
    void ctrlClick(juce::Point<int> at)
    {
        curve->mouseDown(mouseEventAt(
            *curve, at, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier)));
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<EnvelopeRecordingApi> api;
    std::unique_ptr<NXADSRCurve> curve;
};
} // namespace

TEST_F(EnvelopeCurveTest, ValuesSpreadOverTheHandlesTravelByTheirFourthRoot)
{
    struct Case
    {
        int id;
        float value;
        int handle;
        float offset; // from the handle before it (the start handle: from the origin)
    };
    // Over its range a time moves its handle from 15 to 120 pixels by the fourth root, which gives
    // short times more room. The last case is 1/256 of the way from 1 to 9000; the fourth root of
    // that is 1/4, so the offset is 15 + 105 / 4 = 41.25. The start handle runs from 6 to 120.
    const Case cases[] = { { 320, 0.0f, 0, 6.0f },   { 320, 50.0f, 0, 120.0f },
                           { 321, 1.0f, 1, 15.0f },  { 321, 9000.0f, 1, 120.0f },
                           { 324, 50.0f, 4, 15.0f }, { 322, 1.0f + 8999.0f / 256.0f, 2, 15.0f + 105.0f / 4.0f } };
    for (const auto& c : cases)
    {
        set(c.id, c.value);
        // Offsets are taken from the handle before, so a value left by an earlier case shifts both
        // handles and does not spoil the result.
        const float before = c.handle == 0 ? 0.0f : x(c.handle - 1);
        EXPECT_NEAR(x(c.handle) - before, c.offset, 0.05f) << c.id << " " << c.value;
        EXPECT_FLOAT_EQ(x(3) - x(2), 21.0f); // the sustain handle keeps its place after the decay handle
    }
    set(QOMParamId::sustainLevel, -99.0f);
    // The height is exactly 0 at -99 dB, not the tiny rest that the decibel formula would give.
    EXPECT_EQ(y(2), 0.0f);
    EXPECT_EQ(y(3), 0.0f);
    set(QOMParamId::sustainLevel, -6.0f);
    // Heights count up from the baseline with 90 for 0 dB, so -6 dB gives 90 x 0.501, about 45.1.
    EXPECT_NEAR(y(3), 90.0f * std::pow(10.0f, -6.0f / 20.0f), 0.01f);
    // The decay handle ends at the sustain level, so the two are always drawn at the same height.
    EXPECT_EQ(y(2), y(3));
}

TEST_F(EnvelopeCurveTest, DraggingTheAttackHandleCarriesTheLaterHandlesAndSendsOnlyTheAttack)
{
    set(QOMParamId::attackTime, 1.0f);
    // The distances stand for the decay and release times. If they are unchanged after the drag,
    // those values did not change, though the handles themselves moved.
    const float decayGap = x(2) - x(1), releaseGap = x(4) - x(3);
    hover(1);
    drag(curve->handleCentre(1)); // at the point where it was hovered: nothing
    EXPECT_TRUE(api->sent.empty());
    // The centre is read again and 40 pixels are added, so the target is relative to where the
    // handle stands now.
    drag(curve->handleCentre(1) + juce::Point<int>(40, 0));
    // A single entry shows that carrying the later handles along sends nothing for their
    // parameters.
    ASSERT_EQ(api->sent.size(), 1u);
    EXPECT_EQ(api->sent[0].first, 321);
    EXPECT_GT(api->sent[0].second, 1.0f);
    EXPECT_FLOAT_EQ(x(2) - x(1), decayGap);
    EXPECT_FLOAT_EQ(x(4) - x(3), releaseGap);
    curve->mouseUp(mouseEventAt(*curve, curve->handleCentre(1), {}));
}

TEST_F(EnvelopeCurveTest, TheSustainHandleGoesFromMinus99DbAtTheBaselineTo0DbAtTheTop)
{
    set(QOMParamId::sustainLevel, -12.0f);
    // Both targets lie outside the 157-pixel-high curve, 200 below it and -50 above it, so the
    // value has to stop at the ends of its range.
    for (const auto& [toY, expected] : { std::pair<int, float> { 200, -99.0f }, std::pair<int, float> { -50, 0.0f } })
    {
        // Hovered again on each pass, because the drag before has moved the handle.
        hover(3);
        drag({ curve->handleCentre(3).x, toY });
        ASSERT_FALSE(api->sent.empty());
        EXPECT_EQ(api->sent.back(), std::make_pair(323, expected));
        api->sent.clear();
    }
}

TEST_F(EnvelopeCurveTest, CtrlClickResetsTheHoveredParameterOrAllFiveAwayFromTheHandles)
{
    // In the order of ids 320 to 324, and each different from the default expected below, so a
    // reset of any one of them can be seen.
    const float changed[] = { 10.0f, 200.0f, 2000.0f, -20.0f, 3000.0f };
    for (int i = 0; i < 5; ++i)
        set(QOMParamId::startTime + i, changed[i]);
    hover(4);
    ctrlClick(curve->handleCentre(4));
    // The whole list is compared, so resetting a second parameter along with the hovered one would
    // fail.
    EXPECT_EQ(api->sent, (std::vector<std::pair<int, float>> { { 324, 50.0f } }));
    api->sent.clear();
    // Moves the pointer off the handle first. The click that follows decides by what is hovered,
    // and with nothing hovered it resets the five together, in id order.
    hoverNothing();
    ctrlClick({ 500, 5 });
    EXPECT_EQ(api->sent, (std::vector<std::pair<int, float>> {
                             { 320, 35.0f }, { 321, 1.0f }, { 322, 500.0f }, { 323, 0.0f }, { 324, 50.0f } }));
    pumpMessages();
    // The value field must follow the reset too, not just the handle.
    EXPECT_DOUBLE_EQ(curve->valueSliders[2]->getValue(), 500.0);
}

TEST_F(EnvelopeCurveTest, ATypedValueMovesItsHandleAndIsSent)
{
    // Hovering a handle shows the value field of that handle and hides its neighbour's.
    hover(2);
    EXPECT_TRUE(curve->valueSliders[2]->isVisible());
    EXPECT_FALSE(curve->valueSliders[1]->isVisible());
    const float releaseGap = x(4) - x(3);
    curve->valueSliders[2]->setValue(9000.0, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_EQ(api->sent.back(), std::make_pair(322, 9000.0f));
    // 9000 is the top of the range, so the decay handle stands the full 120 pixels after the
    // attack handle, while the release keeps its distance.
    EXPECT_FLOAT_EQ(x(2) - x(1), 120.0f);
    EXPECT_FLOAT_EQ(x(4) - x(3), releaseGap);
}

TEST_F(EnvelopeCurveTest, TheSamplePageSendsCycleModeAndCyclePlusAndAsksTheAudioThreadForTheReset)
{
    // The page has a curve of its own on the same interface. With the fixture's curve gone, what
    // is recorded comes from the window alone.
    curve.reset();
    NXSettingsPanelV1 window(api.get(), &processor->getParameterList(), &processor->getInstrument(),
                             &processor->getController(), 0);
    auto& page = *window.samplePage;
    EXPECT_EQ(page.envelopeCurve->getBounds(), juce::Rectangle<int>(27, 174, 515, 157));
    // Cleared after the window is built, so values sent while it opens are not counted.
    api->sent.clear();
    page.cycleModeButtons[1]->triggerClick();
    pumpMessages();
    ASSERT_FALSE(api->sent.empty());
    EXPECT_EQ(api->sent.back(), std::make_pair(316, 1.0f));

    // The state is read first and then reversed, so the change is real whatever the default is: on
    // before gives -1, off before gives 1.
    const bool plus = page.cyclePlusButton->getToggleState();
    page.cyclePlusButton->setToggleState(!plus, juce::sendNotificationSync);
    EXPECT_EQ(api->sent.back(), std::make_pair(317, plus ? -1.0f : 1.0f));

    api->sent.clear();
    auto& instrument = processor->getInstrument();
    // Set by hand to a value other than 0, so that the reset can be told from a counter that never
    // moved.
    instrument.voiceModule.roundRobinCounter = 5;
    page.cycleResetButton->triggerClick();
    pumpMessages();
    EXPECT_TRUE(api->sent.empty());                                // no parameter changes
    EXPECT_EQ(instrument.voiceModule.roundRobinCounter.load(), 5); // not under the audio thread's feet
    float left[64] {}, right[64] {};
    float* outputs[] = { left, right };
    // The button leaves a request behind, and the next rendered block carries it out. One block of
    // 64 samples in two channels is enough.
    instrument.renderBlock(outputs, 2, 64);
    EXPECT_EQ(instrument.voiceModule.roundRobinCounter.load(), 0);
}

// ---- the sample editor ----------------------------------------------------------------------------------

namespace
{
// Opens the sample editor on a real processor with samples made by the test, so no library is
// needed. The editor holds raw pointers to the samples, and the fixture's owned list keeps them
// alive.
class SampleEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        window = std::make_unique<NXSampleEditorWindowV1>(&list(), &processor->getInstrument());
    }
    void TearDown() override
    {
        // The window goes first, as it points into the processor and at the samples in owned,
        // which live until the fixture itself is destroyed.
        window.reset();
        processor.reset();
        removeSettings();
    }
    QOMParameterList& list() { return processor->getParameterList(); }
    NXSampleEditor& editor() { return *window->editor; }
    /** Ten sustain samples of string 1 (group 83) on notes 64..73, tune 0, gain 1, listed in order. */
    void listSamples(int count = 10)
    {
        // Frees the samples of an earlier call. The editor still points at those until the new
        // list is set below, so nothing may touch its rows in between.
        owned.clear();
        std::vector<NXSample*> listed;
        for (int i = 0; i < count; ++i)
        {
            auto s = std::make_unique<NXSample>();
            // Row i holds the sample with id 100 + i, which lets a test find a row again in a
            // saved file.
            s->sampleID = 100 + i;
            s->groupID = 83;
            s->groupName = "Sus1";
            s->rootNote = 64 + i;
            s->gain = 1.0f;
            // The raw pointer is taken before the move below empties the local owner; the sample
            // itself does not move.
            listed.push_back(s.get());
            owned.push_back(std::move(s));
        }
        editor().tuneFileBar->samples_ = listed;
        // The table's rows are made from the listed samples here; setting the list alone would
        // leave the old rows.
        editor().filterList();
    }
    /** A drag or typed edit of row's cell as the field delivers it: start, value with its change, end. */
    void edit(int row, int columnId, double value, double change)
    {
        // Given no component to reuse, the editor makes a new one. In the table the list box would
        // own it, so here the test has to.
        std::unique_ptr<juce::Component> cell(
            editor().refreshComponentForCell(row, columnId, editor().table->isRowSelected(row), nullptr));
        auto& slider = *dynamic_cast<RowTextSlider*>(cell.get());
        editor().sliderDragStarted(&slider);
        // Set after the start call, because starting an edit clears the change left by the one
        // before. Set earlier, it would be lost and the other selected rows would stay put.
        slider.lastDelta = change;
        // Silent, so the editor hears of the value once, through the direct call that follows.
        slider.setValue(value, juce::dontSendNotification); // the field clamps to its range
        editor().sliderValueChanged(&slider);
        editor().sliderDragEnded(&slider);
    }
    int tuneOf(int row) { return editor().rows[static_cast<size_t>(row)].second->tune; }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<NXSampleEditorWindowV1> window;
    std::vector<std::unique_ptr<NXSample>> owned;
};
} // namespace

TEST_F(SampleEditorTest, SelectedRowsMoveByTheSameWholeStepsEachWithinItsRangeAndTheTuneFileKeepsThem)
{
    listSamples();
    // Rows and the tunes they start from: one in the middle of the range, one 2 steps below the
    // top and one at the very bottom.
    const std::pair<int, int> start[] = { { 2, 0 }, { 5, 98 }, { 9, -100 } };
    for (const auto& [row, tune] : start)
    {
        editor().rows[static_cast<size_t>(row)].second->tune = tune;
        // The last argument keeps rows already selected, so the three add up to one selection.
        editor().table->selectRow(row, false, false);
    }
    // The others move by the 3 steps of the drag, not by the 2 that row 5 could still take: 0
    // becomes 3 and -100 becomes -97, while 98 + 3 = 101 stops at 100.
    edit(5, NXSampleEditor::tuneColumn, 101.0, 3.0); // dragged up 3 steps; the field stops at 100
    EXPECT_EQ(tuneOf(2), 3);
    EXPECT_EQ(tuneOf(5), 100);
    EXPECT_EQ(tuneOf(9), -97);
    EXPECT_EQ(tuneOf(3), 0);
    EXPECT_FALSE(list().tuneFileSaved);

    const auto file = makerFolder().getChildFile("tune test.ZORVNk");
    ASSERT_TRUE(list().saveTuneFile(file, editor().tuneFileBar->samples_).wasOk());
    auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    // Keyed by sample id, so the check does not depend on the order in which the file lists them.
    std::map<int, int> saved;
    for (auto* entry : xml->getChildByName("SampleInfo")->getChildIterator())
        saved[entry->getIntAttribute("ID")] = entry->getIntAttribute("Tune");
    EXPECT_EQ(saved[102], 3);
    EXPECT_EQ(saved[105], 100);
    EXPECT_EQ(saved[109], -97);
    // Saving clears the mark of unsaved edits that the edit above had set.
    EXPECT_TRUE(list().tuneFileSaved);
}

TEST_F(SampleEditorTest, AnUnselectedRowOrAWheelStepChangesOnlyItsOwnRowAndGainMovesInTenthSteps)
{
    listSamples();
    editor().table->selectRow(1, false, false);
    editor().table->selectRow(4, false, false);
    // Selected rows move together only if the edited row is one of them; otherwise the edit stays
    // with its own row.
    edit(7, NXSampleEditor::tuneColumn, 12.0, 12.0); // row 7 is not selected
    EXPECT_EQ(tuneOf(7), 12);
    EXPECT_EQ(tuneOf(1), 0);

    // A wheel step brings no change of its own: the edit starts from none, so only its row moves.
    std::unique_ptr<juce::Component> cell(
        editor().refreshComponentForCell(4, NXSampleEditor::tuneColumn, true, nullptr));
    auto& slider = *dynamic_cast<RowTextSlider*>(cell.get());
    slider.lastDelta = 40.0; // left from an earlier edit
    // This call must drop the leftover 40. If it stayed, the other selected row, row 1, would move
    // by 40 as well.
    editor().sliderDragStarted(&slider);
    slider.setValue(1.0, juce::dontSendNotification);
    editor().sliderValueChanged(&slider);
    editor().sliderDragEnded(&slider);
    EXPECT_EQ(tuneOf(4), 1);
    EXPECT_EQ(tuneOf(1), 0);

    // Typing 0.5 into a selected Gain that stood at 1.0: the other selected row moves by -0.5.
    editor().rows[1].second->gain = 0.3f;
    // Row 4 goes from 1.0 to 0.5. Row 1 would go to 0.3 - 0.5 = -0.2 and stops at 0.
    edit(4, NXSampleEditor::gainColumn, 0.5, -0.5);
    EXPECT_FLOAT_EQ(editor().rows[4].second->gain, 0.5f);
    EXPECT_FLOAT_EQ(editor().rows[1].second->gain, 0.0f); // clamped at 0
}

TEST_F(SampleEditorTest, GroupsGiveArticulationStringAndFretAndTheFiltersPickRows)
{
    struct Case
    {
        int group, note, string, fret;
        const char* articulation;
    };
    // For sustain and palm mute the fret is the note minus the open string's: 45 - 40 = 5, and 62
    // - 64 = -2, which is not cut off at 0. Harmonics follow their own rule, as 52 on string 6
    // gives 5 and not 12. Group 40 is unknown and gives -1, -1 and no name; a fret of -1 alone
    // does not prove that, since a harmonic can give it too.
    const Case cases[] = { { 88, 40, 6, 0, "Sustain" },   { 83, 62, 1, -2, "Sustain" }, { 18, 52, 6, 5, "Harmonic" },
                           { 18, 41, 6, -1, "Harmonic" }, { 13, 83, 1, 3, "Harmonic" }, { 30, 45, 6, 5, "Palm Mute" },
                           { 40, 60, -1, -1, "" } };
    for (const auto& c : cases)
    {
        NXSample s;
        s.groupID = c.group;
        s.rootNote = c.note;
        EXPECT_EQ(NXSampleEditor::stringOf(c.group), c.string) << c.group;
        EXPECT_EQ(NXSampleEditor::fretOf(c.group, c.note), c.fret) << c.group << " " << c.note;
        EXPECT_EQ(NXSampleEditor::cellText(s, NXSampleEditor::articulationColumn), c.articulation);
    }

    // Strings 6 of each articulation and a string-1 sample; the filters by string and by pitch.
    std::vector<NXSample*> listed;
    for (const auto& [group, note] : { std::pair<int, int> { 88, 40 }, { 30, 40 }, { 18, 52 }, { 83, 64 }, { 50, 40 } })
    {
        auto s = std::make_unique<NXSample>();
        s->groupID = group;
        s->rootNote = note;
        listed.push_back(s.get());
        owned.push_back(std::move(s));
    }
    editor().tuneFileBar->samples_ = listed;
    editor().initArticulationBox();
    editor().filterList();
    EXPECT_EQ(editor().getNumRows(), 4);                   // group 50 is never listed
    EXPECT_EQ(editor().articulationBox->getNumItems(), 4); // All, Sustain, Palm Mute, Harmonic
    // Item positions count from 0, so position 2 is the third entry, after All and Sustain.
    EXPECT_EQ(editor().articulationBox->getItemText(2), "Palm Mute");
    editor().stringBox->setSelectedId(7, juce::sendNotificationSync); // "6"
    // The string 1 sample drops out, which leaves groups 88, 30 and 18.
    EXPECT_EQ(editor().getNumRows(), 3);
    editor().pitchBox->setSelectedId(2, juce::sendNotificationSync); // E1(40)
    EXPECT_EQ(editor().pitchBox->getText(), "E1(40)");
    // The filters work together: of the three rows on string 6 the harmonic on note 52 drops out,
    // which leaves the two on note 40.
    EXPECT_EQ(editor().getNumRows(), 2);
    editor().selectAllButton->triggerClick();
    pumpMessages();
    // Selecting all takes the rows that passed the filters, not the whole list.
    EXPECT_EQ(editor().table->getNumSelectedRows(), 2);
}

TEST_F(SampleEditorTest, EditsReachTheLinkedSetsWherePresentAndSkipMissingPositions)
{
    listSamples(3);
    NXSample twin0, twin2;
    // A linked set is matched by position. In the first set position 1 is empty, and the second
    // ends after position 0, so an edit at position 2 has to allow for both.
    editor().linkedLists = { { &twin0, nullptr, &twin2 }, { &twin0 } }; // a short, partly unloaded set
    editor().setSampleInfo(-40.0, 2, NXSampleEditor::tuneColumn);
    EXPECT_EQ(tuneOf(2), -40);
    EXPECT_EQ(twin2.tune.load(), -40);
    // The twin at another position must not be touched.
    EXPECT_EQ(twin0.tune.load(), 0);
    editor().setSampleInfo(7.0, 1, NXSampleEditor::tuneColumn); // no twin at position 1
    editor().setSampleInfo(9.0, 3, NXSampleEditor::tuneColumn); // beyond the rows: nothing
    EXPECT_EQ(tuneOf(1), 7);
}

TEST_F(SampleEditorTest, SortingKeepsEqualKeysInTheirEarlierOrder)
{
    listSamples(4);
    const float gains[] = { 0.5f, 1.5f, 1.0f, 1.5f };
    const int notes[] = { 60, 60, 61, 61 };
    // The rows point at these same samples, so values changed after listing are the ones the sort
    // sees.
    for (int i = 0; i < 4; ++i)
    {
        owned[static_cast<size_t>(i)]->gain = gains[i];
        owned[static_cast<size_t>(i)]->rootNote = notes[i];
    }
    // Gain descending gives 1.5 (note 60), 1.5 (61), 1.0 (61), 0.5 (60). The sort by pitch then
    // puts the 60s first and keeps that order within a note: 1.5, 0.5, then 1.5, 1.0.
    editor().sortOrderChanged(NXSampleEditor::gainColumn, false);
    editor().sortOrderChanged(NXSampleEditor::pitchColumn, true);
    std::vector<float> order;
    for (auto& row : editor().rows)
        order.push_back(row.second->gain);
    EXPECT_EQ(order, (std::vector<float> { 1.5f, 0.5f, 1.5f, 1.0f }));
}

TEST_F(SampleEditorTest, ClosingWithUnsavedEditsAsksAndDiscardReturnsTheSavedTune)
{
    ScriptedPrompter prompter;
    NXPrompter::ScopedOverride use(prompter);
    listSamples(2);
    // Row 0 is edited twice, to 5 and later to 7, so discarding has to go back past both edits to
    // the saved 0 and not just undo the last one.
    edit(0, NXSampleEditor::tuneColumn, 5.0, 5.0);
    edit(1, NXSampleEditor::gainColumn, 1.5, 0.5);
    edit(0, NXSampleEditor::tuneColumn, 7.0, 2.0);
    ASSERT_FALSE(list().tuneFileSaved);
    RecordingOwner owner;
    window->addChangeListener(&owner);
    // Answers are positions in the list of choices: 1 is Cancel and 0 is Discard. Cancel comes
    // first, because after Discard there are no unsaved edits left to ask about.
    for (int answer : { 1, 0 })
    {
        std::vector<bool> closed;
        window->requestClose([&closed](bool c) { closed.push_back(c); });
        ASSERT_EQ(prompter.open.size(), 1u);
        EXPECT_EQ(prompter.open.front().message, juce::translate("EditUnsavedWarning"));
        EXPECT_EQ(prompter.open.front().choices, (juce::StringArray { "Discard", "Cancel" }));
        prompter.answer(answer);
        pumpMessages();
        // The callback must run exactly once, with true when the window may close and false when
        // it stays.
        EXPECT_EQ(closed, std::vector<bool> { answer == 0 });
        EXPECT_EQ(list().tuneFileSaved, answer == 0);
        // "Cancel" keeps the edits; "Discard" brings back the tune as it was saved.
        EXPECT_EQ(tuneOf(0), answer == 0 ? 0 : 7) << answer;
        EXPECT_EQ(owned[1]->gain.load(), answer == 0 ? 1.0f : 1.5f) << answer;
    }
    // The owner hears of the one real close; the cancelled attempt sends nothing.
    EXPECT_EQ(owner.changes.size(), 1u);
    window->removeChangeListener(&owner);
}

TEST_F(SampleEditorTest, ATypedGainThatIsNoNumberKeepsTheGainAndACommaIsADecimalPoint)
{
    listSamples(1);
    std::unique_ptr<juce::Component> cell(
        editor().refreshComponentForCell(0, NXSampleEditor::gainColumn, false, nullptr));
    auto& gain = *dynamic_cast<RowTextSlider*>(cell.get());
    for (const auto& c : typedGains)
    {
        // Sample and field both go back to 1 before each entry, the field silently, so an ignored
        // entry is seen to leave 1 and not an earlier result.
        owned[0]->gain = 1.0f;
        gain.setValue(1.0, juce::dontSendNotification);
        typeInto(gain, c.text);
        // The gain is stored as a float, so 0.8 comes back slightly off and needs the small
        // tolerance.
        EXPECT_NEAR(owned[0]->gain.load(), c.value.value_or(1.0), 1.0e-6) << "\"" << c.text << "\"";
        EXPECT_TRUE(std::isfinite(owned[0]->gain.load()));
    }
}
