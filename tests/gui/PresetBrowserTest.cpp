// The preset browser without a window: the folder tree (filling, selecting, closing, drops from the
// desktop), the effect body's filters, sorting and stars, rating changes written to the file, and
// the body's answers to the manager's messages.

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "gui/pages/presets/NXPresetLoadingWindow.h"
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXStarsV1.h"
#include "state/NXPresetManager.h"

#include <array>
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
// Change messages are delivered asynchronously and several pending ones merge into one call. The
// tests therefore dispatch the pending messages before they read count, and count tells deliveries
// rather than calls to send.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// The smallest preset text these tests need, with one Parameter child. The arguments go into the
// XML without escaping, so they must not contain quotes, ampersands or angle brackets.
juce::String preset(const juce::String& author, const juce::String& category, const juce::String& rating = "0")
{
    return "<comp Ver=\"3.2.0\" Author=\"" + author + "\" Category=\"" + category + "\" Rating=\"" + rating +
           "\"><Parameter id=\"1\" value=\"0.5\"/></comp>";
}

class PresetBrowserTest : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name, which is why each directory is created separately.
    // The presets must be on disk before fillTreeNode reads the folder; a file written later is
    // unknown to the manager until it is told or reads again.
    void SetUp() override
    {
        removeSettings();
        root = juce::File::createTempFile("browser");
        root.createDirectory();
        desktop = juce::File::createTempFile("desktop");
        desktop.createDirectory();
        write("Top.fxcompstate", preset("Ann", "Rock"));
        write("Rock/Crunch.fxcompstate", preset("Bob", "Rock"));
        write("Rock/deep.fxcompstate", preset("Cy", "Metal"));
        write("Rock/Inner/Low.fxcompstate", preset("Dee", "Pop"));
        write("Rocks/Other.fxcompstate", preset("Eve", "Rocky"));
        manager = std::make_unique<NXPresetManager>(nullptr, "Me", "Compressor", "*.fxcompstate", PresetFXComp);
        manager->fillTreeNode(manager->rootNode, root.getFullPathName(), false);
        manager->refreshPresetList();
    }
    // The body was built with a reference to the manager, so it goes first. The folders are
    // deleted only when neither object is left to use them.
    void TearDown() override
    {
        body.reset();
        manager.reset();
        root.deleteRecursively();
        desktop.deleteRecursively();
        removeSettings();
    }

    // A default File as base stands for root, so most callers name only the relative path. Parent
    // folders are created on the way, and an existing file of that name is overwritten.
    juce::File write(const juce::String& relative, const juce::String& text, juce::File base = {})
    {
        auto file = (base == juce::File() ? root : base).getChildFile(relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        return file;
    }
    juce::String path(const juce::String& relative) const { return root.getChildFile(relative).getFullPathName(); }

    /** An effect body with its table, as the browser window builds it. */
    FXPresetContent& makeBody()
    {
        auto made = NXPresetLoadingWindow::makeBody(nullptr, nullptr, PresetFXComp, *manager);
        // The body moves into the fixture's member because rows() and search() read it there. Call
        // makeBody before either of them; the returned reference lasts until TearDown or the next
        // makeBody.
        body.reset(dynamic_cast<FXPresetContent*>(made.release()));
        return *body;
    }

    juce::StringArray rows() const
    {
        juce::StringArray names;
        for (const auto& info : body->shownPresets_)
            names.add(info.name);
        return names;
    }

    // The text is set without a notification and the filter is then run directly, so the rows are
    // up to date on return and no message loop is needed.
    void search(const juce::String& text)
    {
        body->searchLabel_->setText(text, juce::dontSendNotification);
        body->doFiltering();
    }

    juce::File root, desktop;
    std::unique_ptr<NXPresetManager> manager;
    std::unique_ptr<FXPresetContent> body;
};

