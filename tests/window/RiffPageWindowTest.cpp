// The riff page in the plug-in window on a virtual display: "Load" on a saved riff shows the riff
// browser at once, centred on the main display, and "Save As" puts its dialog there; closing the
// window takes both off the screen.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/riff/NXRiffDicePanelV2.h"
#include "gui/pages/riff/NXRiffLoadWindowV1.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/riff/NXRiffSaveWindowV1.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/toolkit/NXStateButton.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
/** The processor's window on the screen, showing the riff page. */
std::unique_ptr<Zorv3AudioProcessorEditor> onRiffPage(Zorv3AudioProcessor& processor)
{
    std::unique_ptr<Zorv3AudioProcessorEditor> editor(
        static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);
    editor->pageButtons[Zorv3AudioProcessorEditor::riffIndex]->setToggleState(true, juce::sendNotificationSync);
    runFor(200);
    return editor;
}
} // namespace

TEST(RiffPageWindow, LoadShowsTheBrowserAndSaveAsItsDialogCentredOnTheMainDisplay)
{
    removeSettings();
    Zorv3AudioProcessor processor;
    processor.getParameterList().animationOff = true;
    processor.waitUntilLoaded();
    auto editor = onRiffPage(processor);
    auto* page = dynamic_cast<NXRiffPanelV2*>(editor->riffPage.get());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isShowing());
    EXPECT_EQ(page->riffViewer->getPosition(), juce::Point<int>(40, 49));
    ASSERT_TRUE(processor.getParameterList().riff.saved);

    const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(main, nullptr);
    const auto centre = main->userArea.getCentre();
    page->fileOperation(NXRiffPanelV2::loadOperation);
    runFor(200);
    auto& browser = *page->riffLoadWindow;
    EXPECT_TRUE(browser.isOnDesktop());
    EXPECT_TRUE(browser.isVisible());
    EXPECT_LE(browser.getBounds().getCentre().getDistanceFrom(centre), 1);
    EXPECT_GE(browser.getWidth(), 800);

    page->fileOperation(NXRiffPanelV2::saveAsOperation);
    runFor(200);
    ASSERT_NE(page->riffSaveWindow, nullptr);
    auto& dialog = *page->riffSaveWindow;
    EXPECT_TRUE(dialog.isOnDesktop());
    EXPECT_EQ(dialog.getBounds().withPosition(0, 0), juce::Rectangle<int>(0, 0, 520, 406));
    EXPECT_LE(dialog.getBounds().getCentre().getDistanceFrom(centre), 1);

    editor.reset();
    runFor(100);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0) << "the page's windows went with it";
}

// With no audio running (a Standalone without a sound card: nothing prepares the instance), a riff
// loaded over unsaved edits asks once, on Load, and loads at once; the dice roll at once too. A
// string retuned renames the string's label at once.
TEST(RiffPageWindow, WithNoAudioALoadOverUnsavedEditsAsksOnceAndLoadsAndTheDiceRoll)
{
    removeSettings();
    Zorv3AudioProcessor processor;
    processor.getParameterList().animationOff = true;
    processor.waitUntilLoaded();
    ASSERT_FALSE(processor.isAudioRunning());
    auto& list = processor.getParameterList();
    NXRiff groove;
    groove.folder = list.riffManager->rootNode.path.toStdString();
    groove.name = "Groove";
    ASSERT_TRUE(QOMParameterList::saveRiff(groove));
    list.riffManager->refreshContent();
    list.riff.setSaveState(false);

    ScriptedPrompter prompter;
    auto editor = onRiffPage(processor);
    auto* page = dynamic_cast<NXRiffPanelV2*>(editor->riffPage.get());
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->riffMap->riff().saved);

    page->fileOperation(NXRiffPanelV2::loadOperation);
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().message, "You have not saved current riff. Do you want to proceed?");
    prompter.answer(0);
    runFor(200);
    auto& body = page->riffLoadWindow->body();
    ASSERT_TRUE(page->riffLoadWindow->isVisible());
    body.searchLabel_->setText("Groove", juce::dontSendNotification);
    body.doFiltering();
    ASSERT_EQ(body.getNumRows(), 1);
    body.onRowDoubleClicked(0);
    runFor(300);
    EXPECT_TRUE(prompter.open.empty()) << "asked once, when Load was chosen";
    EXPECT_EQ(list.riffCopy().name, "Groove") << "loaded with no audio running";
    EXPECT_TRUE(page->riffMap->riff().saved);
    page->riffLoadWindow->setVisible(false);

    auto& riffer = processor.getControlModule().riffer;
    const auto notesIn = [&]
    {
        size_t notes = 0;
        for (const auto& row : list.riffCopy().rows)
            notes += row.size();
        return notes;
    };
    ASSERT_EQ(notesIn(), 0u) << "the groove is empty";
    page->diceButton->triggerClick();
    runFor(200);
    ASSERT_NE(page->dicePanel, nullptr);
    page->dicePanel->diceButton->triggerClick();
    runFor(200);
    EXPECT_GT(notesIn(), 0u) << "the dice rolled with no audio running";

    // Drop D: string 6's label on the screen reads D1 from the next refresh on, without reopening
    // anything; only that label's pixels change.
    page->dicePanel->closeButton->triggerClick();
    runFor(500);
    auto& viewer = *page->riffViewer;
    const int lowest = static_cast<int>(riffer.stringCount) - 1;
    const auto labels = viewer.getScreenBounds().withWidth(NXRiffViewerV2::viewportX);
    const auto before = screenshotOnceDrawn(viewer, labels);
    EXPECT_EQ(viewer.labelText(lowest), "E1");
    processor.setParameterFromGUI(QOMParamId::firstStringTuning, -2.0f);
    runUntil([&] { return viewer.labelText(lowest) == "D1"; }); // the next refresh
    EXPECT_EQ(viewer.labelText(lowest), "D1");
    const auto changedRows = [&](const juce::Image& after)
    {
        int rows = 0, lastChanged = -1;
        for (int y = 0; y < labels.getHeight(); ++y)
            for (int x = 0; x < labels.getWidth(); ++x)
                if (before.getPixelAt(x, y) != after.getPixelAt(x, y))
                {
                    rows += y != lastChanged ? 1 : 0;
                    lastChanged = y;
                    break;
                }
        return rows;
    };
    // The viewer repaints the label itself: nothing here asks it to.
    const auto after = screenshotWhen(labels, [&](const juce::Image& shot) { return changedRows(shot) > 3; });
    ASSERT_TRUE(before.isValid() && after.isValid());
    EXPECT_GT(changedRows(after), 3) << "the label was drawn anew";

    editor.reset();
    runFor(100);
}
