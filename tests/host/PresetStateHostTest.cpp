// A host project saved with a tuned sound reopens identical through each built plug-in: the same
// state bytes and the same rendered audio. (What the state holds is checked in tests/state.)

#include "Builds.h"
#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>

namespace
{
using zorvtest::Build;

/** A sound far from the defaults (amp, effects, chords, a pattern, capo, learn map, set; the
    sustain articulation, the one the small library holds), as the default global preset that a
    new instance starts with. */
juce::File writeTunedDefaultPreset()
{
    auto preset = zorvtest::productFolder().getChildFile("Presets/Default.zorvstate");
    preset.getParentDirectory().createDirectory();
    preset.replaceWithText(
        "<QEF_STATE Name=\"Tuned\"><Articulation Value=\"Sus\"/><Position Value=\"5\"/>"
        "<Pattern ID=\"1\"><Note Note=\"76\" Velocity=\"90\" Begin=\"1\" End=\"2\"/></Pattern>"
        "<Control ID=\"21\" Parameter=\"M-Pan\"/>"
        "<Parameter Name=\"M-Capo\" Value=\"2\"/><Parameter Name=\"AMP-Type-Index\" Value=\"Lead 800\"/>"
        "<Parameter Name=\"FX-Comp-Toggle\" Value=\"1\"/><Parameter Name=\"FX-Reverb-Size\" Value=\"60\"/>"
        "<Parameter Name=\"S-Chord Root 3\" Value=\"7\"/><Parameter Name=\"Sound Mode\" Value=\"DI\"/>"
        "<DBName Value=\"ZORVBt\"/></QEF_STATE>");
    return preset;
}

juce::AudioBuffer<float> renderPhrase(OfflineHost& host)
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (int k = 0; k < 3; ++k)
    {
        track.addEvent(zorvtest::at(k * 240, juce::MidiMessage::noteOn(1, 52 + 5 * k, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(k * 240 + 200, juce::MidiMessage::noteOff(1, 52 + 5 * k)));
    }
    RenderResult result;
    EXPECT_TRUE(host.render(zorvtest::songFrom(track), 0.2, result).wasOk());
    return result.audio;
}

class PresetStateHostTest : public ::testing::TestWithParam<Build>
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        zorvtest::installLibraryFolder(zorvtest::hostLibraryOf(std::vector<std::string> { "ZORVNk", "ZORVBt" }));
    }
    void TearDown() override { zorvtest::removeSettings(); }

    std::unique_ptr<OfflineHost> load()
    {
        auto host = std::make_unique<OfflineHost>(48000.0, 256);
        const auto loaded = host->load(juce::File(GetParam().path));
        EXPECT_TRUE(loaded.wasOk()) << loaded.getErrorMessage();
        return loaded.wasOk() ? std::move(host) : nullptr;
    }
};

TEST_P(PresetStateHostTest, ATunedSoundReopensIdentical)
{
    const auto defaults = load()->saveState();
    const auto preset = writeTunedDefaultPreset();
    auto first = load();
    preset.deleteFile();
    ASSERT_NE(first, nullptr);
    const auto saved = first->saveState();
    EXPECT_NE(saved, defaults) << "the tuned sound is not the default one";

    auto reopened = load();
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened->saveState(), saved);
    reopened->getPlugin().setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_EQ(reopened->saveState(), saved);

    const auto heard = renderPhrase(*first);
    const auto heardAgain = renderPhrase(*reopened);
    ASSERT_EQ(heard.getNumSamples(), heardAgain.getNumSamples());
    EXPECT_GT(heard.getMagnitude(0, heard.getNumSamples()), 0.01f) << "the tuned sound plays";
    // Round robin and humanisation vary every take, also of one instance: the two takes sound at
    // the same level on each channel.
    for (int channel = 0; channel < heard.getNumChannels(); ++channel)
    {
        const auto level = juce::Decibels::gainToDecibels(heard.getRMSLevel(channel, 0, heard.getNumSamples()));
        const auto levelAgain =
            juce::Decibels::gainToDecibels(heardAgain.getRMSLevel(channel, 0, heardAgain.getNumSamples()));
        EXPECT_NEAR(levelAgain, level, 0.5f) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, PresetStateHostTest, ::testing::ValuesIn(zorvtest::builds),
                         [](const auto& info) { return std::string(info.param.format); });
} // namespace
