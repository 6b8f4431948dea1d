// The riff page built on the real processor, headless: its layout, the file menu and the file
// commands with their questions (save, save as, import and export MIDI), the attribute controls
// the selection shows, the transport and riff-stepping commands, the quantize question, the keys,
// and the bend editor it opens.
#include "FxEditorTestSupport.h"
#include "GuiTestSupport.h"
#include "SoundMeasures.h"
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "base/KRLocalPluginController.h"
#include "gui/pages/riff/NXRiffDicePanelV2.h"
#include "gui/pages/riff/NXRiffLoadWindowV1.h"
#include "gui/pages/riff/NXRiffMapV2.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/riff/NXRiffSaveWindowV1.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXBendMap.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXTextSlider.h"
#include "music/NXRiffer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>
#include <map>

using namespace zorvtest;

namespace
{
namespace pid = QOMParamId;
using Page = NXRiffPanelV2;
using C = KRLocalPluginController;

/** The product controller with the commands the page queued kept for the test instead of run. */
struct CommandRecorder : KRLocalPluginController
{
    using KRLocalPluginController::KRLocalPluginController;
    /** Stands for a running audio thread: file commands wait in the queue for it. */
    bool audioRuns() const override { return true; }
    // Empties the queue and returns the types in the order they were queued. A second call
    // therefore sees only what came in since, so a test can check one action at a time.
    std::vector<int> drained()
    {
        std::vector<int> types;
        // Only the type is kept and the command itself is never carried out. A queued riff change
        // or reload thus leaves the parameter list as it was, and the tests rely on that.
        commandQueue.drain([&](NXCtrlMsg& msg) { types.push_back(msg.type); });
        return types;
    }
};

// Builds a note from its row and its step range. Both ends count: note(0, 4, 7) covers the four
// steps 4, 5, 6 and 7. The row comes first here, while a grid key puts the step first.
NXRiffNote note(int row, int begin, int end, int velocity = 100)
{
    NXRiffNote n;
    // Rows 0 to 5 are strings and fxRow holds effects. Every other row number falls through to a
    // chord entry, so a mistyped row gives a chord entry and no error.
    n.kind = row < 6 ? NXRiffNote::StringNote : row == NXRiff::fxRow ? NXRiffNote::FxNote : NXRiffNote::ChordEntry;
    n.row = row;
    n.begin = begin;
    n.end = end;
    n.velocity = velocity;
    return n;
}

// Joins a real processor to a page whose commands go to the recording controller instead of the
// processor's own. Tests call setRiff() first, then build(), and then work the page's controls
// directly.
class RiffPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings left by an earlier run must be gone before the processor is constructed, and
        // TearDown clears them again for the next test.
        removeSettings();
        // With no translation mapping, the texts stay in the English the tests compare against.
        juce::LocalisedStrings::setCurrentMappings(nullptr);
        processor = std::make_unique<Zorv3AudioProcessor>();
        controller = std::make_unique<CommandRecorder>(processor.get());
        api = std::make_unique<FxEditorApi>(*processor);
        // createTempFile only picks an unused name and creates nothing, so the directory has to be
        // made in a second step.
        folder = juce::File::createTempFile("riffpage");
        folder.createDirectory();
    }
    void TearDown() override
    {
        // The page holds plain pointers and references into the riffer, the api, the parameter
        // list and the controller, so it has to go first. The controller and the api were built on
        // the processor, which is why the processor goes last.
        page.reset();
        controller.reset();
        api.reset();
        processor.reset();
        folder.deleteRecursively();
        removeSettings();
    }
    QOMParameterList& list() { return processor->getParameterList(); }
    NXRiffer& riffer() { return processor->getControlModule().riffer; }
    /** A riff in 4/4 at 1/16 (16 steps a measure) with these notes. */
    void setRiff(const std::vector<NXRiffNote>& notes, const std::string& name = "Test", bool saved = true)
    {
        // The time signature and the quantize level are list indexes, not note values: 2 and 2
        // give 4/4 on the 1/16 grid. On that grid one quantize index higher, 3, is 1/8.
        NXRiff r;
        r.name = name;
        r.folder = folder.getFullPathName().toStdString();
        r.timeSignature = 2;
        r.quantize = 2;
        for (const auto& n : notes)
            r.rows[static_cast<size_t>(n.row)].push_back(n);
        // The riff is moved into the list, so r must not be read after this. The riffer has its
        // own time signature and quantize level, and the next two calls bring them in line with
        // the riff's.
        list().commitRiff(std::move(r));
        riffer().setTimeSignature(2);
        riffer().setQuantize(2);
        if (!saved)
            list().riff.setSaveState(false);
    }
    // Builds the page and hands it over with an empty command queue. The assignment constructs the
    // new page before it destroys an old one, and the tests that build in a loop call page.reset()
    // at the end of each round.
    Page& build()
    {
        page = std::make_unique<Page>(riffer(), api.get(), &list(), controller.get(), nullptr);
        // Windows the page would put on the desktop are only counted, so the editor, panel and
        // dialog tests need no display.
        page->putOnDesktop = [this](juce::Component&, int) { ++desktopWindows; };
        // Messages posted during construction are delivered first and the commands they may have
        // queued are thrown away after. In the other order a late command would turn up in the
        // test's first drained() result.
        pumpMessages();
        controller->drained();
        return *page;
    }
    NXRiffMapV2& grid() { return *page->riffMap; }
    // A key is { first step, row }, the reverse of note(): the note made by note(1, 0, 1) is
    // selected with { 0, 1 }. checkMapStatus() is called right away so that the page's controls
    // match the selection before the test reads them.
    void select(std::vector<NXRiffMapV2::Key> keys)
    {
        grid().selectNotes(keys);
        page->checkMapStatus();
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<CommandRecorder> controller;
    std::unique_ptr<FxEditorApi> api;
    std::unique_ptr<Page> page;
    // Questions, menus, file choosers and plain messages of the page wait in `open` until the test
    // answers them. An answered entry leaves the list, so a size of 1 after an answer means that
    // the answer brought up something new. TearDown drops the page while this is still alive.
    ScriptedPrompter prompter;
    juce::File folder;
    int desktopWindows = 0;
};
} // namespace

