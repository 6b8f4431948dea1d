// The two heads that distort hardest, heard through the built plug-in at low host rates: a long held
// high note must carry little sound off its harmonics (harmonics folded back from above half a
// sample rate, even from above the raised rate the heads clip at).

#include "HarmonicMeasures.h"
#include "HostLibrary.h"
#include "HostParameters.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>
#include <iostream>

namespace
{
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
constexpr double noteAt = 0.5;           // after the amp's crossfade from the plug-in's start
constexpr double held = 2.5;
constexpr int note = 86; // the top of the neck: its harmonics reach past the raised rates first
constexpr int numHeads = 6;

struct Head
{
    const char* name;
    int index;
    const char* knob; // set to its top, or null for the head's defaults
};
const Head lead800 { "Lead 800 at preamp 10", 3, "AMP-Rock800-Preamp" };
const Head metalTreble { "Metal Treble", 4, nullptr };

struct Case
{
    Head head;
    double rate;
    double goalDb;
};
/** Below 32 kHz the raised rate is itself low, and a little more may fold back. (Before the Lead 800's
    middle band clipped at twice the raised rate and the Metal Treble's stage ran at eight times low
    host rates: -35.3, -43.1 and -42.3 dB, and -33.7, -38.0 and -46.7 dB.) */
const Case cases[] = {
    { lead800, 22050.0, -40.0 },     { lead800, 32000.0, -45.0 },     { lead800, 48000.0, -45.0 },
    { metalTreble, 22050.0, -40.0 }, { metalTreble, 32000.0, -45.0 }, { metalTreble, 48000.0, -45.0 }
};

MidiSong heldNote()
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    track.addEvent(zorvtest::at(noteAt * ticksPerSecond, juce::MidiMessage::noteOn(1, note, juce::uint8(110))));
    track.addEvent(zorvtest::at((noteAt + held) * ticksPerSecond, juce::MidiMessage::noteOff(1, note)));
    return zorvtest::songFrom(track);
}

/** Both channels' mean from 0.3 to 2.3 s into the note: its attack has passed, it still rings. */
std::vector<float> ringingOf(const RenderResult& result, double rate)
{
    const int start = static_cast<int>((noteAt + 0.3) * rate);
    std::vector<float> mono(static_cast<size_t>(2.0 * rate));
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < result.audio.getNumChannels(); ++c)
            mono[i] += 0.5f * result.audio.getSample(c, start + static_cast<int>(i));
    return mono;
}
} // namespace

TEST(HeadAliasingHostTest, AHighHeldNoteThroughTheHardestHeadsCarriesLittleFoldedSound)
{
    for (const auto& [head, rate, goalDb] : cases)
    {
        const auto host = zorvtest::hostWithLibrary(zorvtest::musicalHostLibrary(), juce::File(ZORV_VST3_PATH), rate);
        auto& plugin = host->getPlugin();
        auto& parameters = plugin.getParameters();
        // The head alone: the effects rack's echoes and hall would smear the note.
        parameters[zorvtest::effectsOnParameter]->setValueNotifyingHost(0.0f);
        parameters[zorvtest::ampEnabledParameter]->setValueNotifyingHost(1.0f);
        parameters[zorvtest::ampTypeParameter]->setValueNotifyingHost(float(head.index) / float(numHeads - 1));
        if (head.knob != nullptr)
            zorvtest::parameterNamed(plugin, head.knob).setValueNotifyingHost(1.0f);
        RenderResult result;
        ASSERT_TRUE(host->render(heldNote(), 0.1, result).wasOk());
        const auto ringing = ringingOf(result, rate);
        ASSERT_GT(zorvtest::rmsDb(ringing.data(), ringing.size()), -50.0) << head.name << " is silent";
        const double f0 = zorvtest::partialHz(ringing.data(), ringing.size(), rate, zorvtest::noteHz(note), 30.0);
        const double folded = zorvtest::inharmonicDb(ringing.data(), static_cast<int>(ringing.size()), rate, f0, 40.0,
                                                     std::min(0.5 * rate, 20000.0));
        std::cout << head.name << " at " << rate << " Hz: " << folded << " dB off the harmonics\n";
        EXPECT_LE(folded, goalDb) << head.name << " at " << rate << " Hz";
    }
    zorvtest::removeSettings();
}
