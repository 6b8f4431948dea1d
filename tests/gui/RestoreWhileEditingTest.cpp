// A host restores states on its own thread while the player clicks through the riff and strum
// pages: the restore and the editor's changes must never write the same field at once. Meant for
// the ThreadSanitizer build, which reports any such pair; elsewhere it checks that both sides finish
// and the last state restored is the one in force.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zorvtest;

namespace
{
/** Every control of a page a click reaches: toggles, boxes and sliders, all of them visible. */
struct PageControls
{
    std::vector<juce::Button*> toggles;
    std::vector<juce::ComboBox*> boxes;
    std::vector<juce::Slider*> sliders;

    void collect(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button != nullptr && button->getClickingTogglesState())
                toggles.push_back(button);
            else if (auto* box = dynamic_cast<juce::ComboBox*>(child); box != nullptr && box->getNumItems() > 1)
                boxes.push_back(box);
            else if (auto* slider = dynamic_cast<juce::Slider*>(child))
                sliders.push_back(slider);
            collect(*child);
        }
    }

    /** One click on each, with the notification a mouse click sends. */
    void clickAll(int round)
    {
        for (auto* toggle : toggles)
            toggle->setToggleState(!toggle->getToggleState(), juce::sendNotificationSync);
        for (auto* box : boxes)
            box->setSelectedItemIndex((round + 1) % box->getNumItems(), juce::sendNotificationSync);
        for (auto* slider : sliders)
            slider->setValue(round % 2 == 0 ? slider->getMaximum() : slider->getMinimum(), juce::sendNotificationSync);
    }
};

/** The processor's state with the riff's timing and a strum setting changed as a player would. */
juce::MemoryBlock stateWith(Zorv3AudioProcessor& processor, float sync, float quantize, float strumTime)
{
    auto& list = processor.getParameterList();
    list.setParameter(QOMParamId::riffSync, sync);
    list.setParameter(QOMParamId::riffQuantize, quantize);
    list.setParameter(QOMParamId::strumTime, strumTime);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}
} // namespace

TEST(RestoreWhileEditing, AHostRestoringOnItsThreadAndClicksOnTheRiffAndStrumPagesNeverMeet)
{
    removeSettings();
    ScriptedPrompter prompter;
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    processor.prepareToPlay(44100.0, 256);
    // One block from a thread of its own, as a host's audio thread: from then on the editor's
    // thread and the restoring thread are neither of them the audio thread. It lives to the end, so
    // that no later thread takes over its id.
    std::atomic<bool> blockDone { false }, testDone { false };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            processor.processBlock(buffer, midi);
            blockDone = true;
            while (!testDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    while (!blockDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    const auto first = stateWith(processor, 1.0f, 3.0f, 40.0f);
    const auto second = stateWith(processor, 0.0f, 5.0f, 70.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    auto& window = static_cast<Zorv3AudioProcessorEditor&>(*editor);
    PageControls controls;
    for (int index : { Zorv3AudioProcessorEditor::riffIndex, Zorv3AudioProcessorEditor::strumIndex })
        controls.collect(*window.page(index));
    ASSERT_FALSE(controls.toggles.empty());
    ASSERT_FALSE(controls.boxes.empty());
    ASSERT_FALSE(controls.sliders.empty());

    constexpr int restores = 12;
    std::atomic<bool> restoring { true };
    std::thread host(
        [&]
        {
            for (int k = 0; k < restores; ++k)
            {
                const auto& state = k % 2 == 0 ? second : first;
                processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            }
            processor.setStateInformation(second.getData(), static_cast<int>(second.getSize()));
            restoring = false;
        });
    int rounds = 0;
    while (restoring || rounds < 2)
    {
        controls.clickAll(rounds++);
        while (!prompter.open.empty())
            prompter.answer(0);
    }
    host.join();

    // Clicks after the last restore may have moved anything; a restore on its own sets the values.
    processor.setStateInformation(second.getData(), static_cast<int>(second.getSize()));
    auto& list = processor.getParameterList();
    EXPECT_EQ(list.getParameter(QOMParamId::riffSync), 0.0f);
    EXPECT_EQ(list.getParameter(QOMParamId::riffQuantize), 5.0f);
    EXPECT_EQ(list.getParameter(QOMParamId::strumTime), 70.0f);
    editor.reset();
    pumpMessages();
    testDone = true;
    audio.join();
}

// Without a library every restore starts a load of the state's set, which fails at once: the window
// paints its error box from the load's status on the message thread while the host's thread clears
// that status for the next load and the loading thread writes its verdict. The LV2 host restores
// without the message lock a VST3 host takes, so the painting and the restores meet there.
TEST(RestoreWhileEditing, TheWindowPaintsTheLoadStatusWhileAHostRestoresStatesOnItsThread)
{
    removeSettings();
    ScriptedPrompter prompter;
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    processor.prepareToPlay(44100.0, 256);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    editor->setVisible(true);

    std::atomic<bool> restoring { true };
    std::thread host(
        [&]
        {
            for (int k = 0; k < 40; ++k)
            {
                processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            restoring = false;
        });
    int paints = 0;
    while (restoring || paints < 2)
    {
        editor->createComponentSnapshot(editor->getLocalBounds());
        pumpMessages();
        ++paints;
    }
    host.join();
    processor.waitUntilLoaded();
    // The last load's verdict stands: the window shows why there is no sound.
    EXPECT_FALSE(processor.getLoadStatusText().isEmpty());
    EXPECT_NE(processor.getLoadStatusText(), "Success");
    editor.reset();
    pumpMessages();
}
