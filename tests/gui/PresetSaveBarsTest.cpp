// Save dialogs, preset bars and the tune-file bar, headless, on a whole processor's parameter list
// and preset managers; every question is answered by the scripted prompter.

#include "../engine/SampleSetFixture.h"
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/pages/presets/PresetSaveDialog.h"
#include "params/QOMParamIds.h"
#include "shell/NXStateFraming.h"
#include "shell/Zorv3AudioProcessor.h"
#include "state/NXPresetManager.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using zorvtest::ScriptedPrompter;

/** A bar that keeps its save dialogs off the desktop: headless tests have no display. */
class HeadlessBar : public PresetComponent
{
public:
    using PresetComponent::PresetComponent;
    // Tests read these two counts to learn that a click asked for a dialog or a browser window,
    // because nothing reaches a screen that could be looked at instead.
    int shown = 0;
    int browsed = 0;

protected:
    // Sets the visible flag without adding the dialog to the desktop, so isVisible() still tells
    // an open dialog from one that a successful save has hidden.
    void showDialog(PresetSaveDialog& dialog) override
    {
        ++shown;
        dialog.setVisible(true);
    }
    // No display here: the window tests show it on one.
    void showBrowser(NXPresetLoadingWindow&) override { ++browsed; }
};

// Gives each test a fresh processor. Dialogs and bars built in a test body hold pointers into its
// parameter list. As locals they are destroyed before TearDown() resets the processor, and a test
// that keeps one in a member must reset it first, as TuneBarTest does.
class PresetSaveBarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the processor is built, so that its construction cannot pick up settings
        // left by an earlier test.
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        // The kind folders outlive a test (they are the run's); each test starts from empty ones.
        for (const auto type : { PresetGlobal, PresetFXComp, PresetFXEcho, PresetFXEQ, PresetFXReverb, PresetAmp })
        {
            // The order matters: the folder is emptied with its subfolders, made again, and read
            // last. Without the refresh the manager could go on listing files that were there when
            // the processor was built, and next and previous would step onto them.
            kindFolder(type).deleteRecursively();
            kindFolder(type).createDirectory();
            manager(type).refreshContent();
        }
        // Saves go to a folder of the kind's own tree, so that the manager lists them.
        folder = kindFolder(PresetAmp).getChildFile("Mine");
        folder.createDirectory();
    }
    void TearDown() override
    {
        // The processor goes first, so settings written up to its destruction are removed too.
        processor.reset();
        zorvtest::removeSettings();
    }

    QOMParameterList& list() { return processor->getParameterList(); }
    // Dereferences without a check, so it may be called only for kinds the list has a manager for,
    // and only between SetUp() and TearDown().
    NXPresetManager& manager(PresetType type) { return *list().getPresetManager(type); }
    juce::File kindFolder(PresetType type) { return juce::File(manager(type).rootNode.path); }

    /** Writes a preset of a kind through the list and lists it. */
    juce::File savedPreset(PresetType type, const juce::String& name)
    {
        // The file name takes the kind's first extension. Saving also makes the preset current:
        // after saving A and then B, a newly built bar shows B.
        const auto file = kindFolder(type).getChildFile(name + "." + manager(type).getExtensions()[0]);
        EXPECT_TRUE(list().saveFXPreset(file, type, "Ann", 0).wasOk());
        return file;
    }

    static void typeName(PresetSaveDialog& dialog, const juce::String& name)
    {
        // Sends no notification, so no label listener runs; the dialog picks the text up when Save
        // is clicked.
        dialog.nameLabel_->setText(name, juce::dontSendNotification);
    }

    // Holds the questions still waiting in open and the requests made so far in history. A choice
    // is answered by its index, so with "Yes" and "No" 0 means yes, 1 means no, and -1 picks
    // neither. Declared before the processor, it is destroyed after it.
    ScriptedPrompter prompter;
    // Collects the senders of change messages. They arrive through the message loop, so a test has
    // to call pumpMessages() before it can conclude that something was sent or that nothing was.
    zorvtest::RecordingOwner owner;
    std::unique_ptr<Zorv3AudioProcessor> processor;
    // Starts as "Mine" inside the amp tree; a test for another kind points it elsewhere when the
    // manager of that kind has to list the file.
    juce::File folder;
};

// One dialog is used for the whole table, so the accepted name has to stay last: its save hides
// the dialog and leaves a file behind, which would break the visibility check and the count of
// zero files for a rejected name placed after it.
TEST_F(PresetSaveBarsTest, NamesAreCheckedBeforeAnythingIsWritten)
{
    struct Case
    {
        juce::String name;
        const char* problem; // null: accepted
    };
    // Each of the ten characters in the message occurs in at least one rejected name; some share a
    // name, as <, >, | and * do in the last of them.
    const Case cases[] = {
        { "", PresetSaveDialog::emptyNameText },
        { "My.Tone", PresetSaveDialog::forbiddenNameText },
        { "../up", PresetSaveDialog::forbiddenNameText },
        { "a\\b", PresetSaveDialog::forbiddenNameText },
        { "c:d", PresetSaveDialog::forbiddenNameText },
        { "what?", PresetSaveDialog::forbiddenNameText },
        { "say \"hi\"", PresetSaveDialog::forbiddenNameText },
        { "<b>|*", PresetSaveDialog::forbiddenNameText },
        { " Lead", nullptr },
    };
    // The table compares against the constant itself and would accept a changed wording, so the
    // text is spelled out once here.
    EXPECT_STREQ(PresetSaveDialog::forbiddenNameText, "Name cannot contain /\\:*.?\"<>|");
    FXPresetSaveDialog dialog(&owner, &list(), PresetAmp);
    dialog.folder_ = folder.getFullPathName();
    dialog.setVisible(true);
    for (const auto& c : cases)
    {
        typeName(dialog, c.name);
        dialog.buttonClicked(dialog.saveButton_.get());
        if (c.problem != nullptr)
        {
            // Has to be an ASSERT, since front() on an empty list is undefined. The name in the
            // output tells which row failed.
            ASSERT_EQ(prompter.open.size(), 1u) << c.name;
            EXPECT_EQ(prompter.open.front().kind, "tell");
            EXPECT_EQ(prompter.open.front().title, "");
            EXPECT_EQ(prompter.open.front().message, c.problem);
            // Closes the notice; left open, it would make the next row find two questions instead
            // of one.
            prompter.answer(0);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << c.name;
        }
        else
        {
            EXPECT_TRUE(prompter.open.empty()) << c.name;
            // The leading space survives into the file name, which shows that the name is not
            // trimmed on the way.
            EXPECT_TRUE(folder.getChildFile(" Lead.gamp").existsAsFile()) << "only an empty name counts as empty";
        }
    }
}

