// What a musician reaches from the plug-in's window, on a virtual display and with nothing installed
// by the test: each preset bar's name opens the browser of its kind, a right-click on a knob opens
// the MIDI controller window, which goes when the host closes the plug-in's window.
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/amp/NXAmpPanel.h"
#include "gui/pages/fx/NXCompUIV1.h"
#include "gui/pages/fx/NXDelayUIV1.h"
#include "gui/pages/fx/NXEQUIV1.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/pages/fx/NXReverbUIV1.h"
#include "gui/pages/presets/PresetBar.h"
#include "gui/pages/presets/PresetBrowserKinds.h"
#include "gui/pages/tab/NXTabPanelV1.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXAutomationWindowV1.h"
#include "gui/toolkit/NXFileChooserWindow.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXStateButton.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
NXAutomationWindowV1* shownCCWindow()
{
    return desktopWindowOf<NXAutomationWindowV1>();
}

/** Whether the editor's animator still moves or fades the component. */
bool sliding(juce::Component& component)
{
    return juce::Desktop::getInstance().getAnimator().isAnimating(&component);
}

class EditorReach : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        editor.reset(static_cast<Zorv3AudioProcessorEditor*>(processor->createEditorIfNeeded()));
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        runFor(300);
    }
    void TearDown() override
    {
        editor.reset();
        runFor(50);
        processor.reset();
    }

    /** A right press and release on a control of the window, as the mouse gives them. */
    static void rightClick(juce::Component& control)
    {
        const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
        control.mouseDown(mouseEvent(control, right));
        control.mouseUp(mouseEvent(control, right));
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<Zorv3AudioProcessorEditor> editor;
};
} // namespace

TEST_F(EditorReach, EachPresetBarsNameOpensTheBrowserOfItsKind)
{
    auto& e = *editor;
    auto& fx = *e.fxPage->page;
    struct Case
    {
        const char* where;
        int page;
        PresetComponent* bar;
        PresetType kind;
    };
    const Case cases[] = {
        { "header", Zorv3AudioProcessorEditor::mainIndex, e.presetBar.get(), PresetGlobal },
        { "amp page", Zorv3AudioProcessorEditor::ampIndex, e.ampPage->presetBar.get(), PresetAmp },
        { "compressor", Zorv3AudioProcessorEditor::fxIndex, fx.compEditor->presetBar.get(), PresetFXComp },
        { "delay", Zorv3AudioProcessorEditor::fxIndex, fx.delayEditor->presetBar.get(), PresetFXEcho },
        { "EQ", Zorv3AudioProcessorEditor::fxIndex, fx.eqEditor->presetBar.get(), PresetFXEQ },
        { "reverb", Zorv3AudioProcessorEditor::fxIndex, fx.reverbEditor->presetBar.get(), PresetFXReverb },
    };
    auto& list = processor->getParameterList();
    for (const auto& c : cases)
    {
        e.pageButtons[static_cast<size_t>(c.page)]->triggerClick();
        runFor(100);
        ASSERT_NE(c.bar, nullptr) << c.where;
        ASSERT_NE(c.bar->loadingWindow_, nullptr) << c.where;
        auto& window = *c.bar->loadingWindow_;
        EXPECT_FALSE(window.isOnDesktop()) << c.where << ": no desktop window before it is asked for";
        c.bar->nameButton_->triggerClick();
        runFor(200);
        EXPECT_TRUE(window.isShowing()) << c.where;
        ASSERT_NE(window.content, nullptr) << c.where;
        EXPECT_EQ(&window.content->manager_, list.getPresetManager(c.kind)) << c.where;
        const bool global = dynamic_cast<GlobalPresetContent*>(window.content.get()) != nullptr;
        EXPECT_EQ(global, c.kind == PresetGlobal) << c.where;
        // The column titles are keys; the header shows their English texts.
        auto& header = window.content->table_->getHeader();
        EXPECT_EQ(juce::translate(header.getColumnName(2)), "Modified") << c.where;
        window.closeButtonPressed();
        runFor(50);
        EXPECT_FALSE(window.isVisible()) << c.where;
    }

    // The global browser's pickup filter lists the product's three sample sets.
    auto& global = dynamic_cast<GlobalPresetContent&>(*e.presetBar->loadingWindow_->content);
    juce::StringArray items;
    for (int i = 0; i < global.libBox_->getNumItems(); ++i)
        items.add(global.libBox_->getItemText(i));
    EXPECT_EQ(items.joinIntoString(", "), "All, Neck, Neck+Bridge, Bridge");
}

