/*
 * Checks what a host sees of the processor's parameters and which changes it is told about. Values
 * arrive by three roads: the host sets a normalised value on its own parameter object, the editor
 * calls setParameterFromGUI with a real value, and the audio thread calls setParameterFromAudio,
 * whose reports wait for flushHostReports. All three end in the same parameter list, which the
 * tests read back, while a listener on the processor records the reports and gestures sent out.
 * The format set with setHostKind decides how many of these are sent and whether host values are
 * taken during a gesture.
 */
#include "TestEnvironment.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "shell/NXHostParameter.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
/** Records what the processor reports to the host. */
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        // Kept in order of arrival with the normalised value, so a test can tell by place in the
        // list which batch a report belongs to.
        changes.push_back({ index, value });
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // Counts the beginnings of gestures; their ends are not recorded.
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<std::pair<int, float>> changes;
    int gestures = 0;
};

class HostParameterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->juce::AudioProcessor::addListener(&host);
    }
    void TearDown() override
    {
        // The recorder is taken off while the processor still exists; the call needs a live
        // processor.
        processor->juce::AudioProcessor::removeListener(&host);
        processor.reset();
    }

    // Holds for ids 0 to 324 only. Internal ids such as 412 have no host parameter, so they are
    // read through list() instead.
    juce::AudioProcessorParameter& hostParameter(int id) { return *processor->getParameters()[id]; }
    QOMParameterList& list() { return processor->getParameterList(); }

    /** A bound control with nothing to show: the flag of its id is what the test reads. */
    struct BoundControl : NXAutomationControl
    {
        using NXAutomationControl::NXAutomationControl;
        void update() override {}
    };

    HostRecorder host;
    std::unique_ptr<Zorv3AudioProcessor> processor;
};
} // namespace

TEST_F(HostParameterTest, HostSeesTheFirst325ParametersByTheirShortNames)
{
    const auto& parameters = processor->getParameters();
    ASSERT_EQ(parameters.size(), 325);
    int automatable = 0;
    for (int id = 0; id < parameters.size(); ++id)
    {
        EXPECT_EQ(parameters[id]->getName(100), list().params[static_cast<size_t>(id)]->shortName);
        auto* named = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[id]);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->paramID, "p" + juce::String(id)) << "formats that name parameters need unique names";
        // Parameters that cannot be automated are still listed to the host, which is why 218 of
        // the 325 are counted here rather than all.
        automatable += parameters[id]->isAutomatable() ? 1 : 0;
    }
    EXPECT_EQ(automatable, 218);
    EXPECT_EQ(hostParameter(324).getName(6), "M-Rele");
}

TEST_F(HostParameterTest, HostValuesAreNormalisedAndShowTheValueInForce)
{
    EXPECT_FLOAT_EQ(hostParameter(0).getValue(), 0.3f) << "the host reads the default, not 0";
    EXPECT_FLOAT_EQ(hostParameter(0).getDefaultValue(), 0.3f);
    EXPECT_EQ(hostParameter(0).getCurrentValueAsText(), "0.60");

    hostParameter(324).setValue(1.0f);
    EXPECT_FLOAT_EQ(list().getParameter(324), 9000);
    EXPECT_FLOAT_EQ(hostParameter(324).getValue(), 1.0f);
    EXPECT_EQ(hostParameter(324).getCurrentValueAsText(), "9000");

    EXPECT_EQ(hostParameter(15).getText(1.0f, 0), "11");
    // Parameter 15 runs from 0 to 11, so the text "7" becomes about 0.636 and must come back as
    // exactly 7 frets.
    EXPECT_FLOAT_EQ(list().params[15]->deNormalize(hostParameter(15).getValueForText("7")), 7);
    EXPECT_FLOAT_EQ(hostParameter(9).getValueForText("On"), 1.0f);
}

