// The strummer page built on the real processor: its fixed texts, the chord map and the chord-bank
// controls that follow it, the step grid and the pattern labels, the SEQ transport commands, the
// re-timing after a pattern save, and one render of SEQ play through processBlock (the pattern's
// strums at the chord's pitches, on the beat).
#include "GuiTestSupport.h"
#include "SoundMeasures.h"
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "gui/pages/strum/KRStrumFileWindows.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXChordMap.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXStrumSEQMap.h"
#include "gui/toolkit/NXTextSlider.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
namespace pid = QOMParamId;

/** The processor as the page sees it, recording every value the page sends before passing it on. */
struct RecordingApi : NXPluginExtAPI
{
    // Keeps a reference, so the processor has to outlive this object; the fixture's teardown
    // releases the two in that order.
    explicit RecordingApi(Zorv3AudioProcessor& p) : processor(p) {}
    void setParameterFromGUI(int id, float value) override
    {
        // Recorded before the call is passed on, so a value that the processor sent back through
        // this object while handling the call would still stand after the one that caused it.
        sent.emplace_back(id, value);
        // The processor here is no VST3 plug-in: it would wrap the value in a gesture of its own.
        if (vst3)
            processor.getParameterList().setParameter(id, value);
        else
            processor.setParameterFromGUI(id, value);
    }
    // Values set this way are passed on without a record, so `sent` holds what came through
    // setParameterFromGUI and the two gesture calls.
    void setParameterFromAudio(int id, float value) override { processor.setParameterFromAudio(id, value); }
    NXMidiKeyboardState& getKeyboardState() override { return processor.getKeyboardState(); }
    bool setInstDir(const juce::String& folder) override { return processor.setInstDir(folder); }
    bool saveStateToFile(const juce::String& path) override { return processor.saveStateToFile(path); }
    bool loadStateFromFile(const juce::String& path) override { return processor.loadStateFromFile(path); }
    void suspendAudioIO(bool s) override { processor.suspendAudioIO(s); }
    bool isHostNonRealtime() override { return processor.isHostNonRealtime(); }
    void updateBpm(double tempo, int denominator) override { processor.updateBpm(tempo, denominator); }
    bool isVst3Host() const override { return vst3; }
    // Gestures share the list with the values so that their order can be checked: the first number
    // is -1 for a begin and -2 for an end, and the parameter id moves into the value. They are not
    // passed on to the processor.
    void beginParameterGesture(int id) override { sent.emplace_back(-1, static_cast<float>(id)); }
    void endParameterGesture(int id) override { sent.emplace_back(-2, static_cast<float>(id)); }

    Zorv3AudioProcessor& processor;
    // Switches both the answer of isVst3Host() and the route that setParameterFromGUI takes, so a
    // test sets it before it builds the page.
    bool vst3 = false;
    std::vector<std::pair<int, float>> sent;
};

/** The product controller with the commands the page queued recorded instead of run. */
struct RecordingController : KRLocalPluginController
{
    using KRLocalPluginController::KRLocalPluginController;
    /** Stands for a running audio thread: file commands wait in the queue for it. */
    bool audioRuns() const override { return true; }
    // Empties the queue and returns the command types in queue order; what else a message carries
    // is dropped. A test calls it once before its action, to discard what building the page may
    // have queued, and once after.
    std::vector<int> drained()
    {
        std::vector<int> types;
        commandQueue.drain([&](NXCtrlMsg& msg) { types.push_back(msg.type); });
        return types;
    }
};

// Builds a left-button event on the component itself. The press position equals the current
// position and the "was dragged" flag is false, so code that asks the event for its distance from
// the drag start sees none; a drag has to be measured from a position the component kept.
juce::MouseEvent mouseAt(juce::Component& target, int x, int y, juce::ModifierKeys mods = {}, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> p(static_cast<float>(x), static_cast<float>(y));
    return juce::MouseEvent(source, p, mods.withFlags(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, p,
                            now, clicks, false);
}

/** The centre of a grid cell. */
juce::Point<int> cell(int row, int step)
{
    // With steps 18 px wide, step 2 gives x = 2 * 18 + 9 = 45, the middle of the column that runs
    // from 36 to 53.
    return { step * NXStrumSEQMap::stepWidth + 9, row * NXStrumSEQMap::rowHeight + 8 };
}

// Each test starts with its own processor, recording API and controller, but without a page:
// parameters and patterns that the page should find at construction are set first, then build() is
// called. Results are read from api->sent, from the drained commands, from the parameter list and
// from the page's own controls.
class StrumPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings go before the processor is made, so that nothing an earlier run stored can
        // reach it.
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        api = std::make_unique<RecordingApi>(*processor);
        controller = std::make_unique<RecordingController>(processor.get());
        // With no mappings set, JUCE's translate() returns the text it was given, so tests can
        // compare English texts. It comes after the constructors, so a mapping installed by one of
        // them would not remain.
        juce::LocalisedStrings::setCurrentMappings(nullptr);
    }
    void TearDown() override
    {
        // The page was handed pointers to the API and the controller and references into the
        // processor, so it goes first and the processor last. The settings are removed once the
        // processor can no longer write them.
        page.reset();
        controller.reset();
        api.reset();
        processor.reset();
        removeSettings();
    }
    QOMParameterList& list() { return processor->getParameterList(); }
    NXSequencer& sequencer() { return processor->getControlModule().sequencer; }
    KRStrumPanelV1& build()
    {
        // The new panel is constructed before the assignment deletes a previous one. Loops that
        // build a page per case therefore call page.reset() at the end of the case, so that two
        // pages never share the processor.
        page = std::make_unique<KRStrumPanelV1>(api.get(), &list(), controller.get(), KRStrumPanelV1::EditorHooks {},
                                                sequencer(), processor->getControlModule().openStringNotes);
        // Giving the page a size runs its layout, which the tests that send mouse positions or
        // take a snapshot depend on.
        page->setBounds(0, 0, 1250, 290);
        return *page;
    }
    /** Pattern slot `slot` as a saved file would leave it, selected. */
    void givePattern(int slot, const juce::String& name, int signature, int quantize, int bpm,
                     std::vector<NXSEQNote> notes)
    {
        NXSEQPattern p;
        p.name = name;
        p.timeSignature = signature;
        p.quantize = quantize;
        p.bpm = bpm;
        p.notes = std::move(notes);
        // Starts as saved, so that a later edit shows as a change of this flag and as the asterisk
        // before the name.
        p.saved = true;
        // Published before the slot is selected, so whatever reacts to the new index finds the
        // pattern in place. A page that is already built is told separately, through
        // patternChanged().
        list().publishPattern(slot, p);
        processor->setParameterFromGUI(pid::patternIndex, static_cast<float>(slot));
    }
    // Sends move, press, optional double click and release at the centre of one cell. The move
    // gives the grid its hovered cell before the press arrives. With `clicks` at 2 this is the
    // second half of a double click; a test that wants the first half as well calls click() twice.
    void click(NXStrumSEQMap& grid, int row, int step, int clicks = 1)
    {
        const auto at = cell(row, step);
        grid.mouseMove(mouseAt(grid, at.x, at.y));
        grid.mouseDown(mouseAt(grid, at.x, at.y, {}, clicks));
        if (clicks > 1)
            grid.mouseDoubleClick(mouseAt(grid, at.x, at.y, {}, clicks));
        grid.mouseUp(mouseAt(grid, at.x, at.y, {}, clicks));
    }
    // The ids without their values, for tests that check which parameters were sent and in what
    // order.
    std::vector<int> sentIds() const
    {
        std::vector<int> ids;
        for (auto& [id, value] : api->sent)
            ids.push_back(id);
        return ids;
    }

    // Members are destroyed in reverse order of declaration, so the page would still go before the
    // processor if teardown had not released them already.
    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<RecordingApi> api;
    std::unique_ptr<RecordingController> controller;
    std::unique_ptr<KRStrumPanelV1> page;
};
} // namespace

