// A fresh installation with the starter content that run.sh installs: in strum mode each of the eight
// pattern keys plays its pattern through the built plug-in, heard and in time with the host.

#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
constexpr double ticksPerQuarter = 480.0;
constexpr int strumToggleKey = 97;
/** The pattern keys of strum mode, slot 1 first. */
constexpr int patternKeys[] = { 60, 61, 63, 66, 68, 70, 73, 75 };

/** As run.sh does: the starter tree copied into the data folder, keeping what is there. */
void installStarterContent()
{
    const auto starter = juce::File(ZORV_TEST_DATA_DIR).getChildFile("../../resources/starter/Norvox");
    for (const auto& file : starter.findChildFiles(juce::File::findFiles, true))
    {
        const auto target = zorvtest::makerFolder().getChildFile(file.getRelativePathFrom(starter));
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE(target.exists() || file.copyFileTo(target)) << target.getFullPathName();
    }
}

/** Note-ons the plug-in sent that begin a strum or a single string (strings of a strum follow within 80 ms). */
int strumsIn(const std::vector<RenderResult::MidiOutEvent>& midiOut)
{
    int strums = 0;
    double last = -1.0;
    for (const auto& event : midiOut)
        if (event.message.isNoteOn())
        {
            const double seconds = static_cast<double>(event.samplePosition) / rate;
            strums += last < 0.0 || seconds - last > 0.08 ? 1 : 0;
            last = seconds;
        }
    return strums;
}

TEST(StarterContentHostTest, EveryPatternKeyPlaysItsPatternOnAFreshInstallation)
{
    zorvtest::installMidiOutSettings("ZORVNk");
    installStarterContent();
    OfflineHost host(rate, blockSize);
    ASSERT_TRUE(host.load(juce::File(ZORV_LV2_PATH)).wasOk());
    host.setSettleSeconds(3.0);
    for (int slot = 0; slot < 8; ++slot)
    {
        // Strum mode on, then the slot's key held for one bar at 120 bpm.
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::tempoAt(0, 120));
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, strumToggleKey, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(10, juce::MidiMessage::noteOff(1, strumToggleKey)));
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, patternKeys[slot], static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(3.9 * ticksPerQuarter, juce::MidiMessage::noteOff(1, patternKeys[slot])));
        RenderResult result;
        ASSERT_TRUE(host.render(zorvtest::songFrom(track), 0.3, result).wasOk());
        EXPECT_GE(strumsIn(result.midiOut), 4) << "pattern key " << slot + 1 << " plays no pattern";
        EXPECT_GT(result.audio.getMagnitude(0, 0, result.audio.getNumSamples()), 0.01f) << "pattern " << slot + 1;
    }
    zorvtest::removeSettings();
}
} // namespace