TEST_F(RiffPage, LayoutGridFrameAndGridWidth)
{
    setRiff({});
    auto& p = build();
    EXPECT_EQ(p.getBounds(), juce::Rectangle<int>(0, 0, 1250, 290));
    EXPECT_EQ(p.riffViewer->getPosition(), juce::Point<int>(40, 49));
    EXPECT_EQ(p.riffViewer->getWidth(), 1168);
    // The viewer is 11 pixels taller when the riffer has a strummer, so the expected height
    // depends on the processor the test runs with.
    EXPECT_EQ(p.riffViewer->getHeight(), riffer().strummer != nullptr ? 176 : 165);
    EXPECT_EQ(p.riffNameLabel->getBounds(), juce::Rectangle<int>(0, 11, 1250, 40));
    EXPECT_EQ(p.toolButtons[5]->getBounds(), juce::Rectangle<int>(242 + 29 * 5, 255, 26, 26));
    // The two quantize boxes share one spot. The sync button decides whether the riff's own box
    // shows, so moving one means moving the other.
    EXPECT_EQ(p.riffQuantizeBox->getBounds(), p.globalQuantizeBox->getBounds());
    EXPECT_EQ(p.riffBpmSlider->getBounds(), juce::Rectangle<int>(942, 255, 60, 26));

    // One measure of 16 steps fits the viewport; three measures scroll: 34 pixels a step, plus one.
    EXPECT_EQ(grid().getWidth(), 1088);
    // The notification has to be sent, since it is the box's change handler that alters the riff,
    // the riffer's step count and the grid.
    p.measuresBox->setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(list().riff.measures, 3);
    EXPECT_EQ(riffer().totalSteps, 48);
    // 34 * 48 + 1 is 1633, wider than the 1088 pixels of the viewport. One measure would need only
    // 34 * 16 + 1 = 545, which is why the grid filled the viewport before.
    EXPECT_EQ(grid().getWidth(), 34 * 48 + 1);
    EXPECT_FALSE(list().riff.saved) << "a new length is an edit";
}

TEST_F(RiffPage, FileMenuOffersFiveCommandsAndNoNewRiff)
{
    setRiff({});
    auto& p = build();
    const juce::StringArray expected { "Load (Ctrl + O)", "Save (Ctrl + S)", "Save As (Ctrl + Shift + S)",
                                       "Import MIDI", "Export MIDI" };
    juce::StringArray texts;
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(*p.fileMenu); it.next();)
    {
        texts.add(it.getItem().text);
        ids.push_back(it.getItem().itemID);
    }
    EXPECT_EQ(texts, expected);
    // The ids start at 1 because JUCE reports 0 for a menu closed without a choice; an entry with
    // id 0 could not be told from that.
    EXPECT_EQ(ids, (std::vector<int> { 1, 2, 3, 4, 5 }));
    // The text table still has this entry at index 0, while the menu built from the page does not
    // offer it.
    EXPECT_TRUE(Page::fileMenuItem_[0].startsWith("New Riff"));

    // The button shows that menu; a dismissed menu (id 0) does nothing.
    p.fileButton->clicked();
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "menu");
    prompter.answer(0);
    EXPECT_TRUE(prompter.open.empty());
    EXPECT_TRUE(controller->drained().empty());
}

TEST_F(RiffPage, PlayQueuesOneCommandPerClickAndNoneWhenItFollowsItsParameter)
{
    setRiff({ note(0, 0, 1) });
    auto& p = build();
    p.playButton->setToggleState(true, juce::sendNotificationSync);
    p.playButton->setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(controller->drained(), (std::vector<int> { C::riffOnCommand, C::riffOffCommand }));

    // The audio side switched riff playback on: the button shows it and queues nothing back.
    list().params[pid::riffPlay]->storeValue(1.0f);
    // Marking the button and calling checkUpdate() makes it read the stored parameter at once. The
    // pump then delivers anything posted by the change, so a command sent back with a delay would
    // still be caught below.
    p.playButton->setNeedsUpdate(true);
    p.playButton->checkUpdate();
    pumpMessages();
    EXPECT_TRUE(p.playButton->getToggleState());
    EXPECT_TRUE(controller->drained().empty());
    EXPECT_FALSE(p.playButton->needsUpdate());
}

TEST_F(RiffPage, SteppingToAnotherRiffAsksOnlyWhileTheRiffIsUnsaved)
{
    struct Case
    {
        bool saved;
        int answer; // -1: no question expected
        bool previous;
        std::vector<int> queued;
    };
    // The answers are indexes into the choices, 0 for "Yes" and 1 for "No". An unsaved riff
    // answered with 0 therefore queues the step, and answered with 1 it queues nothing.
    const Case cases[] = {
        { true, -1, true, { C::previousRiffCommand } },
        { true, -1, false, { C::nextRiffCommand } },
        { false, 0, false, { C::nextRiffCommand } },
        { false, 1, true, {} },
    };
    for (const auto& c : cases)
    {
        setRiff({}, "Riff", c.saved);
        auto& p = build();
        (c.previous ? p.prevRiffButton : p.nextRiffButton)->triggerClick();
        // triggerClick() only posts the click, so without the pump neither the question nor the
        // command would exist yet.
        pumpMessages();
        if (c.answer >= 0)
        {
            ASSERT_EQ(prompter.open.size(), 1u);
            EXPECT_EQ(prompter.open.front().message, "You have not saved current riff. Do you want to proceed?");
            EXPECT_EQ(prompter.open.front().choices, (juce::StringArray { "Yes", "No" }));
            prompter.answer(c.answer);
        }
        EXPECT_TRUE(prompter.open.empty());
        EXPECT_EQ(controller->drained(), c.queued) << c.saved << " " << c.answer;
        // The page goes before the next round commits another riff to the list it shows.
        page.reset();
    }
}

