// How a bound widget meets the parameter list and the shell: registration, the timer's refresh of
// changes made elsewhere, and the echo rule, with the real processor where the shell takes part.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "gui/toolkit/MultiParametersAutomationControl.h"
#include "gui/toolkit/NXKnob.h"
#include "shell/Zorv3AudioProcessor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace zorvtest;

namespace
{
/** A bound control that counts its refreshes. */
struct CountingControl : NXAutomationControl
{
    using NXAutomationControl::NXAutomationControl;
    // Counts and leaves the update flag alone, so a test decides itself when the flag is cleared.
    void update() override { ++updates; }
    int updates = 0;
};

// The same counter for a control that covers a run of ids; it shows how many visits one tick
// makes.
struct CountingGroup : MultiParametersAutomationControl
{
    using MultiParametersAutomationControl::MultiParametersAutomationControl;
    void update() override { ++updates; }
    int updates = 0;
};

// The real processor with a listener that logs what a host would hear, for the tests in which a
// widget, the parameter list and the shell act together.
class ShellBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        // The log must be taken off again before the processor goes, as TearDown does.
        processor->juce::AudioProcessor::addListener(&host);
    }
    void TearDown() override
    {
        processor->juce::AudioProcessor::removeListener(&host);
        processor.reset();
    }
    QOMParameterList& list() { return processor->getParameterList(); }
    /** A host automation write of a normalised value. */
    void automate(int id, float normalised) { processor->getParameters()[id]->setValue(normalised); }

    HostLog host;
    std::unique_ptr<Zorv3AudioProcessor> processor;
};

// The index the host log prints, so an edit of this parameter reads "value 2".
constexpr int masterVolume = 2;
} // namespace

TEST(ParameterBinding, AnUnboundWidgetIsNotRegisteredAndNeverRefreshed)
{
    FakeParameterList list;
    CountingControl unbound(nullptr, nullptr, -1);
    EXPECT_EQ(unbound.getParam(), nullptr);
    // Flags an id that no control shows, so the tick has to pass over empty entries.
    list.markEcho(5);
    list.serveControlUpdates();
    EXPECT_EQ(unbound.updates, 0);
    for (auto* control : list.controls)
        EXPECT_EQ(control, nullptr);
}

TEST(ParameterBinding, TheLaterOfTwoControlsOnOneIdWinsAndDestroyingEitherClearsTheEntry)
{
    FakeParameterList list;
    list.define(7, 0.0f, 1.0f, 0.5f);
    // Both orders are tried because the entry belongs to the second control: destroying the first
    // one, which no longer holds it, clears it all the same.
    for (bool destroyFirst : { true, false })
    {
        auto first = std::make_unique<CountingControl>(nullptr, &list, 7);
        auto second = std::make_unique<CountingControl>(nullptr, &list, 7);
        EXPECT_EQ(list.controls[7], second.get());
        (destroyFirst ? first : second).reset();
        EXPECT_EQ(list.controls[7], nullptr);

        // The survivor is alive but has lost its place in the table, so a flag on id 7 no longer
        // reaches it.
        auto& survivor = destroyFirst ? *second : *first;
        list.markEcho(7);
        list.serveControlUpdates();
        EXPECT_EQ(survivor.updates, 0) << "neither control is refreshed any more";
    }
}

TEST(ParameterBinding, TheTimerRefreshesFlaggedControlsUntilAGuiWriteClearsTheFlag)
{
    FakeParameterList list;
    list.define(3, 0.0f, 1.0f, 0.0f);
    list.define(4, 0.0f, 1.0f, 0.0f);
    CountingControl flagged(nullptr, &list, 3), quiet(nullptr, &list, 4);
    list.markEcho(3); // as the host or the audio thread does: a flag, no widget touched
    list.serveControlUpdates();
    // A second tick with no new flag: serving a control does not clear its flag, so the count goes
    // to two.
    list.serveControlUpdates();
    EXPECT_EQ(flagged.updates, 2) << "a flag nobody clears is served on every tick";
    EXPECT_EQ(quiet.updates, 0);
    // takeEcho reports the flag and clears it in one step, which is why the second call returns
    // false and the next tick leaves the count at two.
    EXPECT_TRUE(list.takeEcho(3)) << "the GUI write that follows is the echo and is dropped";
    EXPECT_FALSE(list.takeEcho(3)) << "the next write goes through";
    list.serveControlUpdates();
    EXPECT_EQ(flagged.updates, 2);
}