TEST_F(PresetSaveBarsTest, AnAmpPresetGoesToFolderNameAndExtensionAndBecomesCurrent)
{
    FXPresetSaveDialog dialog(&owner, &list(), PresetAmp);
    EXPECT_EQ(dialog.getWidth(), 520);
    EXPECT_EQ(dialog.getHeight(), 316);
    EXPECT_EQ(dialog.extension_, "*.gamp");
    EXPECT_EQ(dialog.folder_, kindFolder(PresetAmp).getFullPathName()) << "the current preset's folder";
    // Index -1 leaves the box with no selection. The attributes checked further down show what an
    // amp save makes of that: it writes "Rock", the first category.
    dialog.categoryBox_->setSelectedItemIndex(-1, juce::dontSendNotification);
    dialog.folder_ = folder.getFullPathName();
    dialog.authorLabel_->setText("Ann", juce::dontSendNotification);
    typeName(dialog, "Crunch");
    dialog.setVisible(true);
    dialog.buttonClicked(dialog.saveButton_.get());

    const auto file = folder.getChildFile("Crunch.gamp");
    // The path is put together from the three parts: folder "Mine", name "Crunch" and ".gamp", the
    // file pattern "*.gamp" without its star.
    EXPECT_EQ(dialog.savePath_, file.getFullPathName());
    EXPECT_EQ(dialog.presetName_, "Crunch");
    EXPECT_FALSE(dialog.isVisible());
    // Hiding the dialog and writing the file happen within the click, but the owner hears of it
    // only when the message loop runs. The list is therefore checked once before pumping and once
    // after.
    EXPECT_TRUE(owner.changes.empty()) << "the change message is asynchronous";
    zorvtest::pumpMessages();
    EXPECT_EQ(owner.changes, std::vector<juce::ChangeBroadcaster*> { &dialog });
    EXPECT_EQ(manager(PresetAmp).getCurrentInfo().path, file.getFullPathName());

    const auto root = juce::parseXML(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "amp");
    juce::StringArray attributes;
    // Joins the attributes in file order, so the comparison fixes their order and number as well
    // as their values.
    for (int i = 0; i < root->getNumAttributes(); ++i)
        attributes.add(root->getAttributeName(i) + "=" + root->getAttributeValue(i));
    EXPECT_EQ(attributes.joinIntoString(" "), "Ver=3.2.0 Author=Ann Category=Rock Rating=0")
        << "no category chosen writes the first";
    // The elements form two runs, checked at both ends: 205 to 297 is 93 indices, children 0 to
    // 92, and 425 to 461 is 37 indices, children 93 to 129, which makes 130 together. Adding or
    // removing a stored amp parameter shifts these numbers.
    ASSERT_EQ(root->getNumChildElements(), 130);
    EXPECT_EQ(root->getChildElement(0)->getIntAttribute("Index"), 205);
    EXPECT_EQ(root->getChildElement(92)->getIntAttribute("Index"), 297);
    EXPECT_EQ(root->getChildElement(93)->getIntAttribute("Index"), 425);
    EXPECT_EQ(root->getChildElement(129)->getIntAttribute("Index"), 461);
}

TEST_F(PresetSaveBarsTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    // The shared folder lies in the amp tree, so a compressor preset goes to the root of its own
    // kind.
    folder = kindFolder(PresetFXComp);
    const auto file = folder.getChildFile("Mine.fxcompstate");
    // This text is not a preset, so a single comparison tells whether the file was left alone or
    // overwritten.
    file.replaceWithText("keep");
    FXPresetSaveDialog dialog(&owner, &list(), PresetFXComp);
    dialog.folder_ = folder.getFullPathName();
    typeName(dialog, "Mine");
    dialog.setVisible(true);
    // No, then no choice, then Yes. Yes has to come last, because it replaces the file and hides
    // the dialog that the other two answers must leave as they were.
    for (const int answer : { 1, -1, 0 })
    {
        dialog.buttonClicked(dialog.saveButton_.get());
        ASSERT_EQ(prompter.open.size(), 1u);
        // A copy, because the entry leaves the open list when it is answered.
        const auto request = prompter.open.front();
        EXPECT_EQ(request.kind, "ask");
        EXPECT_EQ(request.title, "Warning");
        EXPECT_EQ(request.message, "The file is already existed, are you sure you want to replace it?");
        EXPECT_EQ(request.choices, juce::StringArray({ "Yes", "No" }));
        dialog.buttonClicked(dialog.saveButton_.get());
        EXPECT_EQ(prompter.open.size(), 1u) << "one question at a time";
        prompter.answer(answer);
        // Both checks turn on the same condition: for 1 and -1 the file must still read "keep" and
        // the dialog stay up, for 0 neither may hold.
        EXPECT_EQ(file.loadFileAsString() == "keep", answer != 0) << answer;
        EXPECT_EQ(dialog.isVisible(), answer != 0);
    }
    // A changed file alone could also be a damaged one; the root tag shows that a compressor
    // preset was written.
    EXPECT_EQ(juce::parseXML(file)->getTagName(), "Compressor");
}

