// The preset browser window on a real desktop: its size limits (an effect body built 820 wide opens
// 1000 wide), its place on the main display, and the table's zebra and hover rows on screen.
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/presets/NXPresetLoadingWindow.h"
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "state/NXPresetManager.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
// Gives each test its own temporary directory of three small preset files and a manager that has
// already read them. The constructor and destructor both clear the settings, so a test neither
// starts from nor leaves behind stored ones.
struct Folder
{
    Folder()
    {
        removeSettings();
        root = juce::File::createTempFile("browser");
        root.createDirectory();
        // One file per name, all matching the manager's *.fxcompstate pattern; the row count of 3
        // expected after filtering comes from here.
        for (const auto* name : { "Alpha", "Beta", "Gamma" })
            root.getChildFile(juce::String(name) + ".fxcompstate")
                .replaceWithText("<comp Ver=\"3.2.0\" Author=\"A\" Category=\"Rock\" Rating=\"2\"/>");
        manager = std::make_unique<NXPresetManager>(nullptr, "Me", "Compressor", "*.fxcompstate", PresetFXComp);
        // The files must already be on disk here, since the tree is filled from the directory.
        manager->fillTreeNode(manager->rootNode, root.getFullPathName(), false);
        manager->refreshPresetList();
    }
    ~Folder()
    {
        // The manager goes before the directory its tree was filled from.
        manager.reset();
        root.deleteRecursively();
        removeSettings();
    }
    juce::File root;
    std::unique_ptr<NXPresetManager> manager;
};
} // namespace

TEST(PresetWindow, OpensAtLeastItsMinimumSizeCentredOnTheMainDisplay)
{
    Folder folder;
    NXPresetLoadingWindow window(nullptr, nullptr, PresetFXComp, folder.manager.get());
    ASSERT_NE(window.content, nullptr);
    EXPECT_GE(window.getHeight(), 400);
    EXPECT_EQ(window.getWidth(), 1000);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    // One pixel of slack, because centres are whole numbers and halving an odd size rounds.
    EXPECT_LE(window.getBounds().getCentre().getDistanceFrom(display->userArea.getCentre()), 1);

    // Both sizes are under the limits, so 700 x 300 comes out as 1000 x 400.
    window.setBoundsConstrained({ 10, 10, 700, 300 });
    EXPECT_EQ(window.getWidth(), 1000);
    EXPECT_EQ(window.getHeight(), 400);
    EXPECT_TRUE(window.isAlwaysOnTop());

    // A kind for which the window builds no body: content stays null even though a manager is
    // passed.
    NXPresetLoadingWindow none(nullptr, nullptr, PresetChord, folder.manager.get());
    EXPECT_EQ(none.content, nullptr);
}

TEST(PresetWindow, TableRowsShowZebraAndHoverColoursOnScreen)
{
    Folder folder;
    NXPresetLoadingWindow window(nullptr, nullptr, PresetFXComp, folder.manager.get());
    auto& body = *window.content;
    body.doFiltering();
    ASSERT_EQ(body.getNumRows(), 3);
    // The expected colours below are for rows that are not selected.
    body.table_->deselectAllRows();
    window.setVisible(true);
    FakePointer pointer;
    screenshotOnceDrawn(window);

    // The table returns null for a row that is scrolled out of view.
    auto* row1 = body.table_->getComponentForRowNumber(1);
    ASSERT_NE(row1, nullptr);
    // Reads one screen pixel 4 in from the row's right edge and 4 below its top: a right edge at
    // 900 and a top at 200 give (896, 204). Each call takes a new capture, so it sees the latest
    // paint.
    const auto probeRow = [&](int row)
    {
        auto* c = body.table_->getComponentForRowNumber(row);
        const auto at = c->getScreenBounds().getTopRight().translated(-4, 4);
        return screenshot({ at.x, at.y, 1, 1 }).getPixelAt(0, 0);
    };
    // Rows 0 and 1 cover both the even and the odd stripe.
    const juce::Colour zebra[] = { TableRowComp::backgroundFor(0, false, false),
                                   TableRowComp::backgroundFor(1, false, false) };
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(near(probeRow(row), zebra[row])) << row << " " << probeRow(row).toDisplayString(true);

    // The pointer moves first, then the row is repainted and awaited, so the probe reads the hover
    // colour and not the earlier stripe.
    pointer.over(*row1);
    row1->repaint();
    screenshotOnceDrawn(*row1);
    EXPECT_TRUE(near(probeRow(1), TableRowComp::backgroundFor(1, false, true))) << probeRow(1).toDisplayString(true);
    window.setVisible(false);
}
