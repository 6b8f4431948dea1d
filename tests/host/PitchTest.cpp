// What a musician hears of the instrument's pitch controls, through the built plug-in: a drop-D riff
// on a detuned low string, the master tuning, the pitch bender and the vibrato wheel. The library is
// the musical one (sustain groups), so every note's fundamental can be measured.

#include "HostLibrary.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "tools/zorv-render/OfflineHost.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
constexpr int masterTune = 432;
/** The nearest whole cent of 1200 log2(432 / 440), which new voices are detuned by. */
constexpr double masterDetuneCents = -32.0;

/** The pitch of the fundamental 0.25 s from a time, in cents from the expected frequency, looked for
    within three semitones of it; NaN when nothing sounds there. */
double centsFrom(const juce::AudioBuffer<float>& audio, double fromSeconds, double expectedHz)
{
    const int start = static_cast<int>(fromSeconds * rate);
    std::vector<float> mono(static_cast<size_t>(0.25 * rate));
    for (size_t i = 0; i < mono.size(); ++i)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            mono[i] += audio.getSample(channel, start + static_cast<int>(i));
    if (zorvtest::rmsDb(mono.data(), mono.size()) < -60.0)
        return std::nan("");
    const double hz = zorvtest::partialHz(mono.data(), mono.size(), rate, expectedHz, 300.0);
    return zorvtest::centsBetween(hz, expectedHz);
}

double hzOf(double note)
{
    return zorvtest::noteHz(note) * std::pow(2.0, masterDetuneCents / 1200.0);
}

/** One event of the song at a time in seconds. */
struct Event
{
    double seconds;
    juce::MidiMessage message;
};

MidiSong songOf(const std::vector<Event>& events)
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (const auto& event : events)
        track.addEvent(zorvtest::at(event.seconds * ticksPerSecond, event.message));
    return zorvtest::songFrom(track);
}

/** A key held for 0.45 s from a time. */
void addKey(std::vector<Event>& events, double seconds, int note)
{
    events.push_back({ seconds, juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)) });
    events.push_back({ seconds + 0.45, juce::MidiMessage::noteOff(1, note) });
}

class PitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        zorvtest::installLibraryFolder(zorvtest::musicalHostLibrary());
        // The default global preset, which the plug-in applies as it starts, sets the master tuning
        // (a setting of the plug-in's own, not a host parameter).
        presets = zorvtest::productFolder().getChildFile("Presets");
        presets.createDirectory();
        presets.getChildFile("Default.zorvstate")
            .replaceWithText("<QEF_STATE Name=\"Default\"><DBName Value=\"ZORVNk\"/><Parameter Name=\"Master Tune\" "
                             "Value=\"" +
                             juce::String(masterTune) + "\"/></QEF_STATE>");
        host = std::make_unique<OfflineHost>(rate, 256);
        host->setSettleSeconds(3.0);
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
    }

    void TearDown() override
    {
        host.reset();
        presets.getChildFile("Default.zorvstate").deleteFile();
        zorvtest::removeSettings();
    }

    /** Sets a host parameter by its real value (the range's low end normalises to 0). */
    void setNormalised(int id, float normalised)
    {
        host->getPlugin().getParameters()[id]->setValueNotifyingHost(normalised);
    }

    juce::File presets;
    std::unique_ptr<OfflineHost> host;
};

TEST_F(PitchTest, ADropDRiffTheMasterTuneTheBenderAndTheVibratoSoundAtTheirPitches)
{
    setNormalised(300, 0.0f); // "Str 6 Tuner" at its low end: -2 semitones, the low E string tuned to D

    // Keys 38..44 all fall on the tuned string (frets 0 to 6): below, at and above the fret where
    // the tuning stops shifting a sample and takes one from a lower fret instead.
    const std::vector<int> riff = { 38, 39, 40, 41, 43, 44 };
    // The riff starts once the host has handed the tuner to the plug-in (with its first block).
    constexpr double riffStart = 0.5;
    std::vector<Event> events;
    double t = riffStart;
    for (int note : riff)
    {
        addKey(events, t, note);
        t += 0.5;
    }
    // Key 52 sits on a fretted string, so the bender bends it: full bend up is the bend range, two
    // semitones; the vibrato wheel at full raises every voice by the mod wheel range, half a tone.
    const double bent = t;
    events.push_back({ bent - 0.02, juce::MidiMessage::pitchWheel(1, 16383) });
    addKey(events, bent, 52);
    events.push_back({ bent + 0.48, juce::MidiMessage::pitchWheel(1, 8192) });
    const double vibrato = bent + 0.5;
    events.push_back({ vibrato - 0.02, juce::MidiMessage::controllerEvent(1, 1, 127) });
    addKey(events, vibrato, 52);
    events.push_back({ vibrato + 0.48, juce::MidiMessage::controllerEvent(1, 1, 0) });

    RenderResult result;
    ASSERT_TRUE(host->render(songOf(events), 0.3, result).wasOk());

    // Within 5 cents: a wrong fret or a missed shift is 100 cents or more, the vibrato 50.
    constexpr double tolerance = 5.0;
    for (size_t k = 0; k < riff.size(); ++k)
        EXPECT_NEAR(centsFrom(result.audio, riffStart + 0.5 * static_cast<double>(k) + 0.1, hzOf(riff[k])), 0.0,
                    tolerance)
            << "key " << riff[k] << " on the low string tuned to D";
    EXPECT_NEAR(centsFrom(result.audio, bent + 0.1, hzOf(54)), 0.0, tolerance) << "key 52 bent up a whole tone";
    EXPECT_NEAR(centsFrom(result.audio, vibrato + 0.1, hzOf(52.5)), 0.0, tolerance)
        << "key 52 raised by the vibrato wheel";
}
} // namespace