TEST_F(PresetBrowserTest, TheTreeFillsOpenedFoldersAndFindsThemIgnoringCase)
{
    PresetTreeComponent tree(*manager);
    auto* top = dynamic_cast<PresetTreeItem*>(tree.getRootItem());
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isOpen());
    EXPECT_EQ(tree.selectedFolder, root.getFullPathName());
    // Only folders become items: Rock and Rocks count, the preset Top.fxcompstate beside them does
    // not.
    ASSERT_EQ(top->getNumSubItems(), 2);
    auto* rock = PresetTreeComponent::findTreeItem(top, "ROCK");
    ASSERT_NE(rock, nullptr);
    EXPECT_TRUE(rock->hasSubFolders);
    EXPECT_FALSE(PresetTreeComponent::findTreeItem(top, "Rocks")->hasSubFolders);
    // Folders below a closed folder have no items yet.
    EXPECT_EQ(PresetTreeComponent::findTreeItem(top, "rock/inner"), nullptr);
    rock->setOpen(true);
    auto* inner = PresetTreeComponent::findTreeItem(top, "rock/INNER");
    ASSERT_NE(inner, nullptr);
    // The search ignored case, but the item keeps the spelling on disk: "rock/INNER" finds an item
    // whose path ends in Rock/Inner.
    EXPECT_EQ(inner->path, path("Rock/Inner"));
    rock->setOpen(false);
    // Closing a folder deletes the items below it, so the pointer inner must not be used from here
    // on.
    EXPECT_EQ(rock->getNumSubItems(), 0);
}

TEST_F(PresetBrowserTest, SelectingAFolderBroadcastsOnlyWhenARowIsSelected)
{
    PresetTreeComponent tree(*manager);
    ChangeCounter counter;
    tree.addChangeListener(&counter);
    struct Case
    {
        const char* folder;
        int messages;
        bool selectsRow;
    };
    // The order of the rows matters, since each starts from the selection the one before it left.
    // "rock" sends nothing only because "Rock" was selected just before.
    const Case cases[] = {
        { "", 0, true }, // the root, already selected
        { "Rock", 1, true },
        { "rock", 0, true },        // the same folder again, case ignored
        { "Rock/Inner", 0, false }, // below a closed folder: taken, nothing selected
    };
    for (const auto& c : cases)
    {
        const auto folder = juce::String(c.folder).isEmpty() ? root.getFullPathName() : path(c.folder);
        counter.count = 0;
        tree.selectFolder(folder);
        // Delivers a pending change message now; without this the counter would still be 0 when it
        // is compared.
        tree.dispatchPendingMessages();
        EXPECT_EQ(counter.count, c.messages) << c.folder;
        EXPECT_EQ(tree.selectedFolder, folder) << c.folder;
        auto* selected = dynamic_cast<PresetTreeItem*>(tree.getSelectedItem(0));
        // Something stays selected even in the last case: the tree keeps the row of Rock while
        // selectedFolder already names Rock/Inner. That is why the paths are compared instead of
        // expecting no selection.
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->path.equalsIgnoreCase(folder), c.selectsRow) << c.folder;
    }
    tree.removeChangeListener(&counter);
}

TEST_F(PresetBrowserTest, ClosingAFolderTakesTheSelectionOnlyFromItsOwnSubFolders)
{
    // "Rocks" begins with the letters of "Rock" but does not lie inside it.
    PresetTreeComponent tree(*manager);
    auto* top = dynamic_cast<PresetTreeItem*>(tree.getRootItem());
    auto* rock = PresetTreeComponent::findTreeItem(top, "Rock");
    auto* rocks = PresetTreeComponent::findTreeItem(top, "Rocks");
    rocks->setSelected(true, true);
    rock->setOpen(false);
    EXPECT_TRUE(rocks->isSelected());
    EXPECT_FALSE(rock->isSelected());

    rock->setOpen(true);
    PresetTreeComponent::findTreeItem(top, "Rock/Inner")->setSelected(true, true);
    rock->setOpen(false);
    // The selected Inner item disappears with the closing, and the closed folder takes over the
    // selection, so the tree is not left without a selected row.
    EXPECT_TRUE(rock->isSelected());

    // A folder is not inside itself, and the match must end at a separator: "/p/Rocks" starts with
    // "/p/Rock", but the next character is "s". Case is ignored, as the second row shows.
    const struct
    {
        const char* path;
        const char* folder;
        bool inside;
    } table[] = { { "/p/Rock/a", "/p/Rock", true },
                  { "/p/rock/a/b", "/p/Rock", true },
                  { "/p/Rocks", "/p/Rock", false },
                  { "/p/Rock", "/p/Rock", false },
                  { "/p", "/p/Rock", false } };
    for (const auto& c : table)
        EXPECT_EQ(PresetTreeComponent::isInside(c.path, c.folder), c.inside) << c.path;
}