TEST_F(StrumPage, FixedTextsOfRowsPatternsSlotsAndTheChordPageButton)
{
    // The button tips tell apart rows that share a name: three rows read "D.Stroke" or "U.Stroke"
    // in the hover text, yet have tips of their own such as "Down Treble" and "Down Bass".
    const char* const rowTips[14] = { "Up",    "Down Treble", "Down Bass", "Mute 2", "Mute 1",
                                      "Up",    "Down Treble", "Down Bass", "Str 1",  "Str 2",
                                      "Str 3", "Str 4",       "Str 5",     "Str 6" };
    const char* const rowNames[14] = { "U.Stroke", "D.Stroke", "D.Stroke", "Mute",   "Mute",   "U.Stroke", "D.Stroke",
                                       "D.Stroke", "Single",   "Single",   "Single", "Single", "Single",   "Single" };
    // Set before build(), so the page has to pick up the second chord page while it is
    // constructed, without a click.
    list().setParameter(pid::chordPage, 1.0f);
    auto& p = build();
    // The names are looked up by note, not by row. Fourteen entries together with a successful
    // at() for the note of each row show that no row lacks a name.
    ASSERT_EQ(NXStrumSEQMap::artNames_.size(), 14u) << "one name per row note and no other";
    for (int r = 0; r < 14; ++r)
    {
        EXPECT_EQ(p.rowButtons[static_cast<size_t>(r)]->getTooltip(), rowTips[r]) << r;
        EXPECT_EQ(NXStrumSEQMap::artNames_.at(NXStrumSEQMap::strumSEQNotes_[static_cast<size_t>(r)]), rowNames[r]);
    }
    // The pattern keys are not a semitone apart: from SEQ 3 to SEQ 8 is five slots but a whole
    // octave, D#3 to D#4.
    EXPECT_EQ(p.patternButtons[2]->getTooltip(), "Switch to SEQ 3(Strum Mode Note D#3)");
    EXPECT_EQ(p.patternButtons[7]->getTooltip(), "Switch to SEQ 8(Strum Mode Note D#4)");
    // The chord keys go up a semitone per slot: slot 13 is C2 and slot 24, eleven slots on, is B2.
    EXPECT_EQ(p.slotButtons[12]->getTooltip(), "Switch to Chord 13(Strum Mode Note C2)");
    EXPECT_EQ(p.slotButtons[23]->getTooltip(), "Switch to Chord 24(Strum Mode Note B2)");
    EXPECT_EQ(p.chordPageButton->nameOf(p.chordPageButton->index_), "13 - 24");
    // Page 2 of the bank is the one shown.
    EXPECT_TRUE(p.slotButtons[12]->isVisible());
    EXPECT_FALSE(p.slotButtons[0]->isVisible());
    EXPECT_EQ(p.copyButton->getTooltip(), "Copy from Another SEQ");
    EXPECT_EQ(p.defaultVelocityField->getTooltip(), "Set Default SEQ Note Velocity");
}

// Runs the map alone with a chord owned by the test. The map edits that chord in place through the
// first callback and calls the second after an edit; its change message to the owner comes later,
// through the message queue.
TEST(ChordMap, GeometryHoverTooltipAndClicksOnTheSelectedChord)
{
    NXChordV1 chord;
    // One fret per string from the low E up: -1 is a muted string, 0 an open one. This is the open
    // C chord, with the low E muted.
    chord.frets = { -1, 3, 2, 0, 1, 0 };
    // The open strings as MIDI notes in standard tuning. Index 0 is the low E, while the tooltip
    // counts the other way: index 5 reads "String: 1".
    const int open[6] = { 40, 45, 50, 55, 59, 64 };
    int published = 0;
    RecordingOwner owner;
    // Both callbacks capture by reference, so the chord and the counter are declared before the
    // map and outlive it.
    NXChordMap map(
        &owner, [&] { return &chord; }, [&] { ++published; }, open);
    map.setBounds(0, 0, 503, 78);

    struct Place
    {
        int x, y, string, fret;
    };
    // Neighbouring x values probe the column edges: 19 is still the open column and 20 is fret 1,
    // 41 is fret 1 and 42 is fret 2. String 5 is the top row. At y = 9, one pixel above the rows,
    // there is no string, but the fret is still worked out.
    const Place places[] = {
        { 5, 12, 5, 0 },  { 19, 12, 5, 0 },   { 20, 12, 5, 1 },   { 41, 24, 4, 1 },
        { 42, 24, 4, 2 }, { 490, 70, 0, 24 }, { 481, 70, 0, 23 }, { 300, 9, -1, 14 },
    };
    for (const auto& p : places)
    {
        map.mouseMove(mouseAt(map, p.x, p.y));
        EXPECT_EQ(map.hoverString, p.string) << p.x << "," << p.y;
        EXPECT_EQ(map.hoverFret, p.fret) << p.x << "," << p.y;
        EXPECT_EQ(map.hoverMark.visible, p.string >= 0) << p.x << "," << p.y;
    }
    // A dot on string s lies at y = 10 + 12 * (5 - s), so string 0 gives 70 and string 5 gives 10.
    // A fretted dot has x = 20 * fret + 14, here 494; the open column uses 12.
    EXPECT_EQ(NXChordMap::dotPlace(0, 24), juce::Point<int>(494, 70));
    EXPECT_EQ(NXChordMap::dotPlace(5, 0), juce::Point<int>(12, 10));

    map.mouseMove(mouseAt(map, 5, 12));
    // The note is the open string plus the fret, 64 + 0. Octaves are named so that MIDI note 60 is
    // C3, which makes 64 E3.
    EXPECT_EQ(map.getTooltip(), "E3(64) String: 1 Fret: 0");
    // Above the rows: no cell, the tooltip keeps its text and a click does nothing.
    map.mouseMove(mouseAt(map, 300, 5));
    EXPECT_EQ(map.getTooltip(), "E3(64) String: 1 Fret: 0");
    map.mouseDown(mouseAt(map, 300, 5));
    // Change messages are delivered by the message loop, so the owner's list proves something only
    // after the queue has run. The published counter is raised directly and needs no such wait.
    pumpMessages();
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(owner.changes.empty());

    // Fret 3 of the A string: its own fret mutes it, a second click brings it back.
    map.mouseMove(mouseAt(map, 20 * 3 + 10, 10 + 12 * 4 + 2));
    ASSERT_EQ(map.hoverString, 1);
    // The press is sent at (0, 0) on purpose: the map edits the cell last hovered, not the
    // coordinates of the click.
    map.mouseDown(mouseAt(map, 0, 0));
    EXPECT_EQ(chord.frets[1], -1);
    EXPECT_FALSE(map.stringDots[1].visible);
    map.mouseDown(mouseAt(map, 0, 0));
    // The second click on the same cell finds the string muted, so it sets the hovered fret again.
    EXPECT_EQ(chord.frets[1], 3);
    EXPECT_TRUE(map.stringDots[1].visible);
    // 20 * 3 + 14 = 74, the dot position of fret 3.
    EXPECT_EQ(map.stringDots[1].x, 74);
    EXPECT_EQ(published, 2) << "each edit handed on whole";
    pumpMessages();
    EXPECT_FALSE(owner.changes.empty());

    // The open column of the low E string sets fret 0; the chord is renamed from its frets.
    map.mouseMove(mouseAt(map, 8, 10 + 12 * 5 + 2));
    map.mouseDown(mouseAt(map, 0, 0));
    EXPECT_EQ(chord.frets[0], 0);
    EXPECT_EQ(map.stringDots[0].x, 12);

    // Disabled: the hover follows, clicks change nothing.
    map.setEnabled(false);
    map.mouseMove(mouseAt(map, 20 * 5 + 10, 12));
    EXPECT_EQ(map.hoverFret, 5);
    map.mouseDown(mouseAt(map, 0, 0));
    // The hover stands on fret 5 of the high E string, so an edit would have left 5 here instead
    // of the open string's 0.
    EXPECT_EQ(chord.frets[5], 0);

    // A refresh hides frets outside the board.
    chord.frets = { 25, -1, 2, 0, 1, 0 };
    map.resized();
    EXPECT_FALSE(map.stringDots[0].visible);
    EXPECT_FALSE(map.stringDots[1].visible);
    EXPECT_TRUE(map.stringDots[2].visible);
}

