// The riff page in the plug-in window on a virtual display: "Load" on a saved riff shows the riff
// browser at once, centred on the main display, and "Save As" puts its dialog there; closing the
// window takes both off the screen.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/riff/NXRiffLoadWindowV1.h"
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "gui/pages/riff/NXRiffSaveWindowV1.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/toolkit/NXStateButton.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

TEST(RiffPageWindow, LoadShowsTheBrowserAndSaveAsItsDialogCentredOnTheMainDisplay)
{
    removeSettings();
    Zorv3AudioProcessor processor;
    processor.getParameterList().animationOff = true;
    processor.waitUntilLoaded();
    std::unique_ptr<Zorv3AudioProcessorEditor> editor(
        static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);
    editor->pageButtons[Zorv3AudioProcessorEditor::riffIndex]->setToggleState(true, juce::sendNotificationSync);
    runFor(200);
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