TEST_F(PresetSaveBarsTest, AFailedWriteSaysSoAndKeepsTheDialogOpen)
{
    FXPresetSaveDialog dialog(&owner, &list(), PresetFXEQ);
    // A regular file stands where the path needs a directory, so "blocker/sub" cannot be created.
    // This makes the write fail on any platform and does not depend on access rights.
    const auto blocker = folder.getChildFile("blocker");
    blocker.replaceWithText("a file where the folder should be");
    dialog.folder_ = blocker.getChildFile("sub").getFullPathName();
    typeName(dialog, "Air");
    dialog.setVisible(true);
    // Read just before the click, so the comparison at the end shows that the failed save did not
    // make its target the current preset.
    const auto before = manager(PresetFXEQ).getCurrentInfo().path;
    dialog.buttonClicked(dialog.saveButton_.get());
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "tell");
    EXPECT_EQ(prompter.open.front().title, "Warning");
    EXPECT_EQ(prompter.open.front().message,
              "Failed to save the preset, please check if the specified directory does exist on the file system!");
    prompter.answer(0);
    // Without pumping, the empty list below would prove nothing, since a message sent by mistake
    // could still be waiting.
    zorvtest::pumpMessages();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(owner.changes.empty());
    EXPECT_EQ(manager(PresetFXEQ).getCurrentInfo().path, before);
}

TEST_F(PresetSaveBarsTest, BrowseTakesTheChosenFoldersAndName)
{
    FXPresetSaveDialog dialog(&owner, &list(), PresetFXEQ);
    const auto start = dialog.folder_;
    struct Case
    {
        // The prompter hands this file to the dialog as the chooser's result; a
        // default-constructed File is what a cancelled chooser returns.
        juce::File chosen; // default: cancelled
        juce::String folder, name;
    };
    // The rows run on one dialog, and the cancelled one comes first, so its expected values are
    // the dialog's initial folder and name. The second row drops the extension, "My
    // Tone.fxeqstate" giving "My Tone". The third takes a name without one, in a folder "Sub" that
    // does not exist at that point.
    const Case cases[] = {
        { {}, start, dialog.nameLabel_->getText() },
        { folder.getChildFile("My Tone.fxeqstate"), folder.getFullPathName(), "My Tone" },
        { folder.getChildFile("Sub").getChildFile("Plain"), folder.getChildFile("Sub").getFullPathName(), "Plain" },
    };
    for (const auto& c : cases)
    {
        dialog.buttonClicked(dialog.browseButton_.get());
        ASSERT_EQ(prompter.open.size(), 1u);
        const auto request = prompter.open.front().fileRequest;
        EXPECT_EQ(request.title, "Save File As");
        EXPECT_EQ(request.patterns, "*.fxeqstate");
        EXPECT_TRUE(request.saving);
        EXPECT_FALSE(request.warnOverwrite) << "Save asks itself";
        prompter.answer(c.chosen);
        EXPECT_EQ(dialog.folder_, c.folder);
        EXPECT_EQ(dialog.nameLabel_->getText(), c.name);
    }
    // The first request is the one to look at: the later ones were made after the chosen folder
    // had begun to change.
    EXPECT_EQ(prompter.history.front().fileRequest.start.getFullPathName(), start);
}

TEST_F(PresetSaveBarsTest, FieldsStartFromTheCurrentPreset)
{
    auto& amp = manager(PresetAmp);
    // The last argument selects the category: 4 is what the dialog below shows as "Blues", as 0
    // gave "Rock" for the amp preset saved without a choice.
    list().saveFXPreset(kindFolder(PresetAmp).getChildFile("Base.gamp"), PresetAmp, "Bo", 4);
    amp.setCurrentAuthor("Bo");
    {
        // Built without an owner, since this dialog is only read and never saved, so nobody has to
        // hear from it.
        FXPresetSaveDialog dialog(nullptr, &list(), PresetAmp);
        EXPECT_EQ(dialog.nameLabel_->getText(), "Base");
        EXPECT_EQ(dialog.authorLabel_->getText(), "Bo");
        EXPECT_EQ(dialog.categoryBox_->getText(), "Blues");
    }
    auto& global = list().getGlobalPresetManager();
    const auto file = kindFolder(PresetGlobal).getChildFile("Song.zorvstate");
    // The fields are author, category, dist and type. "metal" and "clean" are in lower case on
    // purpose: the category box still finds "Metal", while the dist box stays without a selection.
    ASSERT_TRUE(list().saveGlobalPreset(file, { "Cy", "metal", "clean", "Lead" }).wasOk());
    ASSERT_EQ(global.getCurrentInfo().path, file.getFullPathName());
    GlobalPresetSaveDialog dialog(&owner, &list(), PresetGlobal, list().instrument);
    EXPECT_EQ(dialog.getHeight(), 342);
    EXPECT_EQ(dialog.categoryBox_->getText(), "Metal") << "category ignores letter case";
    EXPECT_EQ(dialog.distBox_->getSelectedItemIndex(), -1) << "dist does not";
    EXPECT_EQ(dialog.typeBox_->getText(), "Lead");

    // The same step as in the amp test, with the opposite outcome: here the missing choice is
    // stored as it is and not replaced by the first category.
    dialog.categoryBox_->setSelectedItemIndex(-1, juce::dontSendNotification);
    dialog.folder_ = kindFolder(PresetGlobal).getFullPathName();
    typeName(dialog, "Next");
    dialog.buttonClicked(dialog.saveButton_.get());
    const auto saved = juce::parseXML(kindFolder(PresetGlobal).getChildFile("Next.zorvstate"));
    ASSERT_NE(saved, nullptr);
    // The default "none" separates an attribute that is present but empty from one that is absent;
    // with an empty default both would pass.
    EXPECT_EQ(saved->getStringAttribute("Category", "none"), "") << "a global save leaves an empty category";
    EXPECT_EQ(saved->getStringAttribute("Type"), "Lead");
    EXPECT_EQ(global.getCurrentInfo().path, kindFolder(PresetGlobal).getChildFile("Next.zorvstate").getFullPathName());
}