TEST_F(StrumPage, AChordMapEditWritesPositionRootAndTypeOfTheSlotOrOfTheDetectedChord)
{
    // In select mode the edit belongs to the chosen slot, in detect mode to the separate slot that
    // holds the detected chord. The same mouse action has to produce the same three writes, offset
    // by a different row.
    for (const bool detect : { false, true })
    {
        SCOPED_TRACE(detect ? "detect mode" : "select mode");
        processor->setParameterFromGUI(pid::chordMode, detect ? 1.0f : 0.0f);
        processor->setParameterFromGUI(pid::chordIndex, 4.0f);
        auto& p = build();
        // Drops whatever was sent while the page was built, so that the list compared below starts
        // with the edit.
        api->sent.clear();
        auto& map = *p.chordMap;
        EXPECT_EQ(map.isEnabled(), !detect) << "the map is edited in select mode only";
        if (detect)
            map.setEnabled(true); // the engine's detected chord is still the one the map would edit
        // A G on the low E string, third fret.
        map.mouseMove(mouseAt(map, 20 * 3 + 10, 10 + 12 * 5 + 2));
        map.mouseDown(mouseAt(map, 0, 0));
        pumpMessages();
        const int row = detect ? pid::detectedChordSlot : 4;
        // The order is part of the check: position, then root, then type, each id being the first
        // of its group plus the row.
        const std::vector<int> expected { pid::firstChordPosition + row, pid::firstChordRoot + row,
                                          pid::firstChordType + row };
        EXPECT_EQ(sentIds(), expected);
        const auto& edited = list().chords[static_cast<size_t>(row)];
        EXPECT_EQ(list().playedChords[static_cast<size_t>(row)].frets, edited.frets)
            << "the strummer's copy took the drawn chord";
        // Ends this page before the next mode is set, so that it cannot react to the change.
        page.reset();
    }
}

// menuChosen_ tells a pick from the menu apart from a menu closed without one. After a pick,
// position 0 has to be sent before the type, because a user voicing belongs to the old chord;
// without a pick the type is sent alone and the voicing stays.
TEST_F(StrumPage, ANewRootOrTypeDropsAUserVoicingFirstAndADismissedMenuLeavesIt)
{
    auto& p = build();
    auto& type = *p.typeButtons[2];
    auto& position = *p.positionButtons[2];
    for (const bool chosen : { false, true })
    {
        api->sent.clear();
        // Written straight into the control, as the page reads the position button to decide
        // whether there is a voicing to drop.
        position.index_ = NXChordV1::userVoicing;
        type.menuChosen_ = chosen;
        type.index_ = 5;
        p.buttonClicked(&type);
        std::vector<std::pair<int, float>> expected;
        if (chosen)
            expected.emplace_back(pid::firstChordPosition + 2, 0.0f);
        expected.emplace_back(pid::firstChordType + 2, 5.0f);
        EXPECT_EQ(api->sent, expected) << chosen;
        EXPECT_EQ(position.index_, chosen ? 0 : NXChordV1::userVoicing);
    }
}

TEST_F(StrumPage, UnsavedChordsAreAskedAboutBeforeABankLoads)
{
    ScriptedPrompter prompter;
    auto& p = build();
    list().chordBankSaved = false;
    // JUCE's triggerClick() posts the click as a message, so the question is not open until the
    // message queue has run.
    p.loadBankButton->triggerClick();
    pumpMessages();
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().message, "You have unsaved chords. Do you want to proceed?");
    EXPECT_EQ(prompter.open.front().choices, juce::StringArray({ "Yes", "No" }));
    // The answer is an index into the choices, so 1 is "No".
    prompter.answer(1);
    EXPECT_TRUE(prompter.open.empty()) << "No ends it";
}