TEST_F(HostParameterTest, EditorChangesOfAutomatableParametersReachTheHostOnce)
{
    processor->setParameterFromGUI(2, 1.5f);
    EXPECT_FLOAT_EQ(list().getParameter(2), 1.5f);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].first, 2);
    // The editor hands over the real value and the host gets the normalised one: 1.5 in a range of
    // 0 to 2 is 0.75.
    EXPECT_FLOAT_EQ(host.changes[0].second, 0.75f);
    EXPECT_EQ(host.gestures, 1);

    processor->setParameterFromGUI(7, 1.0f);
    EXPECT_FLOAT_EQ(list().getParameter(7), 1.0f);
    EXPECT_EQ(host.changes.size(), 1u) << "a parameter the host cannot automate is not reported";

    // Ids from 325 up lie outside the host's list: the value is stored, and the count of reports
    // stays at one.
    processor->setParameterFromGUI(412, 432.0f);
    processor->setParameterFromGUI(462, 1.0f);
    EXPECT_FLOAT_EQ(list().getParameter(412), 432);
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(HostParameterTest, AudioThreadChangesTakeTheHostRoadWhenAutomatable)
{
    // An automatable id takes a normalised value on this road, so 0.25 becomes 0.5 in the range 0
    // to 2. The value applies at once, but the report waits for the flush.
    processor->setParameterFromAudio(2, 0.25f);
    EXPECT_FLOAT_EQ(list().getParameter(2), 0.5f) << "a normalised value, applied by the host road at once";
    EXPECT_TRUE(host.changes.empty()) << "the audio thread never tells the host itself";
    processor->flushHostReports();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_FLOAT_EQ(host.changes[0].second, 0.25f);
    EXPECT_FLOAT_EQ(list().getParameter(2), 0.5f) << "the report's echo is not applied again";

    processor->setParameterFromAudio(410, 1.0f);
    EXPECT_TRUE(list().isOn(410)) << "internal ids take real values directly";
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(HostParameterTest, EachFormatReportsChangesByItsOwnRules)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType format;
        bool takesNoGestureFromAudio;
        int editorGestures, editorReports; // automatable 2, then non-automatable 7, from the editor
        int audioGestures;                 // automatable 2 from the audio thread
    };
    // Under VST3 the editor's changes open no gesture, and parameter 7 is reported although it is
    // not automatable, which makes two reports. The other formats open one gesture and report
    // parameter 2 alone. The flag takes away only the gesture of the audio thread's change.
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, false, 0, 2, 1 },
        { juce::AudioProcessor::wrapperType_VST3, true, 0, 2, 0 },
        { juce::AudioProcessor::wrapperType_AudioUnit, false, 1, 1, 1 },
        { juce::AudioProcessor::wrapperType_AAX, false, 1, 1, 1 },
        { juce::AudioProcessor::wrapperType_LV2, false, 1, 1, 1 },
    };
    for (const auto& c : cases)
    {
        // One processor serves all the rows, so the format is switched and the recorder emptied
        // before each of them.
        processor->setHostKind({ c.format, c.takesNoGestureFromAudio });
        host.changes.clear();
        host.gestures = 0;
        processor->setParameterFromGUI(2, 1.5f);
        processor->setParameterFromGUI(7, 1.0f);
        EXPECT_EQ(host.gestures, c.editorGestures) << c.format;
        EXPECT_EQ(static_cast<int>(host.changes.size()), c.editorReports) << c.format;

        host.gestures = 0;
        processor->setParameterFromAudio(2, 0.25f);
        processor->flushHostReports();
        EXPECT_EQ(host.gestures, c.audioGestures) << c.format;
        EXPECT_FLOAT_EQ(list().getParameter(2), 0.5f) << c.format;
    }
}

TEST_F(HostParameterTest, HostValuesDuringAGestureAreDroppedOnlyUnderVst3)
{
    auto& param = *list().params[2];
    for (const auto format : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_AudioUnit })
    {
        processor->setHostKind({ format, false });
        processor->setParameterFromGUI(2, 0.5f);
        // Set by hand to stand for a control being dragged. The host's 1.0 would mean 2.0: VST3
        // keeps the editor's 0.5, while Audio Unit takes the 2.0.
        param.gestureOpen = true;
        hostParameter(2).setValue(1.0f);
        param.gestureOpen = false;
        EXPECT_FLOAT_EQ(list().getParameter(2), format == juce::AudioProcessor::wrapperType_VST3 ? 0.5f : 2.0f)
            << format;
    }
    // The host's echo of a change being reported is always ignored.
    param.notifyingHost = true;
    // The value is still 2.0 from the Audio Unit round, the last in the loop, so an echo that was
    // applied would show as 0.
    hostParameter(2).setValue(0.0f);
    param.notifyingHost = false;
    EXPECT_FLOAT_EQ(list().getParameter(2), 2.0f);
}