TEST_F(PresetSaveBarsTest, BarsLayOutTheirButtonsByLook)
{
    struct Case
    {
        // Chooses the bar as well as the colours: true builds the tune-file bar, false a preset
        // bar.
        bool white;
        juce::Rectangle<int> prev, name, next, save;
    };
    // Both looks use gaps of 3 around the name and 6 before Save. With a name 150 wide, next
    // starts at 29 + 150 + 3 = 182 and Save at 182 + 26 + 6 = 214. With 200 they start at 232 and
    // 264, and Save ends at 290, inside the 300 set below.
    const Case cases[] = {
        { false, { 0, 0, 26, 26 }, { 29, 0, 150, 26 }, { 182, 0, 26, 26 }, { 214, 0, 26, 26 } },
        { true, { 0, 0, 26, 26 }, { 29, 0, 200, 26 }, { 232, 0, 26, 26 }, { 264, 0, 26, 26 } },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<PresetComponentBase> bar;
        if (c.white)
            bar = std::make_unique<SamplesComponent>(&list(), list().instrument);
        else
            bar = std::make_unique<HeadlessBar>(&list(), PresetFXReverb, nullptr);
        bar->setSize(300, 26);
        EXPECT_EQ(bar->prevButton_->getBounds(), c.prev) << c.white;
        EXPECT_EQ(bar->nameButton_->getBounds(), c.name) << c.white;
        EXPECT_EQ(bar->nextButton_->getBounds(), c.next) << c.white;
        EXPECT_EQ(bar->saveButton_->getBounds(), c.save) << c.white;
        EXPECT_EQ(bar->nameButton_->customTextColour_, juce::Colour(c.white ? 0xff000000 : 0xffffffff));
        EXPECT_EQ(bar->saveButton_->getTooltip(), juce::translate("PresetSave"));
    }
}

TEST_F(PresetSaveBarsTest, NextAndPreviousStepAroundTheList)
{
    // SetUp() emptied the compressor folder, so there is nothing to step to; "Preset" is what a
    // bar shows while no preset has been loaded.
    HeadlessBar empty(&list(), PresetFXComp, nullptr);
    empty.buttonClicked(empty.nextButton_.get());
    EXPECT_EQ(empty.nameButton_->getButtonText(), "Preset") << "an empty folder loads nothing";

    const auto a = savedPreset(PresetAmp, "A");
    const auto b = savedPreset(PresetAmp, "B");
    auto& amp = manager(PresetAmp);
    HeadlessBar bar(&list(), PresetAmp, nullptr);
    EXPECT_EQ(bar.nameButton_->getButtonText(), "B");
    // Flips a parameter that both files hold with its old value. If next changed just the name and
    // did not load the file, the parameter would keep the flipped value and the check below would
    // fail.
    list().setParameter(QOMParamId::ampEnabled, list().getParameter(QOMParamId::ampEnabled) > 0.5f ? 0.0f : 1.0f);
    const float changed = list().getParameter(QOMParamId::ampEnabled);
    bar.buttonClicked(bar.nextButton_.get());
    EXPECT_EQ(amp.getCurrentInfo().path, a.getFullPathName()) << "next on the last wraps to the first";
    EXPECT_EQ(bar.nameButton_->getButtonText(), "A");
    EXPECT_NE(list().getParameter(QOMParamId::ampEnabled), changed) << "and loads it";
    // Wraps the other way: A is first in the list, so previous leads to B, the last.
    bar.buttonClicked(bar.prevButton_.get());
    EXPECT_EQ(bar.nameButton_->getButtonText(), "B");

    // A file that no longer loads keeps the current preset.
    b.deleteFile();
    // B is current although its file is gone. Next wraps to A and loads it; previous then aims at
    // B, cannot load it, and leaves path and name on A.
    bar.buttonClicked(bar.nextButton_.get());
    bar.buttonClicked(bar.prevButton_.get());
    EXPECT_EQ(amp.getCurrentInfo().path, a.getFullPathName());
    EXPECT_EQ(bar.nameButton_->getButtonText(), "A");
}