TEST_F(StrumPage, GridClicksMakeRoomAddAtTheDefaultVelocityAndDragsSetLengthAndVelocity)
{
    // An event is written as note, velocity, first step, last step. Signature 2 with quantize 2 is
    // 4/4 in sixteenths, which gives the 16 steps of the grid.
    givePattern(0, "Grid", 2, 2, 120, { { 76, 80, 4, 6 }, { 71, 80, 2, 5 }, { 69, 70, 4, 4 }, { 83, 60, 9, 9 } });
    auto& p = build();
    auto& grid = *p.grid;
    ASSERT_EQ(grid.getWidth(), 16 * 18);

    // Row 0 (83) at step 4: what starts at 4 goes, what spans 4 ends at 3, the new event is last.
    click(grid, 0, 4);
    // Of the four events, 76 and 69 start at step 4 and are removed, 71 ran from 2 to 5 and is cut
    // to 2 to 3, and 83 at step 9 is untouched. The new event has the default velocity, 90.
    const std::vector<NXSEQNote> afterStrum { { 71, 80, 2, 3 }, { 83, 60, 9, 9 }, { 83, 90, 4, 4 } };
    EXPECT_EQ(p.editedPattern.notes, afterStrum);
    EXPECT_EQ(list().patterns[0].notes, afterStrum) << "the sequencer's pattern took the edit";

    // A single string at a step where another single string sounds keeps it; a strum there goes.
    givePattern(0, "Grid", 2, 2, 120, { { 71, 80, 2, 2 }, { 76, 80, 2, 2 } });
    // The page exists already and its timer has not run, so it is told to fetch the newly
    // published pattern before the click.
    p.patternChanged();
    click(grid, 9, 2); // note 69
    const std::vector<NXSEQNote> afterSingle { { 71, 80, 2, 2 }, { 69, 90, 2, 2 } };
    EXPECT_EQ(p.editedPattern.notes, afterSingle);

    // Inside an existing event: nothing changes, nothing is reported; the drag works on it.
    pumpMessages();
    // Attached after the queue was emptied, so the message of the earlier edits cannot be taken
    // for one from this press.
    RecordingOwner watcher;
    grid.addChangeListener(&watcher);
    const auto start = cell(8, 2);
    grid.mouseMove(mouseAt(grid, start.x, start.y));
    grid.mouseDown(mouseAt(grid, start.x, start.y));
    pumpMessages();
    EXPECT_TRUE(watcher.changes.empty());
    struct Drag
    {
        int step, dy;
        bool shift;
        int last, velocity;
    };
    // All six drags belong to one press, and each is measured from that press, not from the drag
    // before: with dy back at 0 the velocity is 80 again. One pixel is one velocity step, so 80 +
    // 50 = 130 is held at 127, and with Shift 80 + 50 / 5 = 90.
    const Drag drags[] = {
        { 2, -50, false, 2, 127 }, // 50 px up from 80: clamped
        { 2, -50, true, 2, 90 },   // with Shift: a fifth of it
        { 2, 200, false, 2, 1 },   // far below: at least 1
        { 6, 0, false, 6, 80 },    // longer: another single-string row does not block
        { 4, 0, false, 4, 80 },    // shorter
        { 1, 0, false, 4, 80 },    // before the first step: no change
    };
    for (const auto& d : drags)
    {
        const auto at = cell(8, d.step);
        // The x position chooses the last step and the y distance the velocity, so a single drag
        // event can change both.
        grid.mouseDrag(mouseAt(grid, at.x, start.y + d.dy, d.shift ? juce::ModifierKeys::shiftModifier : 0));
        EXPECT_EQ(p.editedPattern.notes[0].lastStep, d.last) << d.step << " " << d.dy;
        EXPECT_EQ(p.editedPattern.notes[0].velocity, d.velocity) << d.step << " " << d.dy;
    }
    grid.mouseUp(mouseAt(grid, start.x, start.y));
    pumpMessages();
    // The drag changes the pattern at once, as the checks in the loop show, while the listener
    // hears of it after the release.
    EXPECT_FALSE(watcher.changes.empty());
    grid.removeChangeListener(&watcher);

    // A strum event's drag stops short of nothing: crossing a later event's start keeps the length.
    givePattern(0, "Grid", 2, 2, 120, { { 72, 80, 0, 0 }, { 76, 80, 3, 3 } });
    p.patternChanged();
    const auto from = cell(7, 0);
    grid.mouseMove(mouseAt(grid, from.x, from.y));
    grid.mouseDown(mouseAt(grid, from.x, from.y));
    // Step 5 lies beyond the strum that starts at step 3, so the length stays at one step. The
    // next drag, to step 2, ends just before it and is accepted; a refused drag does not end the
    // gesture.
    grid.mouseDrag(mouseAt(grid, cell(7, 5).x, from.y));
    EXPECT_EQ(p.editedPattern.notes[0].lastStep, 0);
    grid.mouseDrag(mouseAt(grid, cell(7, 2).x, from.y));
    EXPECT_EQ(p.editedPattern.notes[0].lastStep, 2);
    grid.mouseUp(mouseAt(grid, from.x, from.y));
}

// The grid has to fetch a pending pattern before it edits. Otherwise the page would add the click
// to its old copy and publish that over the loaded file.
TEST_F(StrumPage, AClickRightAfterAPatternLoadedEditsTheLoadedPatternNotTheOldOne)
{
    givePattern(0, "Old", 2, 2, 120, { { 72, 90, 0, 0 } });
    auto& p = build();
    // A pattern file loads (the audio thread swaps it in and raises the flag); the page's 100 ms
    // timer has not looked yet when the click comes.
    NXSEQPattern loaded;
    loaded.name = "New";
    loaded.timeSignature = 2;
    loaded.quantize = 2;
    loaded.bpm = 120;
    loaded.notes = { { 76, 80, 8, 9 } };
    loaded.saved = true;
    list().publishPattern(0, loaded);
    // No messages are pumped between raising the flag and the click, so the page's timer has no
    // chance to do the refresh first.
    controller->raiseRefreshFlag(KRLocalPluginController::patternLoadedFlag);
    click(*p.grid, 0, 2);
    // The loaded event plus the new one on row 0, step 2; the old strum at step 0 must not appear.
    const std::vector<NXSEQNote> expected { { 76, 80, 8, 9 }, { 83, 90, 2, 2 } };
    EXPECT_EQ(list().patterns[0].notes, expected) << "the old pattern is never written back";
    EXPECT_EQ(list().patterns[0].name, "New");
}

// The first click of a double click already edits: it adds an event, removes the one at step 4 and
// cuts the strum from 2 to 6 short. The second has to undo all of that, not merely delete the new
// event.
TEST_F(StrumPage, ADoubleClickOnAnEmptyCellLeavesThePatternAsItWas)
{
    const std::vector<NXSEQNote> before { { 76, 80, 4, 4 }, { 72, 80, 2, 6 }, { 83, 100, 8, 8 } };
    givePattern(0, "Twice", 2, 2, 120, before);
    auto& p = build();
    click(*p.grid, 1, 4);
    click(*p.grid, 1, 4, 2);
    EXPECT_EQ(p.editedPattern.notes, before);
    EXPECT_EQ(list().patterns[0].notes, before);
    // On an event the double click removes it alone.
    click(*p.grid, 0, 8, 2);
    // The first two events, in their old order; the removed one was the last.
    EXPECT_EQ(p.editedPattern.notes, std::vector<NXSEQNote>(before.begin(), before.begin() + 2));
}

