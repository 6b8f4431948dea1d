// The main page and the fretboard, built directly on the real processor: key-switch buttons,
// articulation display and keyboard colour modes, key tooltips, the capo reaching the fretboard,
// host gestures, and the fretboard's cells, notes, marks and markers; one render of a fret press
// with a capo through processBlock.
#include "GuiTestSupport.h"
#include "SoundMeasures.h"
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "gui/pages/main/QOMFretBoard.h"
#include "gui/pages/main/QOMMainPanel.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXBender.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXTextSlider.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
// The neck as the editor lays it out, in editor pixels; the view sits at (205, 140).
const auto& fretXL = Zorv3AudioProcessorEditor::fretXL_;
const auto& fretXR = Zorv3AudioProcessorEditor::fretXR_;
const auto& fretY = Zorv3AudioProcessorEditor::fretY_;
// Seven boundary rows enclose six string bands: band r lies between rows r and r + 1, so the
// lowest band, 5, needs row 6.
const int* const fretRows[7] = { fretY[0], fretY[1], fretY[2], fretY[3], fretY[4], fretY[5], fretY[6] };

/** A controller whose audio side records what the editor queued, and whose note updates the test
    applies when it likes. */
struct RecordingController : NXPluginController
{
    // The base gets no processor, so nothing plays what the widgets queue; the tests read it back
    // from the two vectors.
    RecordingController() : NXPluginController(nullptr) {}
    // Commands and MIDI land in separate vectors, so the order between the two kinds is lost. Both
    // keep growing until a test empties them.
    void processProcUpdate() override
    {
        commandQueue.drain([&](NXCtrlMsg& msg) { commands.push_back(msg); });
        midiQueue.drain([&](NXMidiEvent& event) { events.push_back(event); });
    }
    void processGuiUpdate() override { applyNoteUpdates(); }
    // Drains first, then hands over the commands and leaves the vector empty, so a second call
    // returns just what was queued in between.
    std::vector<NXCtrlMsg> drainedCommands()
    {
        processProcUpdate();
        return std::exchange(commands, {});
    }
    std::vector<NXCtrlMsg> commands;
    std::vector<NXMidiEvent> events;
};

/** The product controller with the MIDI it was handed recorded instead of played. */
struct RecordingProductController : KRLocalPluginController
{
    using KRLocalPluginController::KRLocalPluginController;
    // Takes the MIDI queue alone; command messages stay where they are.
    void processProcUpdate() override
    {
        midiQueue.drain([&](NXMidiEvent& event) { events.push_back(event); });
    }
    std::vector<NXMidiEvent> events;
};

// Builds a left press at a point relative to target, for calling a widget's handler directly. The
// current and mouse-down positions are the same and the drag flag is false, so a handler that
// needs a real drag distance would not see one here.
juce::MouseEvent mouseAt(juce::Component& target, int x, int y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> p(static_cast<float>(x), static_cast<float>(y));
    return juce::MouseEvent(source, p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, p,
                            now, 1, false);
}

/** The view-relative centre of a string's band at a column (string 0 the lowest). */
juce::Point<int> cellCentre(int string, int column)
{
    // Rows count down from the top and strings up from the bottom: string 5 is row 0, string 0 is
    // row 5.
    const int row = 5 - string;
    // The midpoint is taken in editor pixels, then the view's origin (205, 140) is subtracted,
    // because mouse handlers work in the view's own coordinates.
    return { (fretXL[column] + fretXR[column]) / 2 - 205, (fretY[row][column] + fretY[row + 1][column]) / 2 - 140 };
}

// A fretboard with its own recording controller and its own position and mode values, so each test
// starts with an empty queue and no fret held.
struct Board
{
    explicit Board(int capo) : view(23, 6, fretXL, fretXR, fretRows, &controller, &position, &logicMode, capo)
    {
        // The origin must stay the one cellCentre subtracts, or presses land on other cells.
        view.setBounds(205, 140, 712, 135);
    }
    // Presses without releasing: the note stays held until the test sends mouseUp or the view is
    // destroyed.
    void press(int string, int column)
    {
        view.mouseDown(mouseAt(view, cellCentre(string, column).x, cellCentre(string, column).y));
    }

    // The view keeps pointers to the three members before it. They must be declared ahead of it so
    // that they are destroyed after it, since its destructor still queues a note off when a fret
    // is held.
    RecordingController controller;
    std::atomic<int> position { 0 };
    std::atomic<int> logicMode { 1 };
    QOMFretBoard view;
};