TEST_F(PresetBrowserTest, RowsSelectOnTheirNameAndPaintByHoverAndSelection)
{
    PresetTreeComponent tree(*manager);
    tree.setSize(200, 300);
    // The tree needs a size and a turn of the message loop before its rows are laid out; only then
    // is the row pointer used below set.
    pumpMessages();
    ChangeCounter counter;
    tree.addChangeListener(&counter);
    auto* rocks = PresetTreeComponent::findTreeItem(dynamic_cast<PresetTreeItem*>(tree.getRootItem()), "Rocks");
    ASSERT_NE(rocks->row, nullptr);
    auto& row = *rocks->row;
    EXPECT_FALSE(row.openButton->isVisible()); // no sub-folders, no arrow
    // Sends a full click straight to the row, with x in the row's own coordinates. The button is
    // held in the down event and released in the up event, as with a real mouse.
    const auto press = [&row](float x)
    {
        const juce::Point<float> at(x, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        row.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                       juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &row, &row,
                                       now, at, now, 1, false));
        row.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &row, &row, now, at, now, 1, false));
    };
    press(10.0f); // left of the name, where a folder with sub-folders shows its arrow
    tree.dispatchPendingMessages();
    EXPECT_FALSE(rocks->isSelected());
    EXPECT_EQ(counter.count, 0);
    press(60.0f);
    tree.dispatchPendingMessages();
    EXPECT_TRUE(rocks->isSelected());
    EXPECT_EQ(tree.selectedFolder, path("Rocks"));
    EXPECT_EQ(counter.count, 1);
    tree.removeChangeListener(&counter);

    // Every combination of hover and selection has its own colour, so a hovered selected row can
    // be told from one that is only selected.
    const struct
    {
        bool hovered, selected;
        juce::uint32 colour;
    } table[] = { { false, false, 0xffffffff },
                  { false, true, 0xffa2e2f6 },
                  { true, false, 0xffd0f0fa },
                  { true, true, 0xff66d0f4 } };
    for (const auto& c : table)
        EXPECT_EQ(PresetTreeItem::backgroundFor(c.hovered, c.selected), juce::Colour(c.colour));
    const auto shot = tree.createComponentSnapshot(tree.getLocalBounds(), true, 1.0f);
    // The position is relative to the tree's visible area, which matches the snapshot's
    // coordinates. The pixel at x = 195 lies close to the right edge of the 200 wide tree, and it
    // must show the colour for selected and not hovered.
    const auto y = rocks->getItemPosition(true).getCentreY();
    EXPECT_TRUE(near(shot.getPixelAt(195, y), juce::Colour(0xffa2e2f6)))
        << shot.getPixelAt(195, y).toDisplayString(true);
}