TEST_F(HostParameterTest, ABoundControlIgnoresTheEchoOfChangesMadeElsewhere)
{
    // Without an editor no control is bound: nothing to mark.
    hostParameter(2).setValue(0.25f);
    // Must apply at once. A mark left by the host's change with no control bound would swallow
    // this real edit.
    processor->setParameterFromGUI(2, 1.5f);
    EXPECT_FLOAT_EQ(list().getParameter(2), 1.5f);

    BoundControl knob(nullptr, &list(), 2);
    hostParameter(2).setValue(0.25f);
    EXPECT_TRUE(knob.needsUpdate());
    // 0.5 is the host's 0.25 in real terms. This call uses up the mark, so the 1.5 that follows
    // counts as an edit by the user.
    processor->setParameterFromGUI(2, 0.5f); // the knob catching up with the host's value
    EXPECT_FALSE(knob.needsUpdate());
    processor->setParameterFromGUI(2, 1.5f);
    EXPECT_FLOAT_EQ(list().getParameter(2), 1.5f) << "the next real change applies";

    BoundControl internal(nullptr, &list(), 409);
    processor->setParameterFromAudio(409, 1.0f);
    EXPECT_TRUE(internal.needsUpdate()) << "audio-thread changes of internal ids are echoes too";
}

TEST_F(HostParameterTest, LV2NamesSortInIndexOrderWhileOtherFormatsKeepTheirs)
{
    // LV2 hosts list parameters sorted by name; VST3 derives the ids that sessions keep from the name.
    const NXHostKind lv2 { juce::AudioProcessor::wrapperType_LV2 };
    const NXHostKind vst3 { juce::AudioProcessor::wrapperType_VST3 };
    juce::StringArray names;
    for (int id = 0; id < 325; ++id)
        names.add(NXHostParameter::identifierFor(id, lv2));
    auto sorted = names;
    // Sorted as text, "p10" would come before "p7"; padding to three digits gives "p007" before
    // "p010" and keeps the order of the indices.
    sorted.sort(false);
    EXPECT_EQ(sorted, names);
    EXPECT_EQ(names[7], "p007");
    EXPECT_EQ(NXHostParameter::identifierFor(7, vst3), "p7");
    EXPECT_EQ(NXHostParameter::identifierFor(324, vst3), "p324");
}