// Checks a message from the fretboard: the string and fret, the fixed velocity 80, and a group
// still at -1. The label what tells which step of a sequence failed.
void expectNote(const NXCtrlMsg& msg, int type, int string, int fret, const char* what)
{
    EXPECT_EQ(msg.type, type) << what;
    EXPECT_EQ(msg.ext.string, string) << what;
    EXPECT_EQ(msg.ext.fret, fret) << what;
    EXPECT_EQ(msg.ext.velocity, 80) << what;
    EXPECT_EQ(msg.ext.group, -1) << what << ": the other fields as in a blank message";
}

// The board's snapshot is transparent where nothing was drawn, so any alpha counts as paint. The
// colour is not compared.
bool painted(const juce::Image& shot, juce::Point<int> p)
{
    return shot.getPixelAt(p.x, p.y).getAlpha() > 0;
}

/** The processor with the page on it; the page's fretboard is one the test owns. */
class MainPage : public ::testing::Test, public QOMFretBoardOwner
{
protected:
    void SetUp() override
    {
        // Done before the processor is built, so that settings left by an earlier test cannot
        // influence it.
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        // The keys show as they are unless a test gives a language.
        juce::LocalisedStrings::setCurrentMappings(nullptr);
        // The board watches the position and capo logic values inside the processor's parameter
        // list through pointers, so the processor has to exist first and go last.
        fretBoard = std::make_unique<QOMFretBoard>(23, 6, fretXL, fretXR, fretRows, &processor->getController(),
                                                   &list().position, &list().capoLogicDisplay, 0);
    }
    void TearDown() override
    {
        // Taken down from the user to the used: the page asks this fixture for the board, and both
        // page and board point into the processor.
        page.reset();
        fretBoard.reset();
        // The mappings are global to the process and JUCE owns them, so this frees a test's
        // language and keeps it out of later tests.
        juce::LocalisedStrings::setCurrentMappings(nullptr);
        processor.reset();
    }
    QOMFretBoard* getFretBoard() override { return fretBoard.get(); }
    QOMParameterList& list() { return processor->getParameterList(); }
    // Replaces the page. The new one is complete before the old one is destroyed, so for a moment
    // both exist; references from an earlier build dangle afterwards.
    QOMMainPanel& build()
    {
        page = std::make_unique<QOMMainPanel>(processor.get(), &list(), this, &processor->getInstrument());
        return *page;
    }
    // Needs a page, so build() must have run.
    NXMidiKeyboard& keys() { return *page->keyboard->keyboard_; }
    // Sets the hovered key directly instead of moving a mouse. The index counts from the
    // keyboard's lowest note, and it stays set after the call.
    juce::String tipOf(int note)
    {
        keys().hoverKeyIndex_ = note - NXMidiKeyboard::lowestNote;
        return keys().getTooltip();
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<QOMFretBoard> fretBoard;
    std::unique_ptr<QOMMainPanel> page;
};
} // namespace