TEST_F(PresetBrowserTest, DropsMoveOnlyPresetsOfTheKindAndAskBeforeReplacing)
{
    ScriptedPrompter prompter;
    PresetTreeComponent tree(*manager);
    tree.setSize(200, 300);
    pumpMessages(); // the tree lays its rows out asynchronously
    auto* top = dynamic_cast<PresetTreeItem*>(tree.getRootItem());
    auto* rock = PresetTreeComponent::findTreeItem(top, "Rock");
    const auto text = write("notes.txt", "hello", desktop);
    const auto comp = write("New.fxcompstate", preset("Fay", "Pop"), desktop);

    // A text file alone: no frame, and its drop does nothing.
    const auto rockY = rock->getItemPosition(true).getCentreY();
    tree.fileDragEnter({ text.getFullPathName() }, 20, rockY);
    EXPECT_EQ(tree.getHighlight(), nullptr);
    tree.filesDropped({ text.getFullPathName() }, 20, rockY);
    EXPECT_TRUE(text.existsAsFile());

    // The preset with the text file: the frame shows on the folder, and only the preset moves.
    tree.fileDragMove({ comp.getFullPathName(), text.getFullPathName() }, 20, rockY);
    ASSERT_NE(tree.getHighlight(), nullptr);
    // The frame remembers the item under the pointer. The text file in the same drag does not
    // prevent it, because one preset of the right kind is enough.
    EXPECT_EQ(tree.getHighlight()->lastItem, rock);
    tree.filesDropped({ comp.getFullPathName(), text.getFullPathName() }, 20, rockY);
    EXPECT_EQ(tree.getHighlight(), nullptr);
    EXPECT_TRUE(root.getChildFile("Rock/New.fxcompstate").existsAsFile());
    EXPECT_FALSE(comp.exists());
    EXPECT_TRUE(text.existsAsFile());
    // Rock held no New.fxcompstate, so the move needed no question.
    EXPECT_TRUE(prompter.history.empty());

    // Below the last row is the root folder; a file of the same name there is replaced only after "Yes".
    for (const int answer : { 1, 0 })
    {
        const auto again = write("Top.fxcompstate", preset("New", "Pop"), desktop);
        tree.filesDropped({ again.getFullPathName() }, 20, 290);
        ASSERT_EQ(prompter.open.size(), 1u);
        EXPECT_EQ(prompter.open.front().message, "The file is already existed, are you sure you want to replace it?");
        EXPECT_EQ(prompter.open.front().choices, juce::StringArray({ "Yes", "No" }));
        prompter.answer(answer);
        const auto kept = root.getChildFile("Top.fxcompstate").loadFileAsString();
        EXPECT_EQ(kept.contains("Author=\"New\""), answer == 0) << answer;
        EXPECT_EQ(again.exists(), answer == 1) << answer;
    }
    EXPECT_TRUE(prompter.open.empty());
    // Asks the manager rather than the disk: after the drop its list must already hold the new
    // author.
    EXPECT_EQ(manager->getPresets(root.getFullPathName())[0].author, "New");
}

TEST_F(PresetBrowserTest, AFolderDropNeverMergesIntoAnExistingFolder)
{
    ScriptedPrompter prompter;
    PresetTreeComponent tree(*manager);
    auto* top = dynamic_cast<PresetTreeItem*>(tree.getRootItem());
    const auto dragged = desktop.getChildFile("Rock");
    write("Rock/Crunch.fxcompstate", preset("Zed", "Pop"), desktop);
    // The drop carries its paths as an array inside a var, here with the one dragged folder. There
    // is no source component, and the drop goes directly to the root item, which already contains
    // a folder called Rock.
    juce::DragAndDropTarget::SourceDetails details(juce::var(juce::Array<juce::var> { dragged.getFullPathName() }),
                                                   nullptr, {});
    top->itemDropped(details, 0);
    ASSERT_EQ(prompter.open.size(), 1u);
    // The refusal is a single prompt of kind "tell", not a question whether to replace. Both sides
    // stay as they were: the target still has Bob's Crunch, and the dragged folder remains on the
    // desktop.
    EXPECT_EQ(prompter.open.front().kind, "tell");
    EXPECT_TRUE(root.getChildFile("Rock/Crunch.fxcompstate").loadFileAsString().contains("Bob"));
    EXPECT_TRUE(dragged.isDirectory());
}

TEST_F(PresetBrowserTest, SearchTextWidensTheListToEveryFolder)
{
    auto& content = makeBody();
    // The presets were written moments ago, so the first three characters of the current time's
    // text also begin the time text of each preset.
    const auto month = PresetContent::timeText(juce::Time::getCurrentTime().toMilliseconds()).substring(0, 3);
    struct Case
    {
        juce::String text;
        juce::StringArray rows;
    };
    // "rock" separates the rules for the fields. Other has the category Rocky and is left out,
    // since the category must match whole; deep lies in the folder Rock but is Metal, so the
    // folder's name is not searched.
    const Case cases[] = {
        { "", { "Top" } },                                      // the selected folder only
        { "*", { "Top", "Crunch", "deep", "Low", "Other" } },   // every folder, no text test
        { "rock", { "Top", "Crunch" } },                        // the category compared whole
        { "bo", { "Crunch" } },                                 // the author contains it
        { "EEP", { "deep" } },                                  // the name contains it
        { month, { "Top", "Crunch", "deep", "Low", "Other" } }, // the time text begins with it
    };
    for (const auto& c : cases)
    {
        search(c.text);
        EXPECT_EQ(rows(), c.rows) << c.text;
    }
    content.categoryBox_->setSelectedId(4, juce::dontSendNotification); // "Metal"
    // The box and the text work together: "*" opens the list to every folder and the category then
    // leaves only the Metal preset.
    search("*");
    EXPECT_EQ(rows(), juce::StringArray({ "deep" }));
}