TEST_F(HostParameterTest, HostsSeeRealRangesUnitsSwitchesAndChoices)
{
    struct Case
    {
        int id;
        float lo, hi, realDefault;
        const char* unit;
        bool discrete, boolean;
        int steps; // 0: continuous
        const char* firstText;
    };
    // Step counts include both ends: 0 to 11 frets makes 12 steps, and 50 to 9000 ms makes 8951. A
    // switch registered with an empty range must still appear as 0 to 1 with two steps.
    const Case cases[] = {
        { 2, 0, 2, 0.9f, "", false, false, 0, "0.00" },          // M-Master Vol
        { 8, 10, 50, 15, "ms", false, false, 0, "10.00" },       // M-Doubling Wid
        { 9, 0, 1, 0, "", true, true, 2, "Off" },                // M-Doubling Tog (registered -1..-1)
        { 13, 0, 1, 1, "", true, true, 2, "Off" },               // M-Fret Sound, on by default
        { 15, 0, 11, 0, "frets", true, false, 12, "0" },         // M-Capo
        { 83, 20, 20000, 1000, "Hz", false, false, 0, "20.00" }, // FX-EQ-Freq1 (logarithmic)
        { 300, -2, 0, 0, "semitones", true, false, 3, "-2" },    // Str 6 Tuner
        { 323, -99, 0, 0, "dB", false, false, 0, "-99.00" },     // M-Sustain DB
        { 324, 50, 9000, 50, "ms", true, false, 8951, "50" },    // M-Release Time
        { 46, 0, 1, 0, "", true, false, 1, "0" }, // R-Metronome Snd: one value, a range hosts can divide by
    };
    for (const auto& c : cases)
    {
        // The cast is to a reference, so a parameter of another type throws and fails the test
        // instead of giving a null pointer.
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&>(hostParameter(c.id));
        const auto& range = parameter.getNormalisableRange();
        EXPECT_EQ(range.start, c.lo) << c.id;
        EXPECT_EQ(range.end, c.hi) << c.id;
        EXPECT_FLOAT_EQ(parameter.convertFrom0to1(parameter.getDefaultValue()), c.realDefault) << c.id;
        EXPECT_EQ(parameter.getLabel(), c.unit) << c.id;
        EXPECT_EQ(parameter.isDiscrete(), c.discrete) << c.id;
        EXPECT_EQ(parameter.isBoolean(), c.boolean) << c.id;
        if (c.steps > 0)
            EXPECT_EQ(parameter.getNumSteps(), c.steps) << c.id;
        // The host's steps are the parameter's own values, and its texts the plug-in's.
        EXPECT_EQ(parameter.getText(0.0f, 0), c.firstText) << c.id;
    }
    auto& log = dynamic_cast<juce::RangedAudioParameter&>(hostParameter(83));
    // On a logarithmic range the middle is the geometric mean, the root of 20 times 20000, about
    // 632.5 Hz. In the same way 1000 Hz lies at ln 50 / ln 1000, about 0.566.
    EXPECT_NEAR(log.convertFrom0to1(0.5f), 632.5f, 0.1f);
    EXPECT_NEAR(log.convertTo0to1(1000.0f), 0.566f, 0.001f);
    auto& steps = dynamic_cast<juce::RangedAudioParameter&>(hostParameter(15));
    for (int value = 0; value <= 11; ++value)
        EXPECT_FLOAT_EQ(steps.convertFrom0to1(static_cast<float>(value) / 11.0f), static_cast<float>(value));
}

TEST_F(HostParameterTest, AnLV2HostIsToldEveryValueWhenPreparedAndAfterARestoredState)
{
    juce::MemoryBlock state;
    processor->setParameterFromGUI(2, 1.5f);
    processor->getStateInformation(state);

    for (const auto format : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        processor->setHostKind({ format, false });
        // Differs from the saved 1.5, so the value told on preparing (0.25) and the one told after
        // the restore (0.75) can be told apart.
        processor->setParameterFromGUI(2, 0.5f);
        // Drops the report of the editor change just made, leaving only what preparing and
        // restoring send.
        host.changes.clear();
        processor->prepareToPlay(48000.0, 256);
        processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        processor->waitUntilLoaded();
        if (format != juce::AudioProcessor::wrapperType_LV2)
        {
            EXPECT_TRUE(host.changes.empty()) << "hosts that ask for values get no reports to record";
            continue;
        }
        // Two full batches of 325. The check stops the test if the count is wrong, since the lines
        // below index into both batches.
        ASSERT_EQ(host.changes.size(), 650u) << "every value, once prepared and once restored";
        // The second batch is compared with what the host would read now, using the index each
        // report carries.
        for (size_t i = 325; i < 650; ++i)
            EXPECT_FLOAT_EQ(host.changes[i].second, hostParameter(host.changes[i].first).getValue());
        EXPECT_EQ(host.changes[2].first, 2);
        EXPECT_FLOAT_EQ(host.changes[0].second, 0.3f) << "prepared: the default of M-Mic 1 Vol";
        EXPECT_FLOAT_EQ(host.changes[2].second, 0.25f) << "prepared: the value then in force";
        EXPECT_FLOAT_EQ(host.changes[325 + 2].second, 0.75f) << "restored: the saved value";
    }
}