TEST_F(MainPage, EachArticulationButtonQueuesItsKeySwitchOnThenOffAndTheButtonsFollowTheGuitarLogic)
{
    auto& p = build();
    // The recorder stands in for the controller the parameter list hands out, so what the clicks
    // send ends in its queue instead of being played.
    RecordingProductController recorder(processor.get());
    // The real controller is kept for the second half of the test. It must be put back before the
    // recorder goes out of scope, or the list would hold a dangling pointer.
    auto* productController = std::exchange(list().controller, &recorder);
    const std::pair<NXStateButton*, int> buttons[] = {
        { p.sustainButton.get(), 24 },     { p.harmonicButton.get(), 25 },    { p.palmMuteButton.get(), 26 },
        { p.slideInOutButton.get(), 27 },  { p.legatoSlideButton.get(), 28 }, { p.hammerPullButton.get(), 29 },
        { p.slideGuitarButton.get(), 30 },
    };
    for (const auto& [button, note] : buttons)
    {
        button->triggerClick();
        // triggerClick posts a message and returns at once; the click happens while the messages
        // are pumped.
        pumpMessages();
        recorder.processProcUpdate();
        // An assertion, because the loop below indexes both events.
        ASSERT_EQ(recorder.events.size(), 2u) << note;
        for (size_t i = 0; i < 2; ++i)
        {
            const auto& event = recorder.events[i];
            // Note on first, then note off, both from the one click: 0x90 and 0x80 are the MIDI
            // status bytes on channel 0.
            EXPECT_EQ(event.status, i == 0 ? 0x90 : 0x80) << note;
            EXPECT_EQ(event.channel, 0);
            EXPECT_EQ(event.data1, note);
            EXPECT_EQ(event.data2, 30);
            EXPECT_EQ(event.size, 3);
            EXPECT_EQ(event.position, -1);
        }
        // Without this the next button's count would start at two.
        recorder.events.clear();
    }
    list().controller = productController;

    // Played through the real controller, the harmonic key switch selects harmonics; the page shows it.
    p.harmonicButton->triggerClick();
    pumpMessages();
    // Stands in for the audio side: it handles the queued key switch, and the articulation code
    // changes to 93.
    processor->getController().processProcUpdate();
    EXPECT_EQ(list().articulation, 93);
    // The page does not follow the code by itself here; this call reads it and sets the toggle
    // states and the key colour mode.
    p.checkKeyboardState();
    EXPECT_TRUE(p.harmonicButton->getToggleState());
    EXPECT_FALSE(p.sustainButton->getToggleState());
    EXPECT_EQ(keys().keyMode_, 1);

    // On the page the lit button shows the lower half of its strip, the others the upper half (the
    // clicks' pressed look ends on a timer this test does not run).
    for (const auto& [button, note] : buttons)
        button->setState(juce::Button::buttonNormal);
    const auto shot = p.createComponentSnapshot(p.getLocalBounds(), true, 1.0f);
    const auto strip =
        juce::ImageCache::getFromMemory(BinaryData::MainArtHarmonic_png, BinaryData::MainArtHarmonic_pngSize);
    // Each frame is 36 pixels high, so y 18 probes the upper frame and y 54 the same spot of the
    // lower one.
    const auto onPixel = strip.getPixelAt(5, 36 + 18), offPixel = strip.getPixelAt(5, 18);
    // If both frames had the same colour here, the comparisons below would pass whichever one was
    // drawn.
    ASSERT_FALSE(near(onPixel, offPixel, 8)) << "the strip's frames differ where probed";
    // The strip may be partly transparent, so the expected colour is its pixel laid over the
    // page's background, not the raw pixel.
    const auto behind = [&](juce::Point<int> at) { return p.backgroundImage.getPixelAt(at.x, at.y); };
    // The probe point (5, 18) inside buttons placed at (71, 46) and (111, 46), which gives (76,
    // 64) and (116, 64) on the page.
    const juce::Point<int> harmonicAt(71 + 5, 46 + 18), slideAt(111 + 5, 46 + 18);
    EXPECT_TRUE(near(shot.getPixelAt(harmonicAt.x, harmonicAt.y), behind(harmonicAt).overlaidWith(onPixel)));
    EXPECT_TRUE(near(shot.getPixelAt(slideAt.x, slideAt.y),
                     behind(slideAt).overlaidWith(juce::ImageCache::getFromMemory(BinaryData::MainArtSlideInOut_png,
                                                                                  BinaryData::MainArtSlideInOut_pngSize)
                                                      .getPixelAt(5, 18))));
}

TEST_F(MainPage, TheArticulationCodeLightsItsButtonsAndChoosesTheKeyboardsColourMode)
{
    auto& p = build();
    struct Case
    {
        int code;
        bool strum, capoKey;
        // The buttons expected on; all the others must be off.
        std::vector<NXStateButton*> lit;
        int mode;
    };
    // The rows run in order on one page, and the last relies on the one before it: code 97 changes
    // no button, so palm mute stays lit from code 94. Strum gives mode 3 even with harmonics (93)
    // or the capo key on; without strum the capo key gives 2, code 93 gives 1 and the other codes
    // 0.
    const Case cases[] = {
        { 92, false, false, { p.sustainButton.get() }, 0 },
        { 95, false, false, { p.sustainButton.get(), p.palmMuteButton.get() }, 0 },
        { 93, false, false, { p.harmonicButton.get() }, 1 },
        { 93, true, false, { p.harmonicButton.get() }, 3 },
        { 99, false, false, { p.slideGuitarButton.get() }, 0 },
        { 94, true, true, { p.palmMuteButton.get() }, 3 },  // strum mode ignores the capo key
        { 97, false, true, { p.palmMuteButton.get() }, 2 }, // the buttons keep the last state
    };
    const std::vector<NXStateButton*> all { p.sustainButton.get(),     p.harmonicButton.get(),
                                            p.palmMuteButton.get(),    p.slideInOutButton.get(),
                                            p.legatoSlideButton.get(), p.hammerPullButton.get(),
                                            p.slideGuitarButton.get() };
    for (const auto& c : cases)
    {
        list().articulation = c.code;
        list().capoKeyMode = c.capoKey;
        list().setParameter(QOMParamId::strumToggle, c.strum ? 1.0f : 0.0f);
        // Has to come after the three writes above, since it takes over the state as it finds it.
        p.checkKeyboardState();
        // Goes through all seven, so a button that is lit by mistake or was not switched off fails
        // too.
        for (auto* button : all)
            EXPECT_EQ(button->getToggleState(), std::find(c.lit.begin(), c.lit.end(), button) != c.lit.end())
                << "code " << c.code;
        EXPECT_EQ(keys().keyMode_, c.mode) << "code " << c.code;
    }
}