TEST_F(PresetBrowserTest, SortingIsStableByCharacterCodeAndNumber)
{
    auto& content = makeBody();
    search("*");
    // Before sorting, the order is Top, Crunch, deep, Low, Other. Top and deep therefore get 2,
    // Low gets 4, and Crunch and Other stay at 0, which gives two ties for the rating column.
    content.shownPresets_[0].rating = 2.0f;
    content.shownPresets_[2].rating = 2.0f;
    content.shownPresets_[3].rating = 4.0f;
    struct Case
    {
        int column;
        bool forwards;
        juce::StringArray rows;
    };
    // Each sort starts from the order the previous one left. The second leaves deep, Top, Other,
    // Low, Crunch; sorting by rating then moves Low to the front and keeps deep before Top and
    // Other before Crunch.
    const Case cases[] = {
        { 1, true, { "Crunch", "Low", "Other", "Top", "deep" } }, // upper case before lower case
        { 1, false, { "deep", "Top", "Other", "Low", "Crunch" } },
        { 4, false, { "Low", "deep", "Top", "Other", "Crunch" } }, // highest first, equal ones keep order
        { 0, true, { "Low", "deep", "Top", "Other", "Crunch" } },  // no column: order kept
    };
    for (const auto& c : cases)
    {
        content.sortOrderChanged(c.column, c.forwards);
        EXPECT_EQ(rows(), c.rows) << c.column << c.forwards;
    }
}

TEST_F(PresetBrowserTest, CellsShowTimeTextAndWholeStars)
{
    auto& content = makeBody();
    search("*");
    EXPECT_EQ(content.getColumnString(0, 2),
              juce::Time(content.shownPresets_[0].modificationTime).formatted("%m/%d/%Y %H:%M"));
    EXPECT_TRUE(content.getColumnString(0, 2).matchesWildcard("\?\?/\?\?/\?\?\?\? \?\?:\?\?", false));
    // The rating column has no text because a component shows it. A row beyond the end also gives
    // an empty text instead of reading outside the list.
    EXPECT_EQ(content.getColumnString(0, 4), "");
    EXPECT_EQ(content.getColumnString(99, 1), "");
    // Ratings are cut to whole stars and limited to five: 3.7 shows 3, not 4, and 7 shows 5.
    for (const auto& [stored, stars] : std::vector<std::pair<float, int>> { { 3.7f, 3 }, { 7.0f, 5 }, { 0.0f, 0 } })
    {
        content.shownPresets_[0].rating = stored;
        // The caller owns the component returned for a cell, hence the unique_ptr.
        std::unique_ptr<juce::Component> cell(content.refreshComponentForCell(0, 4, false, nullptr));
        auto* shown = dynamic_cast<NXStarsV1*>(cell.get());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->rating_, stars) << stored;
    }
    EXPECT_EQ(content.refreshComponentForCell(0, 1, false, nullptr), nullptr);
}

TEST_F(PresetBrowserTest, ARatingChangeRewritesOnlyTheRatingOrNothing)
{
    auto& content = makeBody();
    content.doFiltering();
    ASSERT_EQ(rows(), juce::StringArray({ "Top" }));
    const auto file = root.getChildFile("Top.fxcompstate");
    NXStarsV1 stars(&content);
    stars.row_ = 0;
    stars.rating_ = 4;
    // The callback is called directly with the stars as the sender. It takes the preset from row_
    // and the new value from rating_, so both must be set first.
    content.changeListenerCallback(&stars);
    auto written = juce::parseXML(file);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getTagName(), "comp");
    EXPECT_EQ(written->getStringAttribute("Rating"), "4");
    EXPECT_EQ(written->getStringAttribute("Author"), "Ann");
    // The Parameter child must still be there, which shows that the rest of the preset was kept
    // and not written anew from the table's columns.
    EXPECT_EQ(written->getNumChildElements(), 1);
    EXPECT_EQ(content.shownPresets_[0].rating, 4.0f);
    EXPECT_EQ(manager->getPresets(root.getFullPathName())[0].rating, 4.0f); // the manager read it again

    // A file that is no preset any more: nothing is written and the row keeps what it had.
    file.replaceWithText("not xml");
    stars.rating_ = 1;
    content.changeListenerCallback(&stars);
    EXPECT_EQ(file.loadFileAsString(), "not xml");
    EXPECT_EQ(content.shownPresets_[0].rating, 4.0f);
}