TEST_F(EditorReach, ARightClickOnAKnobOpensTheControllerWindowWhichGoesWithTheEditor)
{
    rightClick(*editor->pickAttackKnob);
    runFor(200);
    auto* window = shownCCWindow();
    ASSERT_NE(window, nullptr) << "a right-click opens the MIDI controller window";
    EXPECT_EQ(window->content_.control_, static_cast<NXAutomationControl*>(editor->pickAttackKnob.get()));
    EXPECT_TRUE(window->blocksEditor());
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0) << "a plug-in wrapper closes the editor at once";
    // While it is open, a click on another page's button changes nothing.
    const auto* page = editor->currentPage;
    const auto& ampButton = *editor->pageButtons[Zorv3AudioProcessorEditor::ampIndex];
    clickThroughPeer(*editor, editor->getLocalArea(&ampButton, ampButton.getLocalBounds()).getCentre());
    EXPECT_EQ(editor->currentPage, page);
    window->content_.table_->selectRow(7);
    window->repaint();
    runFor(100);

    // The host closes the plug-in's window while the controller window is open.
    juce::Component::SafePointer<NXAutomationWindowV1> open(window);
    editor.reset();
    runFor(200);
    EXPECT_EQ(open.getComponent(), nullptr);
    EXPECT_EQ(shownCCWindow(), nullptr);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}

// A question keeps the editor from clicks until it is answered, without the framework's modal state:
// the sample editor's cross, clicked while its window holds unsaved tune edits, asks first.
TEST_F(EditorReach, AQuestionHoldsTheEditorUntilItIsAnswered)
{
    auto& e = *editor;
    const auto centreOf = [&](juce::Component& c) { return e.getLocalArea(&c, c.getLocalBounds()).getCentre(); };
    clickThroughPeer(e, centreOf(*e.editorButton));
    runFor(150);
    ASSERT_NE(e.sampleEditorWindow, nullptr) << "the button opens the sample editor";
    processor->getParameterList().tuneFileSaved = false; // as an edit in it leaves the tune file
    auto& tuneWindow = *e.sampleEditorWindow;
    tuneWindow.setTopLeftPosition(0, e.getBottom() + 20); // moved off the page buttons, as a musician might
    ASSERT_NE(tuneWindow.getCloseButton(), nullptr);
    auto& cross = *tuneWindow.getCloseButton();
    clickThroughPeer(tuneWindow, tuneWindow.getLocalArea(&cross, cross.getLocalBounds()).getCentre());
    runFor(150);
    auto* alert = desktopWindowOf<NXAlertWindow>();
    ASSERT_NE(alert, nullptr) << "closing the sample editor over unsaved edits asks first";
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0) << "a plug-in wrapper closes the editor at once";
    const auto* page = e.currentPage;
    clickThroughPeer(e, centreOf(*e.pageButtons[Zorv3AudioProcessorEditor::ampIndex]));
    EXPECT_EQ(e.currentPage, page) << "the editor takes no click while the question is open";
    auto& cancel = *alert->cancelButton;
    clickThroughPeer(*alert, alert->getLocalArea(&cancel, cancel.getLocalBounds()).getCentre());
    EXPECT_EQ(desktopWindowOf<NXAlertWindow>(), nullptr);
    EXPECT_NE(e.sampleEditorWindow, nullptr) << "Cancel keeps the edits";
    clickThroughPeer(e, centreOf(*e.pageButtons[Zorv3AudioProcessorEditor::ampIndex]));
    EXPECT_NE(e.currentPage, page) << "once answered, the editor takes clicks again";
}