TEST_F(StrumPage, HoverTextsAndPatternLabels)
{
    givePattern(2, "Funk A", 2, 2, 120, { { 71, 100, 3, 5 } });
    auto& p = build();
    EXPECT_EQ(p.patternNumberLabel->getText(), "SEQ#3");
    EXPECT_EQ(p.patternNameLabel->getText(), "Funk A");
    EXPECT_EQ(p.patternTimingLabel->getText(), "4/4 | 1/16 | 120");
    // The event runs from step 3 to 5, so step 4 of its row shows the velocity as well. The other
    // three cells are empty and show the name of their row.
    const std::tuple<int, int, const char*> hovers[] = {
        { 8, 4, "Single | Vel: 100" }, { 13, 4, "Single" }, { 3, 0, "Mute" }, { 0, 15, "U.Stroke" }
    };
    for (const auto& [row, step, text] : hovers)
        EXPECT_EQ(p.grid->infoText(row, step), text) << row << "," << step;
    // Painting a hovered cell writes it into the label.
    const auto at = cell(8, 5);
    p.grid->mouseMove(mouseAt(*p.grid, at.x, at.y));
    // Taking a snapshot runs the grid's paint code without a window on the screen, and it is the
    // painting that fills the label.
    p.grid->createComponentSnapshot(p.grid->getLocalBounds());
    EXPECT_EQ(p.gridInfoLabel->getText(), "Single | Vel: 100");

    click(*p.grid, 0, 10);
    pumpMessages();
    EXPECT_EQ(p.patternNameLabel->getText(), "*Funk A");
    // The edit clears the flag in the list too, so the asterisk agrees with the stored pattern.
    EXPECT_FALSE(list().patterns[2].saved);
}

TEST_F(StrumPage, CopyClearAndTheSyncSwitch)
{
    givePattern(4, "Source", 4, 1, 90, { { 72, 70, 0, 1 } });
    givePattern(1, "Target", 2, 2, 120, { { 76, 80, 3, 3 } });
    auto& p = build();
    // The menu counts from 1, so result 5 is slot 4. The target is slot 1, the one that
    // givePattern() selected last.
    p.copyButton->result_ = 5;
    p.buttonClicked(p.copyButton.get());
    EXPECT_EQ(list().patterns[1].notes, list().patterns[4].notes);
    EXPECT_EQ(p.patternNameLabel->getText(), "Source");
    EXPECT_EQ(p.patternTimingLabel->getText(), "4/4Tri | 1/32 | 90");

    p.clearButton->triggerClick();
    pumpMessages();
    EXPECT_TRUE(list().patterns[1].notes.empty());
    // A copy takes over the source's name and timing as well as its notes. Clearing then counts as
    // an edit, so the copied name gets the asterisk.
    EXPECT_EQ(p.patternNameLabel->getText(), "*Source");

    for (const bool sync : { false, true })
    {
        p.seqSyncSwitch->setToggleState(sync, juce::dontSendNotification);
        p.buttonClicked(p.seqSyncSwitch.get());
        // With sync off the label is orange, as the pattern's own timing applies; with sync on it
        // is white and the page's quantize, signature and tempo controls come into use.
        EXPECT_EQ(p.patternTimingLabel->findColour(juce::Label::textColourId).getARGB(),
                  sync ? 0xffffffffu : 0xffeb9b0fu);
        EXPECT_EQ(p.quantizeBox->isEnabled(), sync);
        EXPECT_EQ(p.timeSignatureKnob->isEnabled(), sync);
        EXPECT_EQ(p.tempoLabel->isVisible(), sync);
    }
}

// The switch has two roles. A click queues a command and leaves the parameter alone; a refresh,
// marked by setNeedsUpdate(), follows the stored play state and queues nothing, since it would
// otherwise send the command a second time.
TEST_F(StrumPage, SeqPlayQueuesItsCommandsAndAPlaybackRefreshOnlyEnablesCopyAndClear)
{
    auto& p = build();
    controller->drained();
    p.seqPlaySwitch->setToggleState(true, juce::dontSendNotification);
    p.buttonClicked(p.seqPlaySwitch.get());
    p.seqPlaySwitch->setToggleState(false, juce::dontSendNotification);
    p.buttonClicked(p.seqPlaySwitch.get());
    p.previousButton->triggerClick();
    p.nextButton->triggerClick();
    pumpMessages();
    // In the order of the clicks: play on, play off, previous, next.
    EXPECT_EQ(controller->drained(), std::vector<int>({ 6, 7, 8, 9 }));
    EXPECT_EQ(list().getParameter(pid::sequencerPlay), 0.0f) << "the click itself sets nothing";

    // Playback as the audio thread reports it.
    list().params[pid::sequencerPlay]->storeValue(1.0f);
    p.seqPlaySwitch->setNeedsUpdate(true);
    p.buttonClicked(p.seqPlaySwitch.get());
    EXPECT_TRUE(controller->drained().empty());
    EXPECT_FALSE(p.copyButton->isEnabled());
    EXPECT_FALSE(p.clearButton->isEnabled());
}

TEST_F(StrumPage, ASavedPatternRetimesTheSequencerOnlyWithSyncOff)
{
    struct Case
    {
        bool sync;
        int result, expectedTicks;
    };
    processor->prepareToPlay(48000.0, 512);
    // A 4/4 sixteenth is 240 ticks, and the triplet step of signature 4 is two thirds of that,
    // 160. Re-timing takes both a positive result from the save window and sync off; the other two
    // cases each miss one of these and stay at 240.
    for (const auto& c : { Case { false, 1, 160 }, Case { true, 1, 60 * 4 }, Case { false, 0, 60 * 4 } })
    {
        processor->setParameterFromGUI(pid::sequencerSync, c.sync ? 1.0f : 0.0f);
        processor->setParameterFromGUI(pid::sequencerQuantize, 2.0f);
        processor->setParameterFromGUI(pid::sequencerTimeSig, 2.0f);
        givePattern(0, "Tri", 2, 2, 100, {});
        auto& p = build();
        // Puts the sequencer back on the 240-tick grid, because the first case leaves it at 160
        // and would otherwise influence the next.
        sequencer().setGrid(2, 2);
        // The save window stored the pattern's new timing in the slot.
        auto saved = list().patternCopy(0);
        saved.timeSignature = 4;
        saved.quantize = 2;
        list().publishPattern(0, saved);
        // Called directly in place of the save window's callback, with the window's result and the
        // page.
        KRStrumPanelV1::patternSaved(c.result, &p);
        EXPECT_EQ(sequencer().ticksPerStep, c.expectedTicks) << c.sync << " " << c.result;
        page.reset();
    }
}