TEST_F(MainPage, TheCapoWindowKeysFollowTheCapoLogicSwitch)
{
    auto& p = build();
    list().capoKeyMode = true;
    // Switch 1 colours keys 40 to 58, switch 0 keys 40 to 50. With 1 first, the second pass also
    // proves that keys 51 to 58 lose their colour again.
    for (const auto& [logic, lastColoured] : { std::pair { 1, 58 }, std::pair { 0, 50 } })
    {
        list().setParameter(QOMParamId::capoLogic, static_cast<float>(logic));
        p.checkKeyboardState();
        // The window colours belong to mode 2; in another mode the key loop would test something
        // else.
        ASSERT_EQ(keys().keyMode_, 2);
        for (int note = 40; note <= 60; ++note)
            EXPECT_EQ(keys().colourSlot(note), note <= lastColoured ? NXMidiKeyboard::yellow : NXMidiKeyboard::plain)
                << "switch " << logic << ", key " << note;
    }
    EXPECT_EQ(keys().colourSlot(37), NXMidiKeyboard::blue) << "key switches stay coloured";
    EXPECT_EQ(keys().colourSlot(90), NXMidiKeyboard::green) << "noise keys in every mode";
}

TEST_F(MainPage, KeyTooltipsComeFromTheStrumTableInStrumModeAndFromTheSoloKeysOtherwise)
{
    // Set before the page is built, and the page is built again after the switch below, so each
    // set of tips is read from a page made in that mode.
    list().setParameter(QOMParamId::strumToggle, 1.0f);
    build();
    // Chord n sits on key 35 + n: key 36 is chord 1 and key 59 is chord 24.
    EXPECT_EQ(tipOf(36), "Switch to Chord 1(Select Mode)");
    EXPECT_EQ(tipOf(59), "Switch to Chord 24(Select Mode)");
    for (int note = 31; note <= 35; ++note)
        EXPECT_EQ(tipOf(note), "") << note;
    // Keys 98 and 100 share one text in strum mode, while the solo table gives key 98 a text of
    // its own.
    EXPECT_EQ(tipOf(98), "Poly Repeater");
    EXPECT_EQ(tipOf(100), "Poly Repeater");
    EXPECT_EQ(tipOf(85), "Set Strum Time\n*Higher the velocity, shorter the Strum Time");

    list().setParameter(QOMParamId::strumToggle, 0.0f);
    build();
    EXPECT_EQ(tipOf(24), "SusC") << "an untranslated key shows as it is";
    EXPECT_EQ(tipOf(98), "PolyRepeater1C");
    EXPECT_EQ(tipOf(102), "");
    // An index of -1 means that no key is hovered, and the tip must then be empty.
    keys().hoverKeyIndex_ = -1;
    EXPECT_EQ(keys().getTooltip(), "");
}

TEST_F(MainPage, EachPageTranslatesTheSoloTipsItselfAndTheSharedKeysStay)
{
    // A translation that is itself a key of the language would be translated again by a second page
    // if pages rewrote the shared table.
    juce::LocalisedStrings::setCurrentMappings(
        new juce::LocalisedStrings("language: Test\n\"SusC\" = \"Sustain key\"\n\"Sustain key\" = \"translated "
                                   "twice\"\n\"REL\" = \"Release gain\"\n",
                                   false));
    // The first page would hide the mistake: had it written "Sustain key" into the shared table,
    // the second page would look that up and show "translated twice".
    for (int pass = 0; pass < 2; ++pass)
    {
        auto& p = build();
        EXPECT_EQ(tipOf(24), "Sustain key") << "page " << pass;
        // The knob and its number field each carry the tip, so both are checked.
        EXPECT_EQ(p.gainKnobs[0]->getTooltip(), "Release gain");
        EXPECT_EQ(p.gainValues[0]->getTooltip(), "Release gain");
    }
    // The table still holds the untranslated key after two pages were built from it.
    EXPECT_EQ(QOMMainPanel::soloTips_[0], "SusC");
}