// Without a chooser program the product shows its own chooser, held modal to the editor the same
// way: the tab page's load button opens it; a chosen file reaches the page, Cancel nothing, and the
// host may close the plug-in's window while it is open.
TEST_F(EditorReach, AFileChooserHoldsTheEditorAndGoesWithIt)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a chooser program is installed: it runs in a process of its own";
    auto& e = *editor;
    const auto centreOf = [](juce::Component& top, juce::Component& c)
    { return top.getLocalArea(&c, c.getLocalBounds()).getCentre(); };
    const auto ampCentre = centreOf(e, *e.pageButtons[Zorv3AudioProcessorEditor::ampIndex]);
    const auto tabCentre = centreOf(e, *e.pageButtons[Zorv3AudioProcessorEditor::tabIndex]);
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto notATab = folder.getFile().getChildFile("not a tab.gp5");
    ASSERT_TRUE(notATab.replaceWithText("plain text"));

    const auto open = [&]() -> NXFileChooserWindow*
    {
        clickThroughPeer(e, tabCentre);
        runUntil([&] { return e.currentPage == e.tabPage.get() && !sliding(*e.tabPage); }); // the page slides in
        auto& load = *dynamic_cast<NXTabPanelV1&>(*e.tabPage).loadButton;
        clickThroughPeer(e, centreOf(e, load));
        runFor(150);
        auto* chooser = desktopWindowOf<NXFileChooserWindow>();
        if (chooser != nullptr)
        {
            chooser->browser.setRoot(folder.getFile());
            // The browser lists the folder on a thread of its own, then shows the list.
            runUntil([&] { return !chooser->browser.getDisplayComponent()->directoryContentsList.isStillLoading(); });
            runFor(50);
        }
        return chooser;
    };
    const auto click = [](juce::Component& window, juce::Component& c)
    { clickThroughPeer(window, window.getLocalArea(&c, c.getLocalBounds()).getCentre()); };

    // Cancel: the window goes, nothing is loaded, the editor takes clicks again.
    auto* chooser = open();
    ASSERT_NE(chooser, nullptr) << "the load button opens the chooser";
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0)
        << "a plug-in wrapper closes the editor at once";
    EXPECT_EQ(chooser->getName(), "Load Tab");
    EXPECT_FALSE(chooser->browser.isSaveMode());
    // On the screen in the dialogs' look: the white panel beside the browser, and without a
    // compositor the dialogs' opaque backdrop outside it.
    const auto shot = screenshotOnceDrawn(*chooser);
    ASSERT_TRUE(shot.isValid());
    const auto beside = shot.getPixelAt(15, chooser->getHeight() / 2);
    EXPECT_TRUE(near(beside, juce::Colour(0xfff6f6f6), 3)) << beside.toDisplayString(true);
    if (chooser->isOpaque())
        EXPECT_TRUE(near(shot.getPixelAt(2, 2), juce::Colour(WhiteComponent::opaqueBackdrop), 8));
    // The name field is drawn as a field: a frame around a white ground, unlike the panel around it.
    juce::TextEditor* nameField = nullptr;
    for (auto* child : chooser->browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*>(child))
            nameField = field;
    ASSERT_NE(nameField, nullptr);
    const auto field = chooser->getLocalArea(nameField, nameField->getLocalBounds());
    const auto frame = shot.getPixelAt(field.getX() + field.getWidth() / 2, field.getY());
    EXPECT_TRUE(near(frame, juce::Colour(0xffc8c8c8), 8) || near(frame, juce::Colour(0xff00b0ec), 8))
        << "the name field's frame: " << frame.toDisplayString(true);
    EXPECT_TRUE(near(shot.getPixelAt(field.getRight() - 20, field.getCentreY()), juce::Colours::white, 3))
        << "the name field's ground";
    const auto* page = e.currentPage;
    clickThroughPeer(e, ampCentre);
    EXPECT_EQ(e.currentPage, page) << "the editor takes no click while the chooser is open";
    click(*chooser, *chooser->cancelButton);
    runFor(50);
    EXPECT_EQ(desktopWindowOf<NXFileChooserWindow>(), nullptr);
    EXPECT_EQ(desktopWindowOf<NXAlertWindow>(), nullptr) << "Cancel answers with no file";
    clickThroughPeer(e, ampCentre);
    EXPECT_NE(e.currentPage, page) << "once answered, the editor takes clicks again";

    // A chosen file reaches the page, which tells that it is no tab.
    chooser = open();
    ASSERT_NE(chooser, nullptr);
    chooser->browser.setFileName(notATab.getFileName());
    runFor(100);
    ASSERT_TRUE(chooser->okButton->isEnabled()) << "a file of the patterns is selected";
    EXPECT_EQ(chooser->chosenFile(), notATab);
    click(*chooser, *chooser->okButton);
    runFor(100);
    EXPECT_EQ(desktopWindowOf<NXFileChooserWindow>(), nullptr);
    auto* failed = desktopWindowOf<NXAlertWindow>();
    ASSERT_NE(failed, nullptr) << "the page got the file and could not read it";
    click(*failed, *failed->okButton);
    runFor(50);

    // The host closes the plug-in's window while the chooser is open: the chooser goes with it.
    ASSERT_NE(open(), nullptr);
    editor.reset();
    runFor(200);
    EXPECT_EQ(desktopWindowOf<NXFileChooserWindow>(), nullptr);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}