TEST_F(StrumPage, TheAdsrSwitchShowsMuteDepthOrBodyResonance)
{
    processor->setParameterFromGUI(pid::strumAdsrSwitch, 1.0f);
    auto& p = build();
    EXPECT_TRUE(p.muteKnob->isVisible());
    EXPECT_TRUE(p.muteValue->isVisible());
    EXPECT_FALSE(p.bodyKnob->isVisible());
    // Host automation turns it off: the refresh runs the click handling.
    processor->setParameterFromAudio(pid::strumAdsrSwitch, 0.0f);
    // A value from the audio side reaches its control in two stages: this call serves the pending
    // updates, and the message queue then runs the control's handling. The page changes after
    // both.
    list().serveControlUpdates();
    pumpMessages();
    EXPECT_FALSE(p.muteKnob->isVisible());
    EXPECT_TRUE(p.bodyKnob->isVisible());
    EXPECT_TRUE(p.bodyValue->isVisible());
}

namespace
{
/** A host playing at 120 BPM in 4/4 from position 0; the test moves it on after every block. */
struct PlayingHost : juce::AudioPlayHead
{
    // A fresh position for each call, built from `ppq`; the processor reads it during
    // processBlock, so the test changes it between blocks.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(120.0);
        info.setTimeSignature(TimeSignature { 4, 4 });
        info.setPpqPosition(ppq);
        info.setIsPlaying(true);
        return info;
    }
    double ppq = 0.0;
};

/** Seconds at which a strum starts: a 5-ms frame more than 10 dB above the quietest of the 50 ms
    before it marks a strum, which starts at the first frame of its rise 3 dB above that floor. A
    strum spreads its strings over its strum time, so the rise may take longer than one frame. */
std::vector<double> onsets(const std::vector<float>& audio, double rate)
{
    // At 48 kHz a frame is 240 samples and the floor window of ten frames is 50 ms. Samples left
    // over at the end that do not fill a frame are not measured.
    const size_t frame = static_cast<size_t>(0.005 * rate);
    constexpr size_t floorFrames = 10;
    std::vector<double> levels;
    for (size_t at = 0; at + frame <= audio.size(); at += frame)
        levels.push_back(rmsDb(audio.data() + at, frame));
    std::vector<double> found;
    // Starts at the eleventh frame, so that the window of ten frames before it always exists.
    for (size_t i = floorFrames; i < levels.size(); ++i)
    {
        const double floor = *std::min_element(levels.begin() + static_cast<long>(i - floorFrames),
                                               levels.begin() + static_cast<long>(i));
        // Three conditions reject a frame: too quiet in itself, too little above the floor, or
        // within 0.1 s of the last strum found. The last one keeps the later strings of a strum
        // from counting as another strum.
        if (levels[i] <= -50.0 || levels[i] <= floor + 10.0 ||
            (!found.empty() && static_cast<double>(i) * 0.005 - found.back() <= 0.1))
            continue;
        size_t first = i;
        // Walks back to where the rise began. With a floor of -60 dB and frames at -60, -55 and
        // -45, the third triggers and the second, above -57, is the start. This also lets a strum
        // in the first 50 ms be reported at its true time, although the search begins at 0.05 s.
        while (first > 0 && levels[first - 1] > floor + 3.0)
            --first;
        found.push_back(static_cast<double>(first) * 0.005);
    }
    return found;
}
} // namespace

// Leaves out the recording classes: the page drives the real processor and its own controller, and
// what processBlock renders is measured for timing and pitch.
TEST(StrumPageSound, SeqPlayFromThePageStrumsThePatternOnTheBeatAtTheChordsPitches)
{
    // Declared first, so the library is there when the processor loads and, being a local, is
    // removed after the processor has gone.
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    Zorv3AudioProcessor processor;
    // Waits for the load to finish before rendering; blocks rendered earlier could come out
    // without the strings.
    processor.waitUntilLoaded();
    ASSERT_EQ(processor.getLoadStatusText(), "Success");
    PlayingHost host;
    processor.setPlayHead(&host);
    processor.prepareToPlay(rate, blockSize);
    auto& list = processor.getParameterList();
    // Sync is on, so the grid comes from these parameters and the tempo from the host: 4/4 in
    // sixteenths, with chord slot 1 chosen by hand, not detected.
    for (const auto& [id, value] : { std::pair<int, float> { pid::sequencerSync, 1.0f },
                                     { pid::sequencerQuantize, 2.0f },
                                     { pid::sequencerTimeSig, 2.0f },
                                     { pid::chordMode, 0.0f },
                                     { pid::chordIndex, 0.0f } })
        processor.setParameterFromGUI(id, value);
    // Two down strums, on beats 1 and 3 of the 1/16 grid, three steps each.
    NXSEQPattern pattern;
    pattern.name = "Beats";
    // Steps 0 and 8 are half a bar apart. At 120 BPM a sixteenth lasts 125 ms, so the second strum
    // is due 8 * 125 ms = 1 s after the first.
    pattern.notes = { { 72, 100, 0, 2 }, { 72, 100, 8, 10 } };
    list.publishPattern(0, pattern);
    processor.setParameterFromGUI(pid::patternIndex, 0.0f);

    auto& control = processor.getControlModule();
    KRStrumPanelV1 page(&processor, &list, &processor.getController(), {}, control.sequencer, control.openStringNotes);
    page.seqPlaySwitch->setToggleState(true, juce::dontSendNotification);
    page.buttonClicked(page.seqPlaySwitch.get());

    std::vector<float> mono;
    juce::AudioBuffer<float> buffer(2, blockSize);
    // 1.3 s covers both strum starts and leaves about 0.3 s of the second, enough for the level
    // search.
    for (int done = 0; done < static_cast<int>(1.3 * rate); done += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            mono.push_back(buffer.getSample(0, i) + buffer.getSample(1, i));
        // Moves the host on by one block: 512 / 48000 s at two quarter notes per second is about
        // 0.0213 quarters. Without it the song position would stand still while the audio ran on.
        host.ppq += blockSize / rate * 2.0;
    }
    page.seqPlaySwitch->setToggleState(false, juce::dontSendNotification);
    page.buttonClicked(page.seqPlaySwitch.get());
    // The host is declared after the processor and so is destroyed before it; the pointer has to
    // be taken back first.
    processor.setPlayHead(nullptr);

    // At least two strums are asserted before heard[1] is read. The gap is checked rather than two
    // absolute times, so a constant delay in the output does not matter.
    const auto heard = onsets(mono, rate);
    ASSERT_GE(heard.size(), 2u) << "both strums sound";
    ::testing::Test::RecordProperty("strumGapMs", juce::roundToInt((heard[1] - heard[0]) * 1000.0));
    EXPECT_LT(heard[0], 0.05) << "the first strum starts with the next block";
    EXPECT_NEAR(heard[1] - heard[0], 1.0, 0.015) << "the second strum is two beats later at 120 BPM";

    // The chord of slot 1 at its pitches: its lowest and highest strings.
    const auto& chord = list.chords[0];
    std::vector<int> notes;
    for (size_t s = 0; s < 6; ++s)
        if (chord.frets[s] >= 0)
            notes.push_back(control.openStringNotes[s] + chord.frets[s]);
    ASSERT_GE(notes.size(), 2u);
    // Measures from 80 ms to 330 ms after the start. That skips the attack and the spreading of
    // the strings and still ends within the strum's three steps, 375 ms.
    const size_t from = static_cast<size_t>((heard[0] + 0.08) * rate), frames = static_cast<size_t>(0.25 * rate);
    for (const int note : { notes.front(), notes.back() })
    {
        const double expected = noteHz(note);
        // Looks for the partial near the expected frequency in the sound of the whole chord, so
        // the outer strings can be checked without being played alone.
        const double cents = centsBetween(partialHz(mono.data() + from, frames, rate, expected), expected);
        ::testing::Test::RecordProperty("centsOfNote" + std::to_string(note), juce::roundToInt(cents * 10.0));
        EXPECT_NEAR(cents, 0.0, 8.0) << note;
    }
}