TEST_F(RiffPage, KeysAreAllConsumedAndTheCommandKeyOpensTheFileCommands)
{
    setRiff({}, "Riff", false);
    auto& p = build();
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Load asks about the unsaved riff first, also with Shift held.
    for (const auto mods : { juce::ModifierKeys(ctrl), juce::ModifierKeys(ctrl | shift) })
    {
        // commandModifier is Ctrl on Windows and Linux and Cmd on macOS, so the test follows the
        // platform's own shortcut key.
        EXPECT_TRUE(p.keyPressed(juce::KeyPress('o', mods, 0)));
        ASSERT_EQ(prompter.open.size(), 1u);
        EXPECT_EQ(prompter.open.front().message, "You have not saved current riff. Do you want to proceed?");
        // Answer 1 is "No", so the load stops here and the next round starts with no open
        // question.
        prompter.answer(1);
    }
    // Keys without a command still return true, which tells JUCE to pass them no further.
    // Ctrl+Shift+N is among them: it is consumed but asks nothing and queues nothing.
    for (const auto& key : { juce::KeyPress('n', juce::ModifierKeys(ctrl | shift), 0), juce::KeyPress('q'),
                             juce::KeyPress(juce::KeyPress::F5Key) })
        EXPECT_TRUE(p.keyPressed(key));
    EXPECT_TRUE(prompter.open.empty());
    EXPECT_TRUE(controller->drained().empty());
}

TEST_F(RiffPage, SaveWritesThePlainNameAndAFailedWriteKeepsTheRiffUnsaved)
{
    setRiff({ note(0, 0, 3) }, "X", false);
    // Marking a riff unsaved appends the star to the name itself, so code that builds a file name
    // from it has to take the star off first.
    ASSERT_EQ(list().riff.name, "X*");
    auto& p = build();
    p.fileOperation(Page::saveOperation);
    EXPECT_TRUE(folder.getChildFile("X.griff").existsAsFile());
    EXPECT_TRUE(list().riff.saved);
    EXPECT_EQ(list().riff.name, "X");
    EXPECT_EQ(p.riffNameLabel->getText(), "X");
    EXPECT_TRUE(prompter.open.empty());

    // A folder that cannot be made (a file is in the way): the riff keeps its mark, the user hears why.
    const auto blocker = folder.getChildFile("file");
    blocker.replaceWithText("x");
    setRiff({ note(0, 0, 3) }, "Y", false);
    // The folder is changed behind the page's back, directly in the list, so riffChanged() has to
    // tell the page to take up the riff again before the save.
    list().riff.folder = blocker.getChildFile("sub").getFullPathName().toStdString();
    p.riffChanged();
    p.fileOperation(Page::saveOperation);
    EXPECT_FALSE(list().riff.saved);
    EXPECT_EQ(list().riff.name, "Y*");
    EXPECT_EQ(p.riffNameLabel->getText(), "Y*");
    // A save that fails ends in one message to the user, and the riff keeps both its unsaved flag
    // and its star, so the edits still count as unsaved.
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "tell");
    EXPECT_TRUE(prompter.open.front().message.contains("could not be saved"));
}

TEST_F(RiffPage, ARiffSavedUnsavedInTheHostsStateComesBackSoAndAsksBeforeItIsLeftOrReplacesAFile)
{
    setRiff({ note(0, 0, 3) }, "Verse", false);
    juce::MemoryBlock session;
    processor->getStateInformation(session);
    // Another riff takes the place of the first, so whatever is found afterwards can only have
    // come from the stored state.
    setRiff({}, "Other");
    processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
    const auto restored = list().riffCopy();
    EXPECT_EQ(restored.name, "Verse*");
    EXPECT_FALSE(restored.saved);
    EXPECT_EQ(restored.rows[0].size(), 1u);
    EXPECT_EQ(riffer().snapshot(0).name, "Verse*") << "undo never marks the restored edits saved";

    auto& p = build();
    EXPECT_EQ(p.riffNameLabel->getText(), "Verse*");
    p.nextRiffButton->triggerClick();
    pumpMessages();
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().message, "You have not saved current riff. Do you want to proceed?");
    prompter.answer(1);
    EXPECT_TRUE(controller->drained().empty());

    // A file of that name that is not this riff's own (written since the session was saved) is
    // replaced only after a "Yes".
    const auto file = folder.getChildFile("Verse.griff");
    ASSERT_TRUE(file.replaceWithText("someone else's riff"));
    // "No" has to come first. A "Yes" writes the file and makes it the riff's own, after which a
    // second save would ask nothing.
    for (const int answer : { 1, 0 })
    {
        p.fileOperation(Page::saveOperation);
        ASSERT_EQ(prompter.open.size(), 1u) << answer;
        EXPECT_EQ(prompter.open.front().message, "The file is already existed, are you sure you want to replace it?");
        EXPECT_EQ(prompter.open.front().choices, (juce::StringArray { "Yes", "No" }));
        prompter.answer(answer);
        // One comparison covers both rounds: after "No" the old text must still be there, after
        // "Yes" it must be gone. The next line checks the saved flag in the same way, set only
        // after "Yes".
        EXPECT_EQ(file.loadFileAsString() == "someone else's riff", answer == 1) << answer;
        EXPECT_EQ(list().riff.saved, answer == 0) << answer;
    }
    EXPECT_EQ(p.riffNameLabel->getText(), "Verse");
    // Once written, the file is the riff's own: a later save asks nothing.
    grid().markModified();
    p.fileOperation(Page::saveOperation);
    EXPECT_TRUE(prompter.open.empty());
    EXPECT_TRUE(list().riff.saved);
}