TEST_F(MainPage, TheCapoControlsMoveEachOtherTheParameterAndTheFretboardsCapo)
{
    auto& p = build();
    // Synchronous notification runs the listeners inside setValue, so the partner control, the
    // parameter and the fretboard can be checked on the next lines.
    p.capoKnob->setValue(3.0, juce::sendNotificationSync);
    EXPECT_EQ(fretBoard->getCapoFret(), 3);
    EXPECT_EQ(p.capoValue->getValue(), 3.0);
    EXPECT_EQ(list().getParameter(QOMParamId::capo), 3.0f);

    // The same link from the other side: the number field moves the knob and the board.
    p.capoValue->setValue(5.0, juce::sendNotificationSync);
    EXPECT_EQ(p.capoKnob->getValue(), 5.0);
    EXPECT_EQ(fretBoard->getCapoFret(), 5);

    // A change made elsewhere (a preset, the host) reaches the pair and the fretboard through the
    // widgets' refresh.
    list().setParameter(QOMParamId::capo, 2.0f);
    // update() reads the parameter back into the knob, which then tells the page by a change
    // message. That message waits in the queue, so the other control and the board follow after
    // the pump.
    p.capoKnob->update();
    pumpMessages();
    EXPECT_EQ(p.capoValue->getValue(), 2.0);
    EXPECT_EQ(fretBoard->getCapoFret(), 2);
}

TEST_F(MainPage, UnderVst3KnobsReportOnlyInsideTheirGestureAndTheBenderReturnsToCentreOnce)
{
    NXHostKind vst3;
    vst3.format = juce::AudioProcessor::wrapperType_VST3;
    // The reporting rules depend on the host kind, so it is set before the page and its knobs
    // exist.
    processor->setHostKind(vst3);
    // Writes down what the host would hear, in order, as a word and the parameter's index. The
    // order matters because a value has to fall between its begin and end.
    struct HostLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int i, float) override
        {
            events.add("value " + juce::String(i));
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int i) override
        {
            events.add("begin " + juce::String(i));
        }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int i) override
        {
            events.add("end " + juce::String(i));
        }
        juce::StringArray events;
    } host;
    // The qualified name selects JUCE's own listener list, the one a host wrapper uses.
    processor->juce::AudioProcessor::addListener(&host);
    auto& p = build();

    // The knob moves without a drag having started; neither the host nor the parameter may see the
    // 0.3.
    p.masterKnob->setValue(0.3, juce::sendNotificationSync);
    EXPECT_TRUE(host.events.isEmpty()) << "outside a gesture nothing is sent";
    EXPECT_NE(list().getParameter(QOMParamId::masterVol), 0.3f);

    // The page is the knobs' listener, so calling its drag callbacks directly opens and closes the
    // gesture as a real mouse drag would.
    p.sliderDragStarted(p.masterKnob.get());
    p.masterKnob->setValue(0.4, juce::sendNotificationSync);
    p.sliderDragEnded(p.masterKnob.get());
    // Master volume is parameter 2. The single move inside the gesture gives a single value
    // report.
    EXPECT_EQ(host.events.joinIntoString(", "), "begin 2, value 2, end 2");
    EXPECT_FLOAT_EQ(list().getParameter(QOMParamId::masterVol), 0.4f);
    // The slider holds a double and the parameter a float, so they are compared as floats within
    // rounding.
    EXPECT_FLOAT_EQ(static_cast<float>(p.masterValue->getValue()), 0.4f);
    host.events.clear();

    p.bender->setValue(0.6, juce::sendNotificationSync);
    // Releasing the mouse springs the bender from 0.6 back to 0, and that return must reach the
    // parameter too, or the pitch would stay bent.
    p.bender->mouseUp(mouseEvent(*p.bender, juce::ModifierKeys()));
    EXPECT_EQ(p.bender->getValue(), 0.0);
    EXPECT_EQ(list().getParameter(QOMParamId::pitchBend), 0.0f) << "the centre is forwarded";
    // The log lives on this test's stack while the processor lives until TearDown, so it has to be
    // unregistered here.
    processor->juce::AudioProcessor::removeListener(&host);
}