// Each window is first made to fail and then to succeed, with the record in the list checked after
// each step. The order matters: once a save has succeeded, an unchanged name would no longer show
// that a failed one left the record alone.
TEST_F(StrumPage, SavingABankOrAPatternChangesItsRecordOnlyWhenTheFileWasWritten)
{
    ScriptedPrompter prompter;
    auto& p = build();
    const auto folder = juce::File::createTempFile("strum-saves");
    ASSERT_TRUE(folder.createDirectory());
    // A "folder" that is a file: nothing can be written under it.
    const auto missing = folder.getChildFile("not-a-folder");
    ASSERT_TRUE(missing.replaceWithText("x"));

    NXChordFileSaveWindowV1 chords(nullptr, &list());
    // Box ids start at 1, so id 5 is key 4. The same offset shows below, where transpose 4 selects
    // id 5.
    chords.keyBox_->setSelectedId(5, juce::dontSendNotification);
    const auto before = list().chordFile;
    EXPECT_FALSE(chords.savePreset(missing.getFullPathName() + "/Bank.chords"));
    EXPECT_EQ(list().chordFile.name, before.name) << "a failed write leaves the record";
    EXPECT_FALSE(list().chordBankSaved);
    ASSERT_TRUE(chords.savePreset(folder.getFullPathName() + "/Bank.chords"));
    EXPECT_TRUE(folder.getChildFile("Bank.chords").existsAsFile());
    // The record's name comes from the file name, without folder and extension.
    EXPECT_EQ(list().chordFile.name, "Bank");
    EXPECT_EQ(list().chordFile.key, 4);
    // Stands for the callback after the window closes with a positive result; it is this step that
    // carries the saved key over to the transpose parameter and its box.
    KRStrumPanelV1::chordSaved(1, &p);
    EXPECT_EQ(list().getParameter(pid::bankTranspose), 4.0f);
    EXPECT_EQ(p.transposeBox->getSelectedId(), 5);

    givePattern(0, "Old", 2, 2, 120, { { 72, 90, 0, 0 } });
    // Opened for slot 0 with signature 4, quantize 2 and tempo 0. Signature 4 differs from the 2
    // stored in the slot, so the check below shows that the save wrote the window's timing.
    NXSEQPatternSaveWindowV1 patterns(nullptr, &list(), 0, 4, 2, 0);
    EXPECT_FALSE(patterns.savePreset(folder.getFullPathName() + "/Groove.strumseq")) << "tempo 0 is refused";
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().message, NXSEQPatternSaveWindowV1::tempoText);
    prompter.answer(0);
    EXPECT_FALSE(folder.getChildFile("Groove.strumseq").exists());
    EXPECT_EQ(list().patterns[0].name, "Old");
    // The tempo is read from the label's text, and the unit after the number is tolerated: "95
    // bpm" is stored as 95.
    patterns.tempoLabel_->setText("95 bpm", juce::dontSendNotification);
    EXPECT_FALSE(patterns.savePreset(missing.getFullPathName() + "/Groove.strumseq"));
    EXPECT_EQ(list().patterns[0].name, "Old");
    ASSERT_TRUE(patterns.savePreset(folder.getFullPathName() + "/Groove.strumseq"));
    const auto saved = list().patternCopy(0);
    EXPECT_EQ(saved.name, "Groove");
    EXPECT_EQ(saved.bpm, 95);
    EXPECT_EQ(saved.timeSignature, 4);
    EXPECT_TRUE(saved.saved);
    // The save changes name and timing but has to keep the slot's notes.
    EXPECT_EQ(saved.notes.size(), 1u);
    folder.deleteRecursively();
}

TEST_F(StrumPage, BrowserBodiesFilterSearchAndSortTheirColumns)
{
    // Makes a file entry without a file on disk. The category is the same for all, so it cannot
    // decide a filter or a sort.
    const auto info =
        [](const char* name, const char* key, const char* signature, const char* quantize, int bpm, juce::int64 time)
    {
        PresetInfo i;
        i.name = name;
        i.key = key;
        i.timeSignature = signature;
        i.quantize = quantize;
        i.bpm = bpm;
        i.category = "Rock";
        i.modificationTime = time;
        return i;
    };
    // The mixed case of the names and keys is deliberate, as it tells the two kinds of comparison
    // apart. JUCE counts months from 0, so the date is in June; the search below uses just its
    // year.
    const std::vector<PresetInfo> files {
        info("beta", "c#", "4/4", "1/8", 120, 0), info("Alpha", "D", "4/4Tri", "1/16", 90, 0),
        info("Gamma", "C", "3/4", "1/4", 100, juce::Time(2019, 5, 3, 12, 0).toMilliseconds())
    };
    // Reads the rows back through the table's own text function, with column 1 holding the name,
    // so both the filter and the order are seen as the user would see them.
    const auto names = [](PresetContent& body)
    {
        juce::StringArray shown;
        for (int row = 0; row < body.getNumRows(); ++row)
            shown.add(body.getColumnString(row, 1));
        return shown;
    };
    PatternPresetContent patterns(nullptr, &list());
    patterns.timeSignatureBox_->setSelectedId(6, juce::dontSendNotification); // "4/4Tri"
    patterns.filterList(files);
    EXPECT_EQ(names(patterns), juce::StringArray({ "Alpha" }));
    auto lowerCase = files;
    lowerCase[1].timeSignature = "4/4tri";
    patterns.filterList(lowerCase);
    EXPECT_EQ(names(patterns), juce::StringArray({ "Alpha" })) << "the filter ignores case";
    // Id 1 lets every signature through, so from here the search text decides alone.
    patterns.timeSignatureBox_->setSelectedId(1, juce::dontSendNotification);
    patterns.searchLabel_->setText("100", juce::dontSendNotification);
    patterns.filterList(files);
    EXPECT_EQ(names(patterns), juce::StringArray({ "Gamma" })) << "found by its tempo";
    // An asterisk matches all entries, as an empty search does further down.
    patterns.searchLabel_->setText("*", juce::dontSendNotification);
    patterns.sortColumnId_ = 7;
    patterns.sortForwards_ = true;
    patterns.filterList(files);
    // As numbers the tempos are 90, 100, 120. Compared as text, "100" and "120" would come before
    // "90" and put Alpha last.
    EXPECT_EQ(names(patterns), juce::StringArray({ "Alpha", "Gamma", "beta" })) << "tempo sorts as a number";

    ChordPresetContent chords(nullptr, &list());
    chords.searchLabel_->setText("2019", juce::dontSendNotification);
    chords.filterList(files);
    EXPECT_EQ(names(chords), juce::StringArray({ "Gamma" })) << "found by the year of its date";
    chords.searchLabel_->setText({}, juce::dontSendNotification);
    chords.sortForwards_ = true;
    // In plain character order capitals come before small letters, so "beta" follows "Gamma". With
    // that rule the keys would run C, D, c#, which the second entry excludes.
    const std::pair<int, juce::StringArray> orders[] = {
        { 1, { "Alpha", "Gamma", "beta" } }, // names compare with case
        { 5, { "Gamma", "beta", "Alpha" } }, // keys ignore it: C, c#, D
        { 0, { "beta", "Alpha", "Gamma" } }, // no column: as handed over
    };
    for (const auto& [column, expected] : orders)
    {
        chords.sortColumnId_ = column;
        chords.filterList(files);
        EXPECT_EQ(names(chords), expected) << column;
    }
}