TEST_F(RiffPage, OnlyAnAbsoluteFolderAndAPlainFileNameAreSavedWithoutAsking)
{
    const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName().toStdString();
    struct Case
    {
        std::string folder, name;
        bool savable;
    };
    // The unsaved star does not count as part of the name: "Verse 2*" passes like "Verse 2", while
    // "*" alone leaves an empty name and fails. A path with ".." in it is refused even though it
    // starts at an absolute folder, and so is a name with a separator.
    const Case cases[] = {
        { root, "Verse 2", true },
        { root, "Verse 2*", true },
        { "", "Verse", false },
        { "riffs", "Verse", false },
        { root + "/../etc", "Verse", false },
        { root, "..", false },
        { root, "a/b", false },
        { root, "", false },
        { root, "*", false },
    };
    for (const auto& c : cases)
    {
        NXRiff r;
        r.folder = c.folder;
        r.name = c.name;
        // The check needs only a riff and no page, and it touches neither the list nor the disk
        // contents set up by the fixture.
        EXPECT_EQ(Page::hasSavablePlace(r), c.savable) << c.folder << " | " << c.name;
    }
}

TEST_F(RiffPage, SaveAsStartsAtTheHostTempoWhileSyncedElseAtTheRiffsOwn)
{
    setRiff({});
    list().riff.tempo = 0; // an old file's tempo: never divided by
    auto& p = build();
    // The host tempo is set after the page is built, so saveAsTempo() has to read the current
    // value when it is called.
    list().timing.tempo = 97.8;
    struct Case
    {
        bool sync;
        int riffTempo, expected;
    };
    for (const Case c :
         { Case { true, 140, 97 }, Case { false, 140, 140 }, Case { false, 0, 1 }, Case { false, 900, 300 } })
    {
        grid().changeRiff([&](NXRiff& r) { r.tempo = c.riffTempo; }, false);
        p.syncButton->setToggleState(c.sync, juce::sendNotificationSync);
        // While synced, the host's 97.8 is cut to 97 and not rounded, and the riff's 140 is
        // ignored. Unsynced, the riff's own tempo is held within 1 to 300: 140 stays, 0 becomes 1
        // and 900 becomes 300.
        EXPECT_EQ(p.saveAsTempo(), c.expected) << c.sync << " " << c.riffTempo;
        EXPECT_EQ(p.hostBpmLabel->isVisible(), c.sync);
        EXPECT_EQ(p.riffBpmSlider->isVisible(), !c.sync);
        EXPECT_EQ(p.riffQuantizeBox->isVisible(), !c.sync);
    }
}

TEST_F(RiffPage, ExportCopiesTheRiffersFileThroughATemporaryFileAndSaysWhenItCannot)
{
    setRiff({ note(0, 0, 3) });
    auto& p = build();
    p.fileOperation(Page::exportMidiOperation);
    ASSERT_EQ(prompter.open.size(), 1u);
    // A copy, not a reference: answering the prompter removes the entry this comes from, and its
    // start file is still used afterwards.
    const auto request = prompter.open.front().fileRequest;
    EXPECT_EQ(request.title, "Export Midi");
    EXPECT_EQ(request.patterns, "*.mid;*.midi");
    EXPECT_TRUE(request.saving);
    EXPECT_TRUE(request.warnOverwrite);
    const juce::File temporary = request.start;
    // The MIDI file is already written when the chooser opens. The choice of a destination only
    // decides where it is copied.
    ASSERT_TRUE(temporary.existsAsFile());
    juce::MemoryBlock exported;
    temporary.loadFileAsData(exported);

    const auto destination = folder.getChildFile("out.mid");
    // The destination has old content, so the byte comparison also shows that the export replaces
    // a file and does not append to it.
    destination.replaceWithText("old");
    prompter.answer(destination);
    juce::MemoryBlock copied;
    destination.loadFileAsData(copied);
    EXPECT_EQ(copied, exported);

    // Onto the temporary file itself, or cancelled: nothing changes.
    p.exportTo(temporary, temporary);
    // An empty juce::File is what a cancelled chooser gives back, so exportTo() has to treat it as
    // "do nothing" and not as a failed write.
    p.exportTo(temporary, juce::File());
    juce::MemoryBlock again;
    temporary.loadFileAsData(again);
    EXPECT_EQ(again, exported);
    EXPECT_TRUE(prompter.open.empty());

    // A destination that cannot be written: the user is told.
    const auto blocker = folder.getChildFile("file");
    blocker.replaceWithText("x");
    // The parent of this destination is a plain file, so the copy cannot succeed on any platform.
    p.exportTo(temporary, blocker.getChildFile("out.mid"));
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "tell");
}