TEST_F(MainPage, TheSoundModeBoxShowsTheParameterAndSendsTheChoice)
{
    list().setParameter(QOMParamId::soundMode, 1.0f);
    auto& p = build();
    // Item ids are the parameter value plus one, because JUCE keeps id 0 for nothing selected:
    // value 1 shows id 2, and choosing id 1 writes 0.
    EXPECT_EQ(p.soundModeBox->getSelectedId(), 2);
    EXPECT_EQ(p.soundModeBox->getItemText(0), "Stereo");
    p.soundModeBox->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(list().getParameter(QOMParamId::soundMode), 0.0f);
}

TEST(FretBoard, APressSendsTheFretFromTheCapoAndOnlyOnCellsAtOrAboveIt)
{
    struct Case
    {
        int capo, string, column;
        int expectedFret; // -1: nothing is played
    };
    // The fret sent is the column minus the capo: capo 3 and column 22 give 19, column 3 gives 0.
    // Columns 0 and 2 lie below that capo and play nothing. With no capo, column 0 is the open
    // string.
    const Case cases[] = {
        { 0, 5, 0, 0 }, { 0, 0, 0, 0 },   { 3, 2, 0, -1 },  { 3, 2, 2, -1 },
        { 3, 2, 3, 0 }, { 3, 0, 22, 19 }, { 0, 3, 12, 12 },
    };
    for (const auto& c : cases)
    {
        Board board(c.capo);
        board.press(c.string, c.column);
        // Released at the view's corner, not on the pressed cell, so the note off must come from
        // the remembered selection.
        board.view.mouseUp(mouseAt(board.view, 0, 0));
        const auto sent = board.controller.drainedCommands();
        if (c.expectedFret < 0)
        {
            EXPECT_TRUE(sent.empty()) << "capo " << c.capo << ", column " << c.column;
            continue;
        }
        ASSERT_EQ(sent.size(), 2u) << "capo " << c.capo << ", column " << c.column;
        expectNote(sent[0], NXCtrlMsg::NoteOn, c.string, c.expectedFret, "press");
        expectNote(sent[1], NXCtrlMsg::NoteOff, c.string, c.expectedFret, "release");
    }
}

TEST(FretBoard, GapsAndPointsOffTheStringsPlayNothing)
{
    Board board(0);
    for (const auto& editorPoint : { juce::Point<int> { 220, 200 }, juce::Point<int> { 190, 170 },
                                     juce::Point<int> { 190, 238 }, juce::Point<int> { 905, 200 } })
    {
        // The handler is called directly, so points outside the view arrive as well: editor x 190
        // becomes -15.
        board.view.mouseDown(mouseAt(board.view, editorPoint.x - 205, editorPoint.y - 140));
        EXPECT_EQ(board.view.getSelectedFret(), -1);
    }
    // With nothing selected, a release must not queue a note off either.
    board.view.mouseUp(mouseAt(board.view, 0, 0));
    EXPECT_TRUE(board.controller.drainedCommands().empty());
    EXPECT_EQ(board.view.cellAt(cellCentre(5, 0)).string, 5) << "the top band is the highest string";
}

TEST(FretBoard, DraggingMovesTheNoteCellByCellAndEveryNoteOnGetsOneNoteOff)
{
    // With the capo at 3, column 5 is fret 2 and column 6 is fret 3.
    Board board(3);
    board.press(2, 5);
    const auto drag = [&](int string, int column)
    { board.view.mouseDrag(mouseAt(board.view, cellCentre(string, column).x, cellCentre(string, column).y)); };
    drag(2, 5);                                          // within the cell: nothing
    drag(2, 6);                                          // off 2, on 3
    drag(2, 1);                                          // below the capo: the note stays
    drag(4, 6);                                          // another string
    board.view.mouseUp(mouseAt(board.view, -50, -50));   // released outside the view
    board.view.mouseExit(mouseAt(board.view, -50, -50)); // finds no selection
    // Three notes sounded in turn, so six messages: each note off comes before the next note on,
    // and the two ignored drags and the exit add nothing.
    const auto sent = board.controller.drainedCommands();
    ASSERT_EQ(sent.size(), 6u);
    expectNote(sent[0], NXCtrlMsg::NoteOn, 2, 2, "press");
    expectNote(sent[1], NXCtrlMsg::NoteOff, 2, 2, "leaving the cell");
    expectNote(sent[2], NXCtrlMsg::NoteOn, 2, 3, "next cell");
    expectNote(sent[3], NXCtrlMsg::NoteOff, 2, 3, "leaving for another string");
    expectNote(sent[4], NXCtrlMsg::NoteOn, 4, 3, "other string");
    expectNote(sent[5], NXCtrlMsg::NoteOff, 4, 3, "release");
}