TEST(ParameterBinding, AFlagRaisedWhileNoControlShowsTheIdIsDropped)
{
    FakeParameterList list;
    list.define(9, 0.0f, 1.0f, 0.0f);
    list.markEcho(9); // editor closed
    list.serveControlUpdates();
    CountingControl opened(nullptr, &list, 9); // reads the current value itself
    EXPECT_FALSE(opened.needsUpdate());
    list.markEcho(9);
    // Takes over the entry while the first control is still alive and flagged; the new one must
    // start without the flag.
    CountingControl reopened(nullptr, &list, 9);
    EXPECT_FALSE(reopened.needsUpdate()) << "registration drops a flag raised before the control existed";
}

TEST(ParameterBinding, AMultiParameterControlIsVisitedOncePerIdOfItsRun)
{
    FakeParameterList list;
    {
        CountingGroup group(&list, 10, 14);
        // Both ends of the run count: ids 10 to 14 are five entries that point to one control.
        for (int id = 10; id <= 14; ++id)
            EXPECT_EQ(list.controls[static_cast<size_t>(id)], &group);
        EXPECT_EQ(group.getParamId(), -1);
        // One flagged id marks the whole control. The tick walks the table and meets that control
        // in five entries, hence five updates.
        list.markEcho(12);
        list.serveControlUpdates();
        EXPECT_EQ(group.updates, 5);
        // The flag sits on the control, so clearing it once silences all five entries.
        group.setNeedsUpdate(false);
        list.serveControlUpdates();
        EXPECT_EQ(group.updates, 5);
    }
    // The group was destroyed at the end of the block above and must have left none of its entries
    // behind.
    for (int id = 10; id <= 14; ++id)
        EXPECT_EQ(list.controls[static_cast<size_t>(id)], nullptr);
}

TEST_F(ShellBinding, AHostChangeReachesTheKnobOnTheNextTickWithoutGoingBackToTheHost)
{
    RecordingOwner owner;
    NXKnob knob(&owner, 0.01, nullptr, 0, &list(), masterVolume);
    const auto& record = *list().params[masterVolume];
    const double shown = knob.getValue();
    automate(masterVolume, 1.0f);
    EXPECT_EQ(knob.getValue(), shown) << "nothing moves before the tick";
    host.events.clear();

    // Calls the timer's callback directly, so the test does not wait for a real tick.
    processor->getController().timerCallback();
    EXPECT_NEAR(knob.getValue(), record.maxValue, 1e-6);
    // The knob has moved already, but its owner is told by a message that has to be pumped first.
    pumpMessages();
    ASSERT_FALSE(owner.changes.empty()) << "the owner hears of the refresh as a change message";
    EXPECT_EQ(owner.changes.front(), &knob);
    EXPECT_TRUE(owner.values.empty()) << "the slider's own listeners are not told";

    // The owner handles it like a user edit: that write is the echo, dropped, and clears the flag.
    processor->setParameterFromGUI(masterVolume, static_cast<float>(knob.getValue()));
    EXPECT_TRUE(host.events.isEmpty()) << host.events.joinIntoString(", ");
    EXPECT_FALSE(knob.needsUpdate());

    // The flag went with the dropped echo, so this write is taken as a user edit.
    processor->setParameterFromGUI(masterVolume, record.minValue);
    EXPECT_FLOAT_EQ(list().getParameter(masterVolume), record.minValue) << "the next user edit applies";
}

TEST_F(ShellBinding, HostAutomationFromAnotherThreadNeverTouchesTheWidget)
{
    // The host's thread only raises flags; the message thread alone reads and refreshes the knob
    // (the thread sanitizer checks that the two never share anything else).
    NXKnob knob(nullptr, 0.01, nullptr, 0, &list(), masterVolume);
    // Atomic because the host thread writes it while this thread polls it.
    std::atomic<bool> done { false };
    std::thread hostThread(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
                automate(masterVolume, static_cast<float>(i % 100) / 99.0f);
            done = true;
        });
    while (!done)
        list().serveControlUpdates();
    hostThread.join();
    // One more tick after the join, since the last write may have come after the loop's final
    // pass. That write is 99 / 99, the top of the range.
    list().serveControlUpdates();
    // The tolerance matches the knob's step of 0.01.
    EXPECT_NEAR(knob.getValue(), list().getParameter(masterVolume), 0.01);
}