TEST_F(RiffPage, ImportReplacesTheNotesUnlessTheRiffPlays)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 45, static_cast<juce::uint8>(100)), 0);
    // At 480 ticks per quarter note, 240 ticks are an eighth note, which is two steps of the 1/16
    // grid.
    track.addEvent(juce::MidiMessage::noteOff(1, 45), 240);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(track);
    const auto file = folder.getChildFile("in.mid");
    {
        // The inner scope closes the stream, so the file is flushed to disk before the import
        // reads it.
        juce::FileOutputStream out(file);
        ASSERT_TRUE(midi.writeTo(out));
    }
    setRiff({});
    auto& p = build();
    for (const bool playing : { true, false })
    {
        // The chooser opens in both rounds, and only the import after it depends on this flag. The
        // playing round comes first, so the riff is still empty when it checks that no notes
        // arrived.
        riffer().on = playing;
        p.fileOperation(Page::importMidiOperation);
        ASSERT_EQ(prompter.open.size(), 1u);
        EXPECT_EQ(prompter.open.front().fileRequest.title, "Import Midi");
        EXPECT_EQ(prompter.open.front().fileRequest.patterns, "*.mid;*.midi");
        EXPECT_FALSE(prompter.open.front().fileRequest.saving);
        prompter.answer(file);
        EXPECT_EQ(list().riff.hasNotes(), !playing);
    }
    riffer().on = false;
    // Into an empty riff too, the import is an edit: marked unsaved, and one undo takes it back.
    EXPECT_FALSE(list().riff.saved);
    EXPECT_EQ(list().riff.name, "Test*");
    // The undo restores more than the notes: it goes back to the empty riff as it was, including
    // its saved flag.
    grid().editOperation(NXRiffMapV2::undoOp);
    EXPECT_FALSE(list().riff.hasNotes());
    EXPECT_TRUE(list().riff.saved);
}

TEST_F(RiffPage, AFileThatIsNoMidiFileLeavesTheNotesAndSaysSo)
{
    const auto file = folder.getChildFile("damaged.mid");
    // The text starts with "MThd", the tag that opens a standard MIDI file, so looking at the tag
    // alone would not be enough to reject it.
    ASSERT_TRUE(file.replaceWithText("MThd and then nothing a MIDI reader can use"));
    setRiff({ note(0, 0, 1) });
    auto& p = build();
    p.fileOperation(Page::importMidiOperation);
    prompter.answer(file);
    EXPECT_TRUE(list().riff.hasNotes()) << "the riff the user had";
    // The answered chooser has left the list, so the one entry here is the message, and it names
    // the file.
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "tell");
    EXPECT_TRUE(prompter.open.front().message.contains("damaged.mid")) << prompter.open.front().message;
}

TEST_F(RiffPage, TheSelectionDecidesWhichAttributeControlsShowAndWhere)
{
    NXRiffNote entry = note(NXRiff::chordRow, 4, 7);
    // The two notes on string 0 have the same length and differ in where they lie: the second, on
    // steps 4 and 5, is under the chord entry that covers steps 4 to 7. It shows just three
    // controls where the first shows nine.
    setRiff({ note(0, 0, 1), note(0, 4, 5), note(NXRiff::fxRow, 8, 8), entry });
    auto& p = build();
    const std::map<juce::String, juce::Component*> controls {
        { "pitchIcon", p.pitchIcon.get() },
        { "pitchBox", p.pitchBox.get() },
        { "directionBox", p.directionBox.get() },
        { "velocitySlider", p.velocitySlider.get() },
        { "offVelocitySlider", p.offVelocitySlider.get() },
        { "strumTimeSlider", p.strumTimeSlider.get() },
        { "articulationBox", p.articulationBox.get() },
        { "fxBox", p.fxBox.get() },
        { "legatoBox", p.legatoBox.get() },
        { "chordRootBox", p.chordRootBox.get() },
        { "vibratoRangeSlider", p.vibratoRangeSlider.get() },
        { "bendEditorButton", p.bendEditorButton.get() },
        { "durationSlider", p.durationSlider.get() },
        { "riffNameLabel", p.riffNameLabel.get() },
    };
    struct Case
    {
        std::vector<NXRiffMapV2::Key> selection;
        juce::StringArray shown;
        int legatoX;
    };
    // Each row gives the selected keys, the controls that must be visible and the x position of
    // the legato box. The box is moved as well as shown or hidden, so its position is checked even
    // in the rows where it is invisible.
    const Case cases[] = {
        { {}, { "riffNameLabel" }, 543 },
        { { { 0, 0 } },
          { "pitchIcon", "pitchBox", "velocitySlider", "offVelocitySlider", "articulationBox", "legatoBox",
            "vibratoRangeSlider", "bendEditorButton", "durationSlider" },
          640 },
        { { { 4, 0 } }, { "pitchIcon", "pitchBox", "legatoBox" }, 219 },
        { { { 8, NXRiff::fxRow } }, { "velocitySlider", "fxBox" }, 543 },
        { { { 4, NXRiff::chordRow } },
          { "pitchIcon", "directionBox", "velocitySlider", "strumTimeSlider", "articulationBox", "legatoBox",
            "chordRootBox" },
          543 },
    };
    for (const auto& c : cases)
    {
        // All rows run on the same page, so a control left visible from the previous selection
        // makes the comparison fail just as a missing one does.
        select(c.selection);
        juce::StringArray shown;
        for (const auto& [name, control] : controls)
            if (control->isVisible())
                shown.add(name);
        // The map yields the names in key order and the table lists them in its own, so both lists
        // are sorted before they are compared.
        shown.sort(false);
        auto expected = c.shown;
        expected.sort(false);
        EXPECT_EQ(shown, expected) << c.selection.size();
        EXPECT_EQ(p.legatoBox->getX(), c.legatoX);
        EXPECT_EQ(p.fixVelocityButton->isEnabled(), !c.selection.empty());
    }
    // The pitch items name the notes of the selected note's string.
    select({ { 0, 0 } });
    EXPECT_EQ(p.pitchBox->getItemText(0),
              juce::String(NXUtility::getNoteName(riffer().openStrings[0])).upToFirstOccurrenceOf("(", false, false));
}