// A save chooser asks through the product's alert before it answers with a file that exists; the
// question holds the chooser as well as the editor.
TEST_F(EditorReach, ASaveChooserAsksBeforeReplacingAFile)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a chooser program is installed: it runs in a process of its own";
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto existing = folder.getFile().getChildFile("kept.tun");
    ASSERT_TRUE(existing.replaceWithText("tune"));
    NXPrompter::FileRequest request;
    request.title = "Save to";
    request.start = folder.getFile();
    request.patterns = "*.tun";
    request.saving = true;
    std::vector<juce::File> answers;
    NXPrompter::get().chooseFile(request, [&](juce::File file) { answers.push_back(file); });
    runFor(300);
    auto* chooser = desktopWindowOf<NXFileChooserWindow>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->browser.isSaveMode());
    chooser->browser.setFileName(existing.getFileName());
    runFor(100);
    const auto click = [](juce::Component& window, juce::Component& c)
    { clickThroughPeer(window, window.getLocalArea(&c, c.getLocalBounds()).getCentre()); };

    for (const bool replace : { false, true })
    {
        click(*chooser, *chooser->okButton);
        auto* question = desktopWindowOf<NXAlertWindow>();
        ASSERT_NE(question, nullptr) << "the file exists: the chooser asks first";
        EXPECT_TRUE(question->messageText.contains(existing.getFullPathName()));
        click(*chooser, *chooser->cancelButton);
        EXPECT_TRUE(answers.empty()) << "the question holds the chooser";
        click(*question, replace ? static_cast<juce::Component&>(*question->okButton) : *question->cancelButton);
        runFor(50);
        EXPECT_EQ(desktopWindowOf<NXAlertWindow>(), nullptr);
    }
    EXPECT_EQ(desktopWindowOf<NXFileChooserWindow>(), nullptr);
    EXPECT_EQ(answers, std::vector<juce::File> { existing }) << "answered once, with the file, after yes";
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(EditorReach, TheEffectsPageDrawsOnlyWhileSeenAndTheOpenGLSwitchActsAtOnce)
{
    if (!OpenGLComponent::isOpenGLUsable())
        GTEST_SKIP() << "this display has no GLX";
    auto& e = *editor;
    const auto frames = [&] { return e.fxPage->page->getFramesRendered(); };
    const auto framesDuring = [&](int milliseconds)
    {
        const int before = frames();
        runFor(milliseconds);
        return frames() - before;
    };
    // Until no frame comes for a while: one the render thread began before the page was hidden or
    // had drawn what it showed lands late on a loaded machine. A page that never rests never gets there.
    const auto rest = [&] { runUntil([&] { return framesDuring(200) == 0; }); };
    const auto drawing = [&] { return e.fxPage->isOpenGLDrawing() && frames() > 0; };
    const auto show = [&](int page)
    { e.pageButtons[static_cast<size_t>(page)]->setToggleState(true, juce::sendNotificationSync); };

    show(Zorv3AudioProcessorEditor::fxIndex);
    runUntil(drawing); // the page attaches 300 ms after it shows
    ASSERT_TRUE(e.fxPage->isOpenGLDrawing());
    EXPECT_GT(frames(), 0) << "the shown page draws";
    rest();
    // Nothing moves (no audio runs): no frame is due, whatever the display could do.
    EXPECT_LE(framesDuring(1000), 2) << "an idle page draws nothing";
    const auto pace = OpenGLComponent::maxFramesPerSecond;
    EXPECT_EQ(pace, 30);

    // Another page shown, or the host's window hidden: no frame at all.
    show(Zorv3AudioProcessorEditor::mainIndex);
    rest();
    EXPECT_EQ(framesDuring(500), 0) << "a hidden page draws no frame";
    show(Zorv3AudioProcessorEditor::fxIndex);
    runUntil(drawing);
    e.setVisible(false);
    rest();
    EXPECT_EQ(framesDuring(500), 0) << "a page in a hidden window draws no frame";
    e.setVisible(true);
    runFor(800);

    // OpenGL switched off in the settings: the page is rebuilt in software at once, in its place.
    writeSettings("info", {}); // the settings file the switch writes into
    e.settingsButton->triggerClick();
    runFor(400);
    ASSERT_NE(e.settingsWindow, nullptr);
    auto& display = *e.settingsWindow->displayPage;
    display.disableOpenGLButton->triggerClick();
    runUntil([&] { return !e.fxPage->isBuiltWithOpenGL(); }); // the controller's next refresh
    EXPECT_FALSE(e.fxPage->isBuiltWithOpenGL());
    EXPECT_TRUE(e.fxPage->isVisible());
    EXPECT_EQ(e.fxPage->getPosition(), juce::Point<int>(0, Zorv3AudioProcessorEditor::halfHeight));
    display.disableOpenGLButton->triggerClick();
    runUntil([&] { return e.fxPage->isBuiltWithOpenGL() && e.fxPage->isOpenGLDrawing(); });
    EXPECT_TRUE(e.fxPage->isBuiltWithOpenGL());
    EXPECT_TRUE(e.fxPage->isOpenGLDrawing()) << "and back on, drawing again";
}

TEST_F(EditorReach, WithoutACompositorTheSettingsWindowAndTheTooltipsAreOpaque)
{
    if (juce::Desktop::canUseSemiTransparentWindows())
        GTEST_SKIP() << "this display composites: transparent windows show what lies beneath";
    auto& e = *editor;
    EXPECT_TRUE(e.tooltipWindow->isOpaque());
    e.settingsButton->triggerClick();
    runUntil([&] { return e.settingsWindow != nullptr && !sliding(*e.settingsWindow); }); // its fade-in
    ASSERT_NE(e.settingsWindow, nullptr);
    EXPECT_TRUE(e.settingsWindow->isOpaque());
    // The corner outside the rounded panel, where a transparent window shows black.
    const auto shot = screenshotOnceDrawn(*e.settingsWindow);
    ASSERT_TRUE(shot.isValid());
    EXPECT_TRUE(near(shot.getPixelAt(2, 2), juce::Colour(WhiteComponent::opaqueBackdrop), 8))
        << shot.getPixelAt(2, 2).toDisplayString(true);
}