TEST_F(ShellBinding, EachWrapperHearsAGuiEditOnceByItsOwnRules)
{
    // The wrapper type is injectable: the recording host shows each wrapper's reporting rule.
    struct Case
    {
        juce::AudioProcessor::WrapperType format;
        const char* events;
    };
    // No gesture is open here. Under VST3 the value goes out bare, while under LV2 the edit is
    // wrapped in a begin and an end of its own.
    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_VST3, "value 2" },
                           Case { juce::AudioProcessor::wrapperType_LV2, "begin 2, value 2, end 2" } })
    {
        NXHostKind kind;
        kind.format = c.format;
        processor->setHostKind(kind);
        NXKnob knob(nullptr, 0.01, nullptr, 0, &list(), masterVolume);
        host.events.clear();
        // The second case writes the minimum that the first already left, and a report is still
        // expected.
        processor->setParameterFromGUI(masterVolume, list().params[masterVolume]->minValue);
        EXPECT_EQ(host.events.joinIntoString(", "), c.events);
    }
}

TEST(ParameterBinding, ModifierRulesOfTheKnobFollowTheRecordsFlags)
{
    FakeParameterList list;
    int windows = 0;
    auto& opener = NXAutomationControl::automationWindowOpener();
    // The opener is shared by all controls. It is put back at the end because the replacement
    // refers to the local counter.
    const auto previous = opener;
    opener = [&](NXAutomationControl&) { ++windows; };

    // One press and what should come of it: the number of automation windows opened, and whether
    // the value goes back to its default.
    struct Case
    {
        juce::ModifierKeys mods;
        bool automatable, resettable;
        int windows;
        bool reset;
    };
    const auto right = juce::ModifierKeys::rightButtonModifier, ctrl = juce::ModifierKeys::ctrlModifier,
               alt = juce::ModifierKeys::altModifier, left = juce::ModifierKeys::leftButtonModifier;
    const Case cases[] = {
        { juce::ModifierKeys(right | ctrl), true, true, 1, false }, // Right/Alt is tested first
        { juce::ModifierKeys(left | alt), true, true, 1, false },
        { juce::ModifierKeys(right | ctrl), false, true, 0, true }, // not automatable: the Ctrl rule follows
        { juce::ModifierKeys(left | ctrl), true, false, 0, false }, // not resettable: nothing
        { juce::ModifierKeys(left | ctrl), true, true, 0, true },
    };
    for (const auto& c : cases)
    {
        windows = 0;
        // Defined anew for each case with default 2 and then moved to 7, so a reset shows as 2 and
        // an untouched knob as 7.
        auto& record = list.define(20, 0.0f, 10.0f, 2.0f, c.automatable, c.resettable);
        list.setParameter(20, 7.0f);
        NXKnob knob(nullptr, 1.0, nullptr, 0, &list, 20);
        knob.setBounds(0, 0, 40, 40);
        // The press and the release carry the same modifiers, and the expected count of one window
        // covers both.
        knob.mouseDown(mouseEvent(knob, c.mods));
        knob.mouseUp(mouseEvent(knob, c.mods));
        EXPECT_EQ(windows, c.windows);
        EXPECT_DOUBLE_EQ(knob.getValue(), c.reset ? record.defaultValue : 7.0);
    }
    // No list and an id of -1, so there is no record whose flags could allow a window. The counter
    // is still 0 from the last case.
    NXKnob unbound(nullptr, 1.0, nullptr, 0, nullptr, -1);
    unbound.setBounds(0, 0, 40, 40);
    unbound.mouseDown(mouseEvent(unbound, juce::ModifierKeys(right)));
    EXPECT_EQ(windows, 0) << "an unbound knob has no modifier rules";
    opener = previous;
}