// Under VST3 a value that came from the parameter must not be sent back, so 33 appears only in the
// field and 40 stands between its gesture marks. Elsewhere both values are sent and the drag adds
// no marks.
TEST_F(StrumPage, UnderVst3OnlyADragBetweenItsGestureSendsAndTheFieldAlwaysFollowsTheKnob)
{
    for (const bool vst3 : { false, true })
    {
        api->vst3 = vst3;
        auto& p = build();
        api->sent.clear();
        // A value arriving from the parameter (automation), then a drag.
        p.strumTimeKnob->setValue(33.0, juce::dontSendNotification);
        p.sliderValueChanged(p.strumTimeKnob.get());
        EXPECT_EQ(p.strumTimeValue->getValue(), 33.0);
        p.sliderDragStarted(p.strumTimeKnob.get());
        p.strumTimeKnob->setValue(40.0, juce::dontSendNotification);
        p.sliderValueChanged(p.strumTimeKnob.get());
        p.sliderDragEnded(p.strumTimeKnob.get());
        const int id = pid::strumTime;
        const std::vector<std::pair<int, float>> expected =
            vst3 ? std::vector<std::pair<int, float>> { { -1, float(id) }, { id, 40.0f }, { -2, float(id) } }
                 : std::vector<std::pair<int, float>> { { id, 33.0f }, { id, 40.0f } };
        EXPECT_EQ(api->sent, expected) << vst3;
        page.reset();
    }
}

// The hook counter shows the change of page, and the queue shows that converting while the riffer
// is on adds one command, the stop, and nothing else.
TEST_F(StrumPage, ConvertingWhileTheRifferPlaysStopsItFirstThenTakesThePatternAsTheRiffAndShowsTheRiffPage)
{
    givePattern(0, "To Riff", 2, 2, 120, { { 72, 100, 0, 1 }, { 76, 90, 4, 5 } });
    int riffPageShown = 0;
    KRStrumPanelV1::EditorHooks hooks;
    hooks.showRiffPage = [&] { ++riffPageShown; };
    // Built here rather than through build(), which passes empty hooks.
    page = std::make_unique<KRStrumPanelV1>(api.get(), &list(), controller.get(), hooks, sequencer(),
                                            processor->getControlModule().openStringNotes);
    auto& riffer = *list().riffer;
    riffer.on = true; // as while it plays: the page only reads the flag
    controller->drained();
    page->convertButton->triggerClick();
    pumpMessages();
    riffer.on = false;
    EXPECT_EQ(controller->drained(), std::vector<int>({ 12 }));
    EXPECT_EQ(riffPageShown, 1);
    const auto& rows = list().riff.rows;
    // Asks just for some row with a note in it, so the check does not depend on how a strum is
    // spread over the riff's rows.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& row) { return !row.empty(); }))
        << "the strums became riff notes";
}

TEST_F(StrumPage, ChordPagesModesAndTheFingerboardView)
{
    auto& p = build();
    // The page button shows slots 13-24; detect mode hides every row and shows the detected chord;
    // select mode brings the same page back.
    p.chordPageButton->triggerClick();
    pumpMessages();
    EXPECT_EQ(list().getParameter(pid::chordPage), 1.0f);
    // Slots 0 to 11 belong to page 0 and 12 to 23 to page 1, found by k / 12. With -1 no slot
    // matches, so the same check then demands that all 24 rows are hidden.
    const auto rowsShown = [&](int first)
    {
        for (int k = 0; k < 24; ++k)
            if (p.slotButtons[static_cast<size_t>(k)]->isVisible() != (k / 12 == first) ||
                p.typeButtons[static_cast<size_t>(k)]->isVisible() != (k / 12 == first))
                return false;
        return true;
    };
    EXPECT_TRUE(rowsShown(1));
    // Detect mode comes first, so the second pass proves that the way back restores page 1 and
    // does not fall back to page 0.
    for (const bool detect : { true, false })
    {
        p.chordModeSwitch->setToggleState(detect, juce::dontSendNotification);
        p.buttonClicked(p.chordModeSwitch.get());
        EXPECT_TRUE(rowsShown(detect ? -1 : 1)) << detect;
        EXPECT_EQ(p.bassButton->isVisible(), detect);
        EXPECT_EQ(p.transposeBox->isVisible(), !detect);
        EXPECT_EQ(p.chordMap->isEnabled(), !detect);
    }
    // The two view buttons scroll the fingerboard and are never both on.
    const std::pair<int, int> views[] = { { 1, 200 }, { 0, 0 } };
    for (const auto& [button, x] : views)
    {
        p.buttonClicked(p.mapPageButtons[static_cast<size_t>(button)].get());
        EXPECT_EQ(p.chordViewport->getViewPositionX(), x);
        EXPECT_TRUE(p.mapPageButtons[static_cast<size_t>(button)]->getToggleState());
        EXPECT_FALSE(p.mapPageButtons[static_cast<size_t>(1 - button)]->getToggleState());
    }
}