TEST_F(RiffPage, VelocityMovesTheSelectionRelativelyAndFixVelocitySetsIt)
{
    setRiff({ note(0, 0, 1, 90), note(1, 0, 1, 120) });
    auto& p = build();
    select({ { 0, 0 }, { 0, 1 } });
    // The slider stands at the first note's 90, so setting it to 100 is a move of +10. The other
    // note would go from 120 to 130 and stops at 127, the highest MIDI velocity.
    p.velocitySlider->setValue(100, juce::sendNotificationSync);
    EXPECT_EQ(list().riff.rows[0][0].velocity, 100);
    EXPECT_EQ(list().riff.rows[1][0].velocity, 127);
    // Set silently, so the change to 64 below can only come from the press of the fix button,
    // which is handed to the page directly.
    p.insertVelocitySlider->setValue(64, juce::dontSendNotification);
    p.fixVelocityButton->setToggleState(false, juce::dontSendNotification);
    p.buttonClicked(p.fixVelocityButton.get());
    EXPECT_EQ(list().riff.rows[0][0].velocity, 64);
    EXPECT_EQ(list().riff.rows[1][0].velocity, 64);
    EXPECT_FALSE(list().riff.saved);
    EXPECT_EQ(grid().selectedNotes().size(), 2u) << "the page's edits keep the selection";
}

TEST_F(RiffPage, ANewQuantizeAsksWhetherToKeepDurationsAndTheRifferTakesItEitherWay)
{
    for (const int answer : { 0, 1 })
    {
        setRiff({ note(0, 4, 7) });
        auto& p = build();
        p.riffQuantizeBox->setSelectedItemIndex(2, juce::sendNotificationSync); // the level already set
        EXPECT_TRUE(prompter.open.empty());
        p.riffQuantizeBox->setSelectedItemIndex(3, juce::sendNotificationSync); // 1/16 -> 1/8
        ASSERT_EQ(prompter.open.size(), 1u);
        EXPECT_EQ(prompter.open.front().message, "Do you want to preserve the note durations?");
        EXPECT_EQ(list().riff.quantize, 3) << "the riff takes its new level before the question";
        prompter.answer(answer);
        EXPECT_EQ(riffer().quantize, 3);
        const auto& n = list().riff.rows[0][0];
        // Going from 1/16 to 1/8 halves the number of steps in the same time. With "Yes", steps 4
        // to 7 become 2 to 3, so the note keeps its place and length. With "No" the step numbers
        // stay 4 to 7 and the note starts later and lasts twice as long.
        EXPECT_EQ(std::make_pair(n.begin, n.end), answer == 0 ? std::make_pair(2, 3) : std::make_pair(4, 7));
        page.reset();
    }
}

TEST_F(RiffPage, TheBendEditorOpensOnlyForANoteAndBesideThePage)
{
    setRiff({ note(0, 0, 1) });
    auto& p = build();
    p.buttonClicked(p.bendEditorButton.get());
    EXPECT_EQ(p.bendMap, nullptr) << "no selected note: nothing to edit";
    select({ { 0, 0 } });
    p.buttonClicked(p.bendEditorButton.get());
    ASSERT_NE(p.bendMap, nullptr);
    EXPECT_EQ(desktopWindows, 1);
    // The offset is taken from the page's position on the screen: 500 pixels to the right, and 177
    // above the page's top edge.
    EXPECT_EQ(p.bendMap->getPosition(), p.getScreenPosition() + juce::Point<int>(500, -177));
}

TEST_F(RiffPage, ADragOfTheBendCurveIsOneEditWithItsOwnUndoStep)
{
    auto bent = note(0, 0, 7);
    bent.setBendType(1);
    setRiff({ bent });
    auto& p = build();
    select({ { 0, 0 } });
    p.buttonClicked(p.bendEditorButton.get());
    ASSERT_NE(p.bendMap, nullptr);
    auto& bend = *p.bendMap;
    ASSERT_GE(bend.getPoints().size(), 2u);
    // A copy of the points from before the drag. A reference would follow the edit, and the
    // comparisons below would then hold a value against itself.
    const auto before = list().riff.rows[0][0].bendPoints;
    const auto snapshots = riffer().snapshotCount();
    // The bend's top point dragged down two rows in steps, as a mouse does.
    const auto point = bend.getPoints()[1];
    // The point's time and value are turned into pixels by the map's own functions, so the press
    // lands on the point whatever the scale of the map is.
    const int x = juce::roundToInt(NXBendMap::xOf(point.position)), y = juce::roundToInt(NXBendMap::yOf(point.value));
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds a left-button event at a pixel of the bend map. The place of the press is always
    // given as the point's own pixel, so every drag event reports its distance from there.
    const auto at = [&](int px, int py)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> q(static_cast<float>(px), static_cast<float>(py));
        return juce::MouseEvent(source, q, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &bend, &bend, now,
                                juce::Point<float>(float(x), float(y)), now, 1, false);
    };
    bend.mouseDown(at(x, y));
    for (const int row : { y + 13, y + 26, y + 52 })
        bend.mouseDrag(at(x, row));
    bend.mouseUp(at(x, y + 52));
    ASSERT_NE(list().riff.rows[0][0].bendPoints[1].value, before[1].value) << "the drag bent the note";
    EXPECT_EQ(list().riff.name, "Test*");
    // Three drag events reach the editor between the press and the release, yet only one snapshot
    // may be added. If each event took its own, undoing a single gesture would need several steps.
    EXPECT_EQ(riffer().snapshotCount(), snapshots + 1) << "one drag, one undo step";
    grid().editOperation(NXRiffMapV2::undoOp);
    EXPECT_EQ(list().riff.rows[0][0].bendPoints[1].value, before[1].value);
    EXPECT_TRUE(list().riff.saved);
}