// A session saved on a global preset and reopened: the preset is the manager's current one again,
// so next steps on from it and the save dialog offers its own fields; a session naming a preset
// that is gone says so in the bar, and next starts from the first preset.
TEST_F(PresetSaveBarsTest, AReopenedSessionsPresetIsCurrentWithItsPlaceAndFieldsAndAMissingOneIsSaid)
{
    auto& global = manager(PresetGlobal);
    const auto fileOf = [&](const juce::String& name)
    { return kindFolder(PresetGlobal).getChildFile(name + "." + global.getExtensions()[0]); };
    // The names are in alphabetical order, so Alpha, Bravo and Charlie take the indices 0, 1 and
    // 2. The last save leaves Charlie current here, so Bravo can become current below only through
    // the session.
    for (const juce::String name : { "Alpha", "Bravo", "Charlie" })
        ASSERT_TRUE(list().saveGlobalPreset(fileOf(name), { "Ann " + name, "Mine", "Metal", "Ambience" }).wasOk());
    // Makes a session that names any preset, even one without a file, by overwriting the Name
    // attribute of the current state. The framing turns the XML into the block that
    // setStateInformation() reads.
    const auto sessionOn = [&](const juce::String& name)
    {
        auto state = list().saveState();
        state->setAttribute("Name", name);
        juce::MemoryBlock blob;
        NXStateFraming::frame(*state, blob);
        return blob;
    };

    struct Case
    {
        juce::String session, shown, afterNext;
        int index;
        juce::String author, dist, type;
    };
    // From index 1 next goes to 2, Charlie. A missing preset has index -1, so next goes to 0,
    // Alpha. The missing one still gives its name to the dialog, but has no author, dist or type
    // to offer.
    const Case cases[] = {
        { "Bravo", "Bravo", "Charlie", 1, "Ann Bravo", "Metal", "Ambience" },
        { "Gone", "Gone " + juce::translate("PresetMissing"), "Alpha", -1, "", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.session);
        const auto session = sessionOn(c.session);
        Zorv3AudioProcessor reopened;
        auto& reopenedList = reopened.getParameterList();
        // One bar exists before the session is restored and one is built after it. The first has
        // to be told of the change, which needs the pumping below; the second has to find the
        // right name when it is built. Both are declared after the processor, so they are
        // destroyed before it.
        HeadlessBar openBefore(&reopenedList, PresetGlobal, &reopened.getInstrument());
        reopened.setStateInformation(session.getData(), static_cast<int>(session.getSize()));
        zorvtest::pumpMessages();
        HeadlessBar openAfter(&reopenedList, PresetGlobal, &reopened.getInstrument());
        // Hides the fixture's manager() for the rest of the loop body; that one belongs to the
        // fixture's processor, not to the reopened one.
        auto& manager = *reopenedList.getPresetManager(PresetGlobal);
        EXPECT_EQ(manager.getCurrentIndex(), c.index);
        for (auto* bar : { &openBefore, &openAfter })
        {
            EXPECT_EQ(bar->nameButton_->getButtonText(), c.shown);
            EXPECT_EQ(bar->nameButton_->getTooltip(), juce::translate(c.index < 0 ? "PresetMissingTip" : "PresetLoad"));
        }
        // Saves the reopened session again: its name must come back as "Gone", without the marker
        // text that the bar adds for display.
        juce::MemoryBlock saved;
        reopened.getStateInformation(saved);
        EXPECT_EQ(NXStateFraming::unframe(saved.getData(), saved.getSize())->getStringAttribute("Name"), c.session)
            << "the mark is the bar's, not the session's";

        openAfter.buttonClicked(openAfter.saveButton_.get());
        // The bar keeps the dialog by its base type; the cast checks the kind and gives access to
        // the dist and type boxes, which the loop reads below.
        auto* dialog = dynamic_cast<GlobalPresetSaveDialog*>(openAfter.saveDialog_.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameLabel_->getText(), c.session);
        EXPECT_EQ(dialog->authorLabel_->getText(), c.author);
        EXPECT_EQ(dialog->distBox_->getText(), c.dist);
        EXPECT_EQ(dialog->typeBox_->getText(), c.type);

        // The click goes to one bar and the check looks at the other, which learns of the new
        // preset through the message loop.
        openAfter.buttonClicked(openAfter.nextButton_.get());
        zorvtest::pumpMessages();
        EXPECT_EQ(manager.getCurrentInfo().path, fileOf(c.afterNext).getFullPathName());
        EXPECT_EQ(openBefore.nameButton_->getButtonText(), c.afterNext) << "every bar follows the manager";
    }
}

