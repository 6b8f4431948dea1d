// The plug-in window's two desktop windows on a virtual display: the settings window and the sample
// editor open on top of the window and close by their header buttons or by their own close buttons;
// a host state the plug-in refuses shows its notice over the window.
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/toolkit/NXStateButton.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

TEST(EditorWindow, SettingsAndSampleEditorOpenOnTopAndCloseByTheirButtonsOrTheirOwnClose)
{
    removeSettings();
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    std::unique_ptr<Zorv3AudioProcessorEditor> editor(
        static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
    auto& e = *editor;
    e.setTopLeftPosition(10, 10);
    e.addToDesktop(0);
    e.setVisible(true);
    runFor(200);

    // Settings: opens centred on the window, on top, and fades in.
    e.settingsButton->triggerClick();
    runFor(350);
    // The fade runs on the animator's timer, which a loaded machine may call late.
    for (int wait = 0; wait < 30 && e.settingsWindow != nullptr && e.settingsWindow->getAlpha() < 1.0f; ++wait)
        runFor(100);
    ASSERT_NE(e.settingsWindow, nullptr);
    EXPECT_TRUE(e.settingsButton->getToggleState());
    EXPECT_TRUE(e.settingsWindow->isOnDesktop());
    EXPECT_TRUE(e.settingsWindow->isAlwaysOnTop());
    EXPECT_FLOAT_EQ(e.settingsWindow->getAlpha(), 1.0f);
    EXPECT_LE(e.settingsWindow->getScreenBounds().getCentre().getDistanceFrom(e.getScreenBounds().getCentre()), 2);
    e.settingsButton->triggerClick();
    runFor(50);
    EXPECT_EQ(e.settingsWindow, nullptr);
    EXPECT_FALSE(e.settingsButton->getToggleState());

    // Its own close button: it hides itself and the window deletes it.
    e.settingsButton->triggerClick();
    runFor(50);
    ASSERT_NE(e.settingsWindow, nullptr);
    e.settingsWindow->userTriedToCloseWindow();
    runFor(50);
    EXPECT_EQ(e.settingsWindow, nullptr);
    EXPECT_FALSE(e.settingsButton->getToggleState());

    // The sample editor, titled "Edit", closes by the button when nothing is unsaved.
    e.editorButton->triggerClick();
    runFor(100);
    ASSERT_NE(e.sampleEditorWindow, nullptr);
    EXPECT_EQ(e.sampleEditorWindow->getName(), "Edit");
    EXPECT_TRUE(e.sampleEditorWindow->isOnDesktop());
    EXPECT_TRUE(e.sampleEditorWindow->isAlwaysOnTop());
    e.editorButton->triggerClick();
    runFor(50);
    EXPECT_EQ(e.sampleEditorWindow, nullptr);
    EXPECT_FALSE(e.editorButton->getToggleState());

    // Both open when the host closes the window: they go with it.
    e.settingsButton->triggerClick();
    e.editorButton->triggerClick();
    runFor(100);
    EXPECT_NE(e.settingsWindow, nullptr);
    EXPECT_NE(e.sampleEditorWindow, nullptr);
    editor.reset();
    runFor(50);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}

TEST(EditorWindow, ARefusedHostStateShowsItsNoticeOverTheWindow)
{
    removeSettings();
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    ASSERT_EQ(processor.getLoadStatusText(), "Success");
    std::unique_ptr<Zorv3AudioProcessorEditor> editor(
        static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
    editor->setTopLeftPosition(10, 10);
    editor->addToDesktop(0);
    editor->setVisible(true);
    runFor(300);
    const auto box = Zorv3AudioProcessorEditor::errorBox.translated(10, 10);
    const auto before = screenshot(box);

    const char cut[] = "VC2!";
    processor.setStateInformation(cut, 4);
    runFor(300);
    const auto after = screenshot(box);
    ASSERT_TRUE(before.isValid() && after.isValid());
    int changed = 0, white = 0;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
        {
            const auto a = before.getPixelAt(x, y), b = after.getPixelAt(x, y);
            changed += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) > 30 ? 1 : 0;
            white += b.getBrightness() > 0.9f && b.getSaturation() < 0.1f ? 1 : 0;
        }
    EXPECT_GT(changed, box.getWidth() * box.getHeight() / 2) << "the notice's box covers its place";
    EXPECT_GT(white, 200) << "its text is drawn";
    editor.reset();
    removeSettings();
}