TEST(RiffPageSound, PlayFromThePageSoundsTheRiffsNotesAtTheirPitchesAndSteps)
{
    // The library has to exist before the processor is constructed and looks for its samples, and
    // it has to outlive the processor, which the order of declaration ensures.
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    Zorv3AudioProcessor processor;
    // Loading has to be over before the render starts, or the notes would be due while there are
    // no samples to play.
    processor.waitUntilLoaded();
    ASSERT_EQ(processor.getLoadStatusText(), "Success");
    processor.prepareToPlay(rate, blockSize);
    auto& list = processor.getParameterList();
    auto& control = processor.getControlModule();
    // At the riff's own 120 BPM on the 1/16 grid, step 8 comes two beats (one second) after step 0.
    NXRiff riff;
    riff.name = "Two";
    riff.timeSignature = 2;
    riff.quantize = 2;
    riff.tempo = 120;
    auto first = note(2, 0, 3);
    first.fret = 5;
    auto second = note(4, 8, 11);
    riff.rows[2].push_back(first);
    riff.rows[4].push_back(second);
    list.commitRiff(std::move(riff));
    // With sync off, the riff's own 120 BPM sets the pace, so the expected times do not depend on
    // a host tempo.
    processor.setParameterFromGUI(pid::riffSync, 0.0f);
    // This page gets the processor's own controller and not the recorder, so the play command is
    // really carried out while the audio is rendered.
    NXRiffPanelV2 page(control.riffer, &processor, &list, &processor.getController(), nullptr);
    page.playButton->setToggleState(true, juce::sendNotificationSync);
    // The second note starts near 1.0 s, and its pitch is measured from 0.08 s after that for 0.25
    // s, so about 1.33 s is needed. A shorter render would cut into that window.
    const auto audio = renderMono(processor, 1.4, rate, blockSize);
    page.playButton->setToggleState(false, juce::sendNotificationSync);

    // An onset: the first 5-ms frame from `from` on rising 10 dB above the quietest frame before it there.
    const size_t frame = static_cast<size_t>(0.005 * rate);
    // Walks over the audio in frames of 240 samples and returns the start of the first jump in
    // level, in seconds, or -1 when there is none. The reference is the quietest frame so far, so
    // the decay of an earlier note lowers it and does not hide the next note.
    const auto onsetAfter = [&](double from)
    {
        double quietest = 0.0;
        for (size_t at = static_cast<size_t>(from * rate); at + frame <= audio.size(); at += frame)
        {
            const double level = rmsDb(audio.data() + at, frame);
            // The first frame has nothing before it and only sets the reference. The floor of -50
            // dB keeps small movements in near silence from counting as a note.
            if (at > static_cast<size_t>(from * rate) && level > quietest + 10.0 && level > -50.0)
                return static_cast<double>(at) / rate;
            quietest = at == static_cast<size_t>(from * rate) ? level : std::min(quietest, level);
        }
        return -1.0;
    };
    // The second search starts at 0.7 s, after the first note's steps 0 to 3 have ended at 0.5 s
    // and well before step 8 is due at 1.0 s.
    const double firstOnset = onsetAfter(0.0), onset = onsetAfter(0.7);
    ::testing::Test::RecordProperty("firstNoteOnsetMs", juce::roundToInt(firstOnset * 1000.0));
    ::testing::Test::RecordProperty("secondNoteOnsetMs", juce::roundToInt(onset * 1000.0));
    EXPECT_GE(firstOnset, 0.0);
    EXPECT_LT(firstOnset, 0.06) << "step 0 sounds within the blocks after the click";
    // The tolerance of 15 ms equals three search frames, since each onset is only known to the 5
    // ms of its frame.
    EXPECT_NEAR(onset - firstOnset, 1.0, 0.015) << "step 8 sounds two beats after step 0";
    // The expected pitch is the open string's MIDI note plus the fret: five semitones up for the
    // first note, none for the second. The first window runs from 0.1 s to 0.35 s, past the attack
    // and before the note's last step ends at 0.5 s.
    const std::pair<double, int> windows[] = { { 0.1, control.openStringNotes[2] + 5 },
                                               { onset + 0.08, control.openStringNotes[4] } };
    for (const auto& [from, midiNote] : windows)
    {
        // The onset checks above do not stop the test. If no second onset was found, the start
        // would be -1 + 0.08, and a negative value must not be converted to size_t, so it is held
        // at 0.
        const auto start = static_cast<size_t>(std::max(0.0, from) * rate), frames = static_cast<size_t>(0.25 * rate);
        // A hard stop, because a pitch measured on near silence would mean nothing.
        ASSERT_GT(rmsDb(audio.data() + start, frames), -60.0) << midiNote;
        const double expected = noteHz(midiNote);
        const double cents = centsBetween(partialHz(audio.data() + start, frames, rate, expected), expected);
        ::testing::Test::RecordProperty("centsOfNote" + std::to_string(midiNote), juce::roundToInt(cents * 10.0));
        EXPECT_NEAR(cents, 0.0, 8.0) << midiNote;
    }
}