TEST_F(PresetSaveBarsTest, SaveOpensAFreshDialogAndOnlyOwnMessagesRefreshTheName)
{
    HeadlessBar global(&list(), PresetGlobal, list().instrument);
    global.buttonClicked(global.saveButton_.get());
    EXPECT_NE(dynamic_cast<GlobalPresetSaveDialog*>(global.saveDialog_.get()), nullptr);

    HeadlessBar bar(&list(), PresetFXEcho, nullptr);
    bar.buttonClicked(bar.saveButton_.get());
    // Becomes null when the dialog is deleted, so its destruction can be checked after the second
    // click without touching freed memory.
    juce::Component::SafePointer<PresetSaveDialog> first(bar.saveDialog_.get());
    ASSERT_NE(dynamic_cast<FXPresetSaveDialog*>(first.getComponent()), nullptr);
    EXPECT_TRUE(first->isVisible());
    // Leaves a trace in the first dialog. If the bar reused it, the second opening would show
    // "Edited" and not the current preset's name.
    first->nameLabel_->setText("Edited", juce::dontSendNotification);
    bar.buttonClicked(bar.saveButton_.get());
    EXPECT_EQ(first.getComponent(), nullptr) << "the first dialog is destroyed";
    EXPECT_EQ(bar.shown, 2);
    EXPECT_EQ(bar.saveDialog_->nameLabel_->getText(), "Preset") << "the new one shows the current preset again";

    // A sender the bar does not own, used to show that the bar compares the source before it
    // refreshes its name.
    juce::ChangeBroadcaster stranger;
    bar.buttonClicked(bar.nameButton_.get());
    EXPECT_EQ(bar.browsed, 1);
    ASSERT_NE(bar.loadingWindow_, nullptr);
    EXPECT_FALSE(bar.loadingWindow_->isOnDesktop()) << "built hidden, off the desktop";
    EXPECT_NE(dynamic_cast<FXPresetContent*>(bar.loadingWindow_->content.get()), nullptr);
    // No messages are pumped between the rename and the checks, and the callback is called
    // directly. The name can therefore be tied to the sender: the stranger leaves "Preset", the
    // bar's own window brings "Renamed".
    manager(PresetFXEcho).setCurrentName("Renamed");
    bar.changeListenerCallback(&stranger);
    EXPECT_EQ(bar.nameButton_->getButtonText(), "Preset");
    bar.changeListenerCallback(bar.loadingWindow_.get());
    EXPECT_EQ(bar.nameButton_->getButtonText(), "Renamed");

    // Saves from the second dialog, the one the bar now holds, and into the echo tree so that the
    // manager can list the result.
    bar.saveDialog_->folder_ = kindFolder(PresetFXEcho).getFullPathName();
    typeName(*bar.saveDialog_, "Slap");
    bar.saveDialog_->buttonClicked(bar.saveDialog_->saveButton_.get());
    zorvtest::pumpMessages();
    EXPECT_EQ(bar.nameButton_->getButtonText(), "Slap") << "a save shows the new preset";
}

// ---------------------------------------------------------------------------------------------

class TuneBarTest : public PresetSaveBarsTest
{
protected:
    void SetUp() override
    {
        PresetSaveBarsTest::SetUp();
        sets.writeLibrarySettings(); // the settings were cleared after the fixture wrote them
        zorvtest::SampleSetSpec spec;
        // A very small set: one group of two notes, from which the pool lists eight samples. The
        // same eight are counted again in the saved file, so a change here must be carried through
        // to both places.
        spec.name = "ZORVNk";
        spec.firstGroup = 7; // a group users may retune
        spec.groups = 1;
        spec.notes = 2;
        spec.frames = 64;
        ASSERT_EQ(pool.addDB(sets.writeSet(spec).getFullPathName().toStdString(), "ZORVNk", 4096, nullptr), 0);
        processor->waitUntilLoaded(); // it reads the set's name while it loads
        // Written after the wait above, because the loading still reads this name. The bar is
        // built afterwards and finds the set, and with it the tune files' extension, under this
        // name.
        list().instrument->name = "ZORVNk";
        bar = std::make_unique<SamplesComponent>(&list(), list().instrument);
        bar->addChangeListener(&owner);
        // Fills the list by hand from the pool. The size check also protects the tests, which call
        // front() on it without looking.
        bar->samples_ = pool.getTuneEnabledSamples(bar->tuneSets());
        ASSERT_EQ(bar->samples_.size(), 8u);
    }
    void TearDown() override
    {
        // The bar holds pointers to the pool's samples, so it goes before the set is removed. The
        // pool is shared by the whole run, and a set left in it would meet the next test's addDB()
        // of the same name.
        bar.reset();
        pool.removeDB("ZORVNk");
        PresetSaveBarsTest::TearDown();
    }

    /** A tune file in the set's folder that tunes every listed sample to cents. */
    juce::File tuneFile(const juce::String& name, int cents)
    {
        // Sets the value, saves, and puts the samples back to 0. A value seen afterwards must
        // therefore have come from loading the file: after tuneFile("Warm", 12), a tune of 12
        // proves a load.
        for (auto* s : bar->samples_)
            s->tune = cents;
        const auto file = juce::File(bar->presetManager_->rootNode.path).getChildFile(name + ".ZORVNk");
        EXPECT_TRUE(list().saveTuneFile(file, bar->samples_).wasOk());
        for (auto* s : bar->samples_)
            s->tune = 0;
        return file;
    }

    void edit()
    {
        // Writing to a sample changes neither the saved flag nor the displayed name, so all three
        // are set here to imitate an edit. 99 is a value that no tune file made with tuneFile() in
        // these tests uses.
        bar->samples_.front()->tune = 99;
        list().tuneFileSaved = false;
        bar->updateDisplayedPresetName();
    }

    NXSamplePool& pool = *NXSamplePool::getInstance();
    zorvtest::SampleSetFixture sets;
    std::unique_ptr<SamplesComponent> bar;
};

TEST_F(TuneBarTest, TheNameShowsTheFileAndUnsavedEdits)
{
    ASSERT_NE(bar->presetManager_, nullptr);
    struct Case
    {
        juce::String path;
        bool saved;
        juce::String shown;
    };
    // Exists on disk, unlike "gone.ZORVNk" below. That is the difference under test: a path whose
    // file is missing shows "Default", as an empty path does.
    const auto strat = folder.getChildFile("My Strat.ZORVNk");
    strat.replaceWithText("<Infos/>");
    const Case cases[] = {
        { "", true, "Default" },
        { "", false, "*Default" },
        { folder.getChildFile("gone.ZORVNk").getFullPathName(), true, "Default" },
        { strat.getFullPathName(), true, "My Strat" },
        { strat.getFullPathName(), false, "*My Strat" },
    };
    for (const auto& c : cases)
    {
        // Sets the two fields directly, without a load or save. The name comes from the path and
        // the star from the flag, each independent of the other.
        list().tuneFilePath = c.path;
        list().tuneFileSaved = c.saved;
        bar->updateDisplayedPresetName();
        EXPECT_EQ(bar->nameButton_->getButtonText(), c.shown);
    }
}