TEST(FretBoard, AFretHeldWhileTheViewIsDestroyedIsReleased)
{
    // Declared outside the inner block so that it outlives the view and can still receive the note
    // off from the view's destructor.
    RecordingController controller;
    std::atomic<int> position { 0 }, mode { 1 };
    {
        QOMFretBoard view(23, 6, fretXL, fretXR, fretRows, &controller, &position, &mode, 0);
        view.setBounds(205, 140, 712, 135);
        view.mouseDown(mouseAt(view, cellCentre(1, 4).x, cellCentre(1, 4).y));
    }
    const auto sent = controller.drainedCommands();
    ASSERT_EQ(sent.size(), 2u);
    // The mouse is not released, so this message can come from the destructor alone. Column 4
    // without a capo is fret 4.
    expectNote(sent[1], NXCtrlMsg::NoteOff, 1, 4, "destroyed while held");
}

TEST(FretBoard, TheCapoLogicWindowStaysOnTheNeckAndItsLabelCountsFromTheCapo)
{
    struct Case
    {
        int position, mode, capo, first, last;
    };
    // Mode 1 reaches four columns past the position (18 to 22), mode 0 twelve (5 to 17). The end
    // stops at column 22, the last of the neck: 11 + 12 would be 23 and is cut to 22.
    const Case cases[] = { { 0, 1, 0, 0, 4 }, { 5, 0, 0, 5, 17 }, { 18, 1, 0, 18, 22 }, { 11, 0, 11, 11, 22 } };
    for (const auto& c : cases)
    {
        Board board(c.capo);
        // Written after the view was built: it reads both through its pointers when asked, so no
        // notification is needed.
        board.position = c.position;
        board.logicMode = c.mode;
        EXPECT_EQ(board.view.windowColumns(), std::make_pair(c.first, c.last)) << c.position << "/" << c.mode;
    }

    // Capo 11 with the wide window: the end mark is drawn on the last fret, the capo at its fret.
    Board board(11);
    board.position = 11;
    board.logicMode = 0;
    const auto shot = board.view.createComponentSnapshot(board.view.getLocalBounds(), false, 1.0f);
    // Editor pixels turned into view pixels, plus 4 to land inside the drawn mark: y is 12 here,
    // and x is 687 for the end mark and 454 for the start mark.
    const int markY = 175 - 27 - 140 + 4;
    EXPECT_TRUE(painted(shot, { 898 - 10 - 205 + 4, markY })) << "end mark on column 22";
    EXPECT_TRUE(painted(shot, { 665 - 10 - 205 + 4, markY })) << "start mark on column 11";
    // The capo is probed lower, at (454, 67), away from the start mark in the same column.
    EXPECT_TRUE(painted(shot, { 665 - 10 - 205 + 4, 175 - 13 - 140 + 45 })) << "capo on fret 11";

    // The same point on a board without a capo must be empty, which shows that the pixel above
    // came from the capo and not from the neck.
    Board noCapo(0);
    const auto bare = noCapo.view.createComponentSnapshot(noCapo.view.getLocalBounds(), false, 1.0f);
    EXPECT_FALSE(painted(bare, { 665 - 10 - 205 + 4, 175 - 13 - 140 + 45 })) << "no capo drawn at 0";
}