TEST_F(PresetBrowserTest, ManagerMessagesKeepTableAndTreeInStep)
{
    auto& content = makeBody();
    auto* top = dynamic_cast<PresetTreeItem*>(content.presetTree_.getRootItem());
    const auto rockFolder = path("Rock");

    // Only the first colon separates the code from the path, so a path may contain colons itself.
    // A text without a colon is all code, and a code that is not a number gives 0.
    EXPECT_EQ(PresetContent::parseMessage("4:/a:b"), std::make_pair(4, juce::String("/a:b")));
    EXPECT_EQ(PresetContent::parseMessage("x:/a").first, 0);
    EXPECT_EQ(PresetContent::parseMessage("12").first, 12);

    // "0": the current preset's folder is selected and its row with it.
    manager->usePreset(path("Rock/deep.fxcompstate"), false);
    content.actionListenerCallback("0");
    content.presetTree_.dispatchPendingMessages();
    EXPECT_EQ(content.presetTree_.selectedFolder, rockFolder);
    EXPECT_EQ(rows(), juce::StringArray({ "Crunch", "deep" }));
    // The row index refers to the list as shown, Crunch then deep, so deep is row 1.
    EXPECT_EQ(content.selectedRow_, 1);

    struct Case
    {
        juce::String message;
        juce::String search;
        juce::StringArray rows;
    };
    write("Rock/Added.fxcompstate", preset("Gus", "Rock"));
    // The manager now knows Added, but the table does not change until a message reaches it. That
    // is why the first two cases still expect only Crunch and deep.
    manager->fileCreated(path("Rock/Added.fxcompstate"));
    // The cases build on each other, and the messages change no files. "2:" takes Crunch out of
    // the table although it is still on disk, and "3:" for deep fills the table again from the
    // manager, which brings Crunch back.
    const Case cases[] = {
        { "7:" + rockFolder, "", { "Crunch", "deep" } },                      // unknown code
        { "1:" + path("Rocks/Other.fxcompstate"), "", { "Crunch", "deep" } }, // another folder
        { "1:" + path("Rock/Added.fxcompstate"), "", { "Added", "Crunch", "deep" } },
        { "2:" + path("Rock/Crunch.fxcompstate"), "", { "Added", "deep" } },
        { "3:" + path("Rock/deep.fxcompstate"), "", { "Added", "Crunch", "deep" } },
        { "4:" + rockFolder, "zzz", {} },                               // searching: unchanged
        { "1:" + path("Rocks/Other.fxcompstate"), "gus", { "Added" } }, // searching: all folders
    };
    for (const auto& c : cases)
    {
        if (c.search.isNotEmpty())
            body->searchLabel_->setText(c.search, juce::dontSendNotification);
        const auto before = rows();
        content.actionListenerCallback(c.message);
        // For "zzz" the rows must equal those before the message; the empty list in the table is
        // not used. The text was set without filtering, so a refresh at this point would have
        // emptied the table.
        EXPECT_EQ(rows(), c.search == "zzz" ? before : c.rows) << c.message;
    }
    body->searchLabel_->setText({}, juce::dontSendNotification);

    // "5": a folder created in a closed folder adds no item but shows the arrow.
    auto* rocks = PresetTreeComponent::findTreeItem(top, "Rocks");
    root.getChildFile("Rocks/New").createDirectory();
    // The manager has to read the new folder before the message arrives, so that it can be found
    // when the row is updated and later opened.
    manager->refreshContent();
    content.actionListenerCallback("5:" + path("Rocks/New"));
    EXPECT_EQ(rocks->getNumSubItems(), 0);
    EXPECT_TRUE(rocks->hasSubFolders);
    rocks->setOpen(true);
    EXPECT_NE(PresetTreeComponent::findTreeItem(top, "Rocks/New"), nullptr);

    // "6": the selected folder goes, the tree and table move to its parent; the root never goes.
    content.presetTree_.selectFolder(path("Rocks/New"));
    // Only the message removes the folder from the tree; nothing is deleted on disk here. Rocks
    // loses its arrow because New was its only sub-folder.
    content.actionListenerCallback("6:" + path("Rocks/New"));
    content.presetTree_.dispatchPendingMessages();
    EXPECT_EQ(content.presetTree_.selectedFolder, path("Rocks"));
    EXPECT_EQ(rows(), juce::StringArray({ "Other" }));
    EXPECT_FALSE(rocks->hasSubFolders);
    content.actionListenerCallback("6:" + root.getFullPathName());
    EXPECT_EQ(content.presetTree_.getRootItem(), top);
}