TEST_F(TuneBarTest, UnsavedEditsAreDroppedOnlyByASuccessfulLoad)
{
    auto& samples = bar->samples_;
    // No, then Yes on an empty folder, then Yes and a cancelled chooser: the edits stay unsaved.
    edit();
    // The casts give the three button types one common type, without which the braced list would
    // not compile.
    for (juce::Button* button :
         { static_cast<juce::Button*>(bar->nextButton_.get()), static_cast<juce::Button*>(bar->prevButton_.get()),
           static_cast<juce::Button*>(bar->nameButton_.get()) })
    {
        // No comes first, then Yes. For next and previous, Yes finds no file to load; for the name
        // button it opens a chooser, which the branch below cancels. The same three checks must
        // hold after all six answers.
        for (const int answer : { 1, 0 })
        {
            bar->buttonClicked(button);
            ASSERT_EQ(prompter.open.size(), 1u);
            EXPECT_EQ(prompter.open.front().kind, "ask");
            EXPECT_EQ(prompter.open.front().title, "");
            EXPECT_EQ(prompter.open.front().message, juce::translate("EditUnsavedWarning"));
            EXPECT_EQ(prompter.open.front().choices, juce::StringArray({ "Yes", "No" }));
            prompter.answer(answer);
            if (!prompter.open.empty())
            {
                EXPECT_EQ(prompter.open.front().fileRequest.title, "Load Preset");
                EXPECT_EQ(prompter.open.front().fileRequest.patterns, "*.ZORVNk");
                prompter.answer(juce::File());
            }
            EXPECT_FALSE(list().tuneFileSaved);
            EXPECT_EQ(bar->nameButton_->getButtonText(), "*Default");
            EXPECT_EQ(samples.front()->tune, 99);
        }
    }
    zorvtest::pumpMessages();
    EXPECT_TRUE(owner.changes.empty());

    // Yes and a file: the file replaces the edits.
    const auto file = tuneFile("Warm", 12);
    // tuneFile() has just set the samples to 0, so the edit has to be made again for the question
    // to come up.
    edit();
    bar->buttonClicked(bar->nextButton_.get());
    // The load is finished when the answer returns, so the values are checked at once; just the
    // change message to the owner needs pumping.
    prompter.answer(0);
    EXPECT_TRUE(list().tuneFileSaved);
    EXPECT_EQ(list().tuneFilePath, file.getFullPathName());
    EXPECT_EQ(samples.front()->tune, 12);
    EXPECT_EQ(bar->nameButton_->getButtonText(), "Warm");
    zorvtest::pumpMessages();
    EXPECT_EQ(owner.changes.size(), 1u);

    // Without edits there is no question; a chosen file loads.
    bar->buttonClicked(bar->nameButton_.get());
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "file");
    // The same file again still counts as a load and sends a second message.
    prompter.answer(file);
    zorvtest::pumpMessages();
    EXPECT_EQ(owner.changes.size(), 2u);
}

TEST_F(TuneBarTest, SaveWritesTheListedSamplesAndMarksThemSaved)
{
    edit();
    bar->buttonClicked(bar->saveButton_.get());
    ASSERT_EQ(prompter.open.size(), 1u) << "saving asks nothing before the chooser";
    const auto request = prompter.open.front().fileRequest;
    EXPECT_EQ(request.title, "Save to");
    EXPECT_TRUE(request.saving);
    // Here the chooser warns about an existing file, while the preset dialogs switch that off and
    // ask when Save is clicked.
    EXPECT_TRUE(request.warnOverwrite);
    EXPECT_EQ(request.start.getFullPathName(), bar->presetManager_->rootNode.path);
    const auto taken = folder.getChildFile("x.ZORVNk");
    taken.createDirectory(); // a folder of that name cannot be replaced
    prompter.answer(taken);
    EXPECT_FALSE(list().tuneFileSaved) << "a failed write changes nothing";
    EXPECT_EQ(bar->nameButton_->getButtonText(), "*Default");
    ASSERT_EQ(prompter.open.size(), 1u) << "a failed write says so";
    EXPECT_EQ(prompter.open.front().kind, "tell");
    EXPECT_TRUE(prompter.open.front().message.startsWith("The tune file could not be saved."));
    EXPECT_TRUE(prompter.open.front().message.contains(taken.getFullPathName()));
    // Closes the notice, so that the next question is the chooser opened by the second attempt.
    prompter.answer(0);

    const auto file = juce::File(bar->presetManager_->rootNode.path).getChildFile("Bright.ZORVNk");
    bar->buttonClicked(bar->saveButton_.get());
    prompter.answer(file);
    EXPECT_TRUE(list().tuneFileSaved);
    EXPECT_EQ(bar->nameButton_->getButtonText(), "Bright");
    EXPECT_EQ(bar->presetManager_->getCurrentInfo().path, file.getFullPathName());
    const auto root = juce::parseXML(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildByName("SampleInfo")->getNumChildElements(), 8);
    // The first sample carries the edit and the others are 0, so 99 in the first element also
    // shows that the file follows the order of the list.
    EXPECT_EQ(root->getChildByName("SampleInfo")->getFirstChildElement()->getIntAttribute("Tune"), 99);
    zorvtest::pumpMessages();
    EXPECT_TRUE(owner.changes.empty()) << "a save sends no change message";
}