TEST(FretBoard, SoundingNotesShowTheirGroupsMarkerOnTheirCell)
{
    // The second number of a pair matters for group 24: alone it gives marker 12, together with 24
    // it gives 13. Groups 83 and 88 both give marker 1 and 89 gives 0, so that range ends at 88.
    // Marker 0 means that none is drawn.
    const std::pair<std::pair<int, int>, int> groups[] = {
        { { 88, -1 }, 1 },  { { 83, -1 }, 1 }, { { 42, -1 }, 2 },  { { 13, -1 }, 3 },  { { 30, -1 }, 4 },
        { { 59, -1 }, 5 },  { { 71, -1 }, 6 }, { { 77, -1 }, 7 },  { { 58, -1 }, 8 },  { { 7, -1 }, 9 },
        { { 36, -1 }, 10 }, { { 0, -1 }, 11 }, { { 24, -1 }, 12 }, { { 24, 24 }, 13 }, { { 6, -1 }, 0 },
        { { 65, -1 }, 0 },  { { 89, -1 }, 0 }, { { -1, -1 }, 0 },
    };
    for (const auto& [group, marker] : groups)
        EXPECT_EQ(QOMFretBoard::markerOf(group.first, group.second), marker) << group.first;

    Board board(0);
    // Reports a sounding note as the audio side would. The place is given in playedString and
    // playedFret, apart from the string and fret a press sends, and it is applied when
    // processGuiUpdate runs.
    const auto sound = [&](int string, int fret, int group)
    {
        NXCtrlMsg msg;
        msg.type = NXCtrlMsg::NoteOn;
        msg.ext.playedString = string;
        msg.ext.playedFret = fret;
        msg.ext.group = group;
        msg.ext.uiNote = true;
        board.controller.notifyUiNoteUpdate(msg);
    };
    sound(0, 5, 88);
    // Columns end at 22, so there is no cell for this one; the update and the drawing have to cope
    // with it.
    sound(3, 23, 85); // beyond the neck
    sound(4, 9, 72);  // in no group range
    board.controller.processGuiUpdate();
    const auto shot = board.view.createComponentSnapshot(board.view.getLocalBounds(), false, 1.0f);
    EXPECT_TRUE(painted(shot, board.view.markerPosition(0, 5) + juce::Point<int>(5, 5)));
    EXPECT_FALSE(painted(shot, board.view.markerPosition(4, 9) + juce::Point<int>(5, 5)));
    // The marker's corner worked out by hand: x is 460 - 11 - 205 = 244; y is 471 / 2 = 235 in
    // whole numbers, less 145, which is 90. The probes above add 5 to land inside the marker.
    EXPECT_EQ(board.view.markerPosition(0, 5), juce::Point<int>(460 - 11 - 205, (241 + 230) / 2 - 5 - 140));
}

TEST(FretBoardSound, WithACapoOf3APressOnColumn3SoundsTheThirdFret)
{
    // Declared before the processor, so the library is still there while the processor is being
    // destroyed.
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    Zorv3AudioProcessor processor;
    // Loading runs apart from this thread; a note played before it ends might find no samples.
    processor.waitUntilLoaded();
    ASSERT_EQ(processor.getLoadStatusText(), "Success");
    processor.prepareToPlay(rate, blockSize);
    // Must come before the view is built, because the view takes its starting capo from the
    // parameter list.
    processor.setParameterFromGUI(QOMParamId::capo, 3.0f);
    auto& list = processor.getParameterList();
    QOMFretBoard view(23, 6, fretXL, fretXR, fretRows, &processor.getController(), &list.position,
                      &list.capoLogicDisplay, static_cast<int>(list.getParameter(QOMParamId::capo)));
    view.setBounds(205, 140, 712, 135);

    // The press sends fret 0, counted from the capo, and the sound must still be the third fret:
    // this ties the fretboard's count to the way the processor adds the capo.
    const auto d3 = cellCentre(2, 3);
    view.mouseDown(mouseAt(view, d3.x, d3.y));
    const auto held = renderMono(processor, 0.4, rate, blockSize);
    view.mouseUp(mouseAt(view, d3.x, d3.y));
    // This stretch of the release is rendered and thrown away, so that the level below is taken
    // after the note had time to fade.
    renderMono(processor, 0.3, rate, blockSize);
    const auto after = renderMono(processor, 0.3, rate, blockSize);

    // Skips the first 0.1 s, where the attack blurs the pitch. Samples 4800 to 16800 are measured,
    // inside the 19200 that 0.4 s gives.
    const size_t from = static_cast<size_t>(0.1 * rate), frames = static_cast<size_t>(0.25 * rate);
    ASSERT_GT(rmsDb(held.data() + from, frames), -60.0) << "the press sounds";
    const double expected = noteHz(50 + 3); // the D string at the third fret
    EXPECT_NEAR(centsBetween(partialHz(held.data() + from, frames, rate, expected), expected), 0.0, 5.0);
    // Compared with the held note instead of a fixed level, so the check does not depend on how
    // loud the library is.
    EXPECT_LT(rmsDb(after.data(), after.size()), rmsDb(held.data() + from, frames) - 20.0)
        << "the release stops the note";
}
