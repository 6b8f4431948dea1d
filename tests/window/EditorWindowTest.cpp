// The plug-in window's two desktop windows on a virtual display: the settings window and the sample
// editor open on top of the window and close by their header buttons or by their own close buttons;
// the open sample editor follows the sample a played note starts; a host state the plug-in refuses
// shows its notice over the window.
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "engine/NXInstrument.h"
#include "gui/pages/settings/NXSampleEditor.h"
#include "gui/toolkit/NXStateButton.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
/** The processor's editor on the desktop at a point, once it has painted. */
std::unique_ptr<Zorv3AudioProcessorEditor> editorOnScreen(Zorv3AudioProcessor& processor, juce::Point<int> at)
{
    std::unique_ptr<Zorv3AudioProcessorEditor> editor(
        static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
    editor->setTopLeftPosition(at);
    editor->addToDesktop(0);
    editor->setVisible(true);
    runFor(300);
    return editor;
}
} // namespace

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

TEST(EditorWindow, TheOpenSampleEditorSelectsAndShowsTheRowOfEachPlayedSample)
{
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    Zorv3AudioProcessor processor;
    constexpr int blockSize = 512;
    ASSERT_TRUE(loadedAndPrepared(processor, 48000.0, blockSize));
    auto editor = editorOnScreen(processor, { 0, 0 });
    editor->editorButton->triggerClick();
    runFor(200);
    ASSERT_NE(editor->sampleEditorWindow, nullptr);
    auto& sampleEditor = *editor->sampleEditorWindow->editor;
    auto& table = *sampleEditor.table;
    ASSERT_GT(sampleEditor.getNumRows(), 0);

    // A host block starts the note and the next one ends it; the editor's refresh runs in between.
    const auto rowOf = [&](const NXSample* sample)
    {
        const auto& rows = sampleEditor.rows;
        const auto found =
            std::find_if(rows.begin(), rows.end(), [sample](const auto& r) { return r.second == sample; });
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    };
    const auto play = [&](int note)
    {
        const auto block = [&](const juce::MidiMessage& message)
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            midi.addEvent(message, 0);
            processor.processBlock(buffer, midi);
        };
        const auto& played = processor.getInstrument().lastSample;
        block(juce::MidiMessage::noteOn(1, note, juce::uint8 { 100 }));
        runUntil([&] { return table.isRowSelected(rowOf(played.load())); }); // the editor's refresh, on its timer
        block(juce::MidiMessage::noteOff(1, note));
        runFor(250);
        return played.load();
    };
    // The list starts at its top: the high string's notes come last, the low string's first.
    for (const int note : { 84, 41 })
    {
        SCOPED_TRACE(note);
        const int row = rowOf(play(note));
        ASSERT_GE(row, 0) << "the played sample is listed";
        if (note == 84)
            ASSERT_GT((row + 1) * table.getRowHeight(), table.getViewport()->getHeight())
                << "the row lies beyond the first screenful";
        EXPECT_TRUE(table.isRowSelected(row));
        EXPECT_EQ(table.getNumSelectedRows(), 1);
        const auto place = table.getRowPosition(row, true);
        EXPECT_TRUE(table.getViewport()->getBounds().contains(place)) << "scrolled into view";

        // On the screen the row wears the selection's colour (the brighter one under the pointer).
        const auto selected = [&](const juce::Image& shot)
        {
            const auto background = shot.getPixelAt(3, place.getHeight() / 2);
            return near(background, juce::Colour(0xffa2e2f6)) || near(background, juce::Colour(0xff66d0f4));
        };
        const auto shot = screenshotWhen(place.translated(table.getScreenX(), table.getScreenY()), selected);
        ASSERT_TRUE(shot.isValid());
        EXPECT_TRUE(selected(shot)) << shot.getPixelAt(3, place.getHeight() / 2).toDisplayString(false);
    }
    editor.reset();
}

TEST(EditorWindow, ARefusedHostStateShowsItsNoticeOverTheWindow)
{
    removeSettings();
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    ASSERT_EQ(processor.getLoadStatusText(), "Success");
    auto editor = editorOnScreen(processor, { 10, 10 });
    const auto box = Zorv3AudioProcessorEditor::errorBox.translated(10, 10);
    const auto before = screenshotOnceDrawn(*editor, box);

    const char cut[] = "VC2!";
    processor.setStateInformation(cut, 4);
    // The notice's box over its place, and its text: pixels changed, and white ones.
    const auto inked = [&](const juce::Image& after)
    {
        std::pair<int, int> changedAndWhite;
        for (int y = 0; y < box.getHeight(); ++y)
            for (int x = 0; x < box.getWidth(); ++x)
            {
                const auto a = before.getPixelAt(x, y), b = after.getPixelAt(x, y);
                changedAndWhite.first += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) > 30;
                changedAndWhite.second += b.getBrightness() > 0.9f && b.getSaturation() < 0.1f;
            }
        return changedAndWhite;
    };
    const auto shown = [&](const juce::Image& after)
    {
        const auto [changed, white] = inked(after);
        return changed > box.getWidth() * box.getHeight() / 2 && white > 200;
    };
    const auto after = screenshotWhen(box, shown); // the editor repaints itself: nothing here asks it to
    ASSERT_TRUE(before.isValid() && after.isValid());
    const auto [changed, white] = inked(after);
    EXPECT_GT(changed, box.getWidth() * box.getHeight() / 2) << "the notice's box covers its place";
    EXPECT_GT(white, 200) << "its text is drawn";
    editor.reset();
    removeSettings();
}