// The name as typed gets the set's extension, without which a reopened session, the chooser and
// the previous and next buttons would not find the file; the edits come back with the session.
TEST_F(TuneBarTest, ATuneSavedUnderATypedNameGetsTheSetsExtensionAndComesBackWithTheSession)
{
    const juce::File tunes(bar->presetManager_->rootNode.path);
    for (const auto& left : tunes.findChildFiles(juce::File::findFiles, false, "*.ZORVNk"))
        left.deleteFile(); // other tests' files
    // The two names enclose "MyTune" in the alphabet. Next from MyTune must therefore give Zed
    // with 5; a bar that had lost its place would start over at Amber with 7.
    tuneFile("Amber", 7);
    const auto zed = tuneFile("Zed", 5);
    bar->presetManager_->refreshContent();
    const auto typed = tunes.getChildFile("MyTune");
    const auto mine = typed.withFileExtension("ZORVNk");
    // Reads the file anew on each call, so it sees what is on disk and not what the samples hold.
    // It needs the file to exist, which is asserted before the first call.
    const auto tuneOfMine = [&]
    { return juce::parseXML(mine)->getChildByName("SampleInfo")->getFirstChildElement()->getIntAttribute("Tune"); };
    edit();
    bar->buttonClicked(bar->saveButton_.get());
    prompter.answer(typed);
    EXPECT_TRUE(prompter.open.empty()) << "a new file asks nothing more";
    EXPECT_FALSE(typed.exists());
    ASSERT_TRUE(mine.existsAsFile());
    EXPECT_EQ(tuneOfMine(), 99);
    EXPECT_EQ(list().tuneFilePath, mine.getFullPathName());
    EXPECT_EQ(bar->nameButton_->getButtonText(), "MyTune");
    EXPECT_EQ(bar->presetManager_->getCurrentInfo().path, mine.getFullPathName());

    // The same name typed again: the file it makes exists, so the bar asks before replacing it.
    bar->samples_.front()->tune = 50;
    for (const int answer : { 1, 0 })
    {
        bar->buttonClicked(bar->saveButton_.get());
        // The chooser is given "MyTune", which does not exist as such, so its own overwrite
        // warning has nothing to react to. The clash appears only once the extension is added, and
        // the bar has to ask then.
        prompter.answer(typed);
        ASSERT_EQ(prompter.open.size(), 1u) << answer;
        EXPECT_EQ(prompter.open.front().title, "Warning");
        EXPECT_EQ(prompter.open.front().message, PresetSaveDialog::replaceText);
        prompter.answer(answer);
        // After No the file still holds 99 from the first save; after Yes it holds the 50 set
        // above.
        EXPECT_EQ(tuneOfMine(), answer == 0 ? 50 : 99) << answer;
    }

    // The session saved and reopened over other values: the file, its values and its name return.
    juce::MemoryBlock session;
    processor->getStateInformation(session);
    // Clears the samples and the path after the session was taken, so the values found later
    // cannot be leftovers.
    for (auto* sample : bar->samples_)
        sample->tune = 0;
    list().tuneFilePath = {};
    processor->setStateInformation(session.getData(), static_cast<int>(session.getSize()));
    // The restore goes on loading after the call returns; path and samples are checked once it is
    // done.
    processor->waitUntilLoaded();
    EXPECT_EQ(list().tuneFilePath, mine.getFullPathName());
    EXPECT_EQ(bar->samples_.front()->tune, 50);
    bar->updateDisplayedPresetName();
    EXPECT_EQ(bar->nameButton_->getButtonText(), "MyTune");
    // As the sample editor opens: its file is current, and next steps on from it.
    bar->presetManager_->usePreset(list().tuneFilePath, true);
    bar->buttonClicked(bar->nextButton_.get());
    EXPECT_EQ(list().tuneFilePath, zed.getFullPathName());
    EXPECT_EQ(bar->samples_.front()->tune, 5);
}

TEST_F(TuneBarTest, ATuneFileLoadsWhileVoicesReadTuneAndGain)
{
    const auto file = tuneFile("Live", 30);
    std::atomic<bool> done { false };
    std::atomic<long> reads { 0 };
    // The thread walks its own copy of the list, so only the samples themselves are shared with
    // the loading, and their tune and gain are read with atomic loads.
    const auto samples = bar->samples_;
    // Stands in for the voices, which read tune and gain on the audio thread at every note.
    std::thread audio(
        [&]
        {
            // Adding the values up gives the loads a use. The flag is looked at once per pass over
            // the samples, so the thread ends soon after it is set.
            while (!done.load())
                for (const auto* s : samples)
                    reads += s->tune.load() + static_cast<int>(s->gain.load());
        });
    // Ten steps forward and ten back in turn cancel each other out, so the walk ends on the file
    // it started from and the checks below can name it.
    for (int i = 0; i < 20; ++i)
        bar->buttonClicked(i % 2 == 0 ? bar->nextButton_.get() : bar->prevButton_.get());
    // Has to come before join(), which would otherwise wait forever, and the join before the end
    // of the test, since destroying a thread that is still joinable ends the program.
    done = true;
    audio.join();
    EXPECT_EQ(bar->samples_.front()->tune, 30);
    EXPECT_EQ(list().tuneFilePath, file.getFullPathName());
}
} // namespace