TEST_F(RiffPage, TheGlobalQuantizeAsksOnlyWhenTheUserChangesIt)
{
    setRiff({ note(0, 4, 7) });
    // Set before the page is built, so the box starts at level 2 and the later values 4 and 3 are
    // both real changes.
    processor->setParameterFromGUI(pid::riffQuantize, 2.0f);
    auto& p = build();
    // From the host or a state: the box follows and asks nothing.
    list().setParameter(pid::riffQuantize, 4.0f);
    // As with the play button, the box is told to read its parameter again. The pump would bring
    // up a question posted by that update, and there must be none.
    p.globalQuantizeBox->setNeedsUpdate(true);
    p.globalQuantizeBox->checkUpdate();
    pumpMessages();
    EXPECT_EQ(p.globalQuantizeBox->getSelectedItemIndex(), 4);
    EXPECT_TRUE(prompter.open.empty());
    // From the user: the question, and "No" still sets the parameter while the notes stay.
    p.globalQuantizeBox->setSelectedItemIndex(3, juce::sendNotificationSync);
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().message, "Do you want to preserve the note durations?");
    prompter.answer(1);
    // The answer concerns only the notes. The level itself is taken even after "No", and the note
    // keeps its first step, 4.
    EXPECT_EQ(list().getParameter(pid::riffQuantize), 3.0f);
    EXPECT_EQ(list().riff.rows[0][0].begin, 4);
}

TEST_F(RiffPage, SaveAsOpensOneDialogAndASaveInANewPlaceOpensItToo)
{
    setRiff({ note(0, 0, 3) }, "X", false);
    list().riff.folder = ""; // a riff that was never saved names no folder
    list().timing.tempo = 96.7;
    auto& p = build();
    // With sync on, the dialog starts from the host's tempo: 96.7 is cut to 96, as saveAsTempo()
    // does it.
    p.syncButton->setToggleState(true, juce::sendNotificationSync);
    p.fileOperation(Page::saveOperation);
    ASSERT_NE(p.riffSaveWindow, nullptr) << "no folder to save into: the save dialog asks for one";
    EXPECT_EQ(p.riffSaveWindow->tempoLabel_->getText(), "96");
    EXPECT_EQ(p.riffSaveWindow->getWidth(), 520);
    EXPECT_EQ(p.riffSaveWindow->getHeight(), 406);
    EXPECT_FALSE(list().riff.saved);
    // Kept only to compare addresses. The dialog it points to is replaced by the next key press,
    // so it must not be dereferenced after that.
    const auto* first = p.riffSaveWindow.get();
    p.keyPressed(juce::KeyPress('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_NE(p.riffSaveWindow.get(), first) << "a new dialog replaces the first";
    EXPECT_EQ(desktopWindows, 2);
    EXPECT_TRUE(prompter.open.empty());
}

TEST_F(RiffPage, ADoubleClickInTheBrowserOverUnsavedEditsAsksFirstAndNoForgetsTheChoice)
{
    auto& manager = *list().riffManager;
    NXRiff other;
    other.folder = folder.getFullPathName().toStdString();
    other.name = "Groove";
    // Writes the riff to disk, since the browser lists files. The manager's tree is then filled
    // from this folder alone and the list refreshed, so the browser has one entry to offer.
    ASSERT_TRUE(QOMParameterList::saveRiff(other));
    manager.fillTreeNode(manager.rootNode, folder.getFullPathName(), false);
    manager.refreshPresetList();
    // "No" has to come first: the recorder never carries out the reload, so the file requested by
    // "Yes" stays in the list and would spoil the check for a forgotten choice.
    for (const int answer : { 1, 0 })
    {
        setRiff({ note(0, 0, 3) }, "Mine", false);
        auto& p = build();
        auto& body = p.riffLoadWindow->body();
        // The text is set silently and doFiltering() is called by hand, so the rows are up to date
        // at once. "Mine" was never written to disk, which leaves "Groove" as the only row.
        body.searchLabel_->setText("*", juce::dontSendNotification);
        body.doFiltering();
        ASSERT_EQ(body.getNumRows(), 1);
        body.onRowDoubleClicked(0);
        pumpMessages();
        ASSERT_EQ(prompter.open.size(), 1u) << answer;
        EXPECT_EQ(prompter.open.front().message, "You have not saved current riff. Do you want to proceed?");
        prompter.answer(answer);
        EXPECT_EQ(controller->drained(), answer == 0 ? std::vector<int> { C::reloadRiffCommand } : std::vector<int> {})
            << answer;
        EXPECT_EQ(list().requestedRiff.has_value(), answer == 0) << "\"No\" forgets the chosen file";
        // The riff stays "Mine*" in both rounds. "Yes" only requests the file and queues the
        // reload, and the exchange itself is left to that command.
        EXPECT_EQ(list().riffCopy().name, "Mine*");
        page.reset();
    }
}

TEST_F(RiffPage, TheBrowsersChoiceQueuesTheReloadAndTheDicePanelOpensOnceBesideThePage)
{
    setRiff({});
    auto& p = build();
    // Stands in for a choice made in the browser. The synchronous call reaches the page before it
    // returns, so no pump is needed before the queue is read.
    static_cast<juce::ChangeBroadcaster&>(*p.riffLoadWindow).sendSynchronousChangeMessage();
    EXPECT_EQ(controller->drained(), (std::vector<int> { C::reloadRiffCommand }));

    p.buttonClicked(p.diceButton.get());
    ASSERT_NE(p.dicePanel, nullptr);
    const auto* panel = p.dicePanel.get();
    EXPECT_EQ(p.dicePanel->getPosition(), p.getScreenPosition() + juce::Point<int>(500, -249));
    p.buttonClicked(p.diceButton.get());
    EXPECT_EQ(p.dicePanel.get(), panel) << "a second press brings the open panel forward";
    // Closed by its own button, the panel goes once the click is over; the next press builds a new one.
    p.dicePanel->buttonClicked(p.dicePanel->closeButton.get());
    // The page lets go of the panel at once, while the panel's own button handler is what started
    // the closing. The pump then lets the rest of the closing finish before a new panel is built.
    EXPECT_EQ(p.dicePanel, nullptr);
    pumpMessages();
    p.buttonClicked(p.diceButton.get());
    ASSERT_NE(p.dicePanel, nullptr);
}