TEST_F(PresetBrowserTest, TheGlobalBodyFiltersByItsBoxesAndListsKnownSampleSets)
{
    const auto globals = root.getChildFile("global");
    for (const auto& [name, dist, lib] : std::vector<std::array<const char*, 3>> {
             { "One", "Fuzz", "Neck" }, { "Two", "Clean", "Bridge" }, { "Three", "fuzz", "Neck" } })
        write(juce::String(name) + ".zorvstate",
              juce::String("<state Type=\"Lead\" Dist=\"") + dist + "\" Lib=\"" + lib + "\" Category=\"Rock\"/>",
              globals);
    // This test needs a manager of its own, since the fixture's one handles only compressor
    // presets. It is declared before the body, so it is destroyed after it.
    NXPresetManager kind(nullptr, "Me", "Global", "*.zorvstate", PresetGlobal);
    kind.fillTreeNode(kind.rootNode, globals.getFullPathName(), false);
    kind.refreshPresetList();

    // The second sample set's key is unknown: it adds nothing, and the third keeps its id.
    auto& texts = GlobalPresetContent::filterTexts();
    // filterTexts() returns a reference to shared texts. They are saved here and put back as soon
    // as the body is built, so that other tests do not see these values.
    const auto previous = texts;
    texts = []
    {
        return GlobalPresetContent::FilterTexts { { "Lead", "Rhythm" },
                                                  { "Clean", "Fuzz" },
                                                  { { "nk", "Neck" }, { "bg", "Bridge" } } };
    };
    auto made = NXPresetLoadingWindow::makeBody(nullptr, nullptr, PresetGlobal, kind);
    texts = previous;
    auto* global = dynamic_cast<GlobalPresetContent*>(made.get());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->getWidth(), 1320);
    EXPECT_EQ(global->getRatingColumnID(), 8);
    ASSERT_EQ(global->libBox_->getNumItems(), 3);
    EXPECT_EQ(global->libBox_->getItemId(1), 2);
    EXPECT_EQ(global->libBox_->getItemText(2), "Bridge");
    // The ids run 1, 2, 4: the skipped set leaves a gap at 3. An id in this box is therefore not a
    // position, and code that selects a set must use the id.
    EXPECT_EQ(global->libBox_->getItemId(2), 4);
    // Id 1 is the entry that filters nothing, so with all four boxes on it the three presets are
    // listed.
    for (auto* box :
         { global->typeBox_.get(), global->distBox_.get(), global->libBox_.get(), global->categoryBox_.get() })
        EXPECT_EQ(box->getSelectedId(), 1);
    EXPECT_EQ(global->getNumRows(), 3); // the root folder's presets from the start

    // The synchronous notification runs the filter before the next line. Case is ignored, so both
    // One with "Fuzz" and Three with "fuzz" remain, and the cell text is put in lower case because
    // either may come first.
    global->distBox_->setSelectedId(3, juce::sendNotificationSync); // "Fuzz"
    ASSERT_EQ(global->getNumRows(), 2);
    EXPECT_EQ(global->getColumnString(0, 4).toLowerCase(), "fuzz");
    global->libBox_->setSelectedId(4, juce::sendNotificationSync); // "Bridge"
    // The boxes must all match: the only Bridge preset is Two, which is Clean, so Fuzz and Bridge
    // together leave nothing.
    EXPECT_EQ(global->getNumRows(), 0);
}
} // namespace
