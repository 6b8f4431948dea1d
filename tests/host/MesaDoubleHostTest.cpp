// The Mesa Double as a guitarist meets it through the built plug-in: choosing the head also switches
// on its distortion pedal, and a high note played through both must carry no tones that are no
// harmonic of the note (harmonics folded back from above half a sample rate).

#include "HarmonicMeasures.h"
#include "HostLibrary.h"
#include "HostParameters.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/circuits/TriodeTableCache.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>
#include <iostream>

namespace
{
constexpr double rate = 44100.0;
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
constexpr double noteAt = 0.5;           // after the amp's crossfade from the plug-in's start
constexpr double held = 1.0;
constexpr int note = 86; // the top of the neck: its harmonics reach past the raised rates first
constexpr int mesaDouble = 5, numHeads = 6;

MidiSong heldNote(int velocity)
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    track.addEvent(zorvtest::at(noteAt * ticksPerSecond, juce::MidiMessage::noteOn(1, note, juce::uint8(velocity))));
    track.addEvent(zorvtest::at((noteAt + held) * ticksPerSecond, juce::MidiMessage::noteOff(1, note)));
    return zorvtest::songFrom(track);
}

/** Both channels' mean over the measured stretch, once the pick's attack has passed. */
std::vector<float> ringingOf(const RenderResult& result)
{
    const int start = static_cast<int>((noteAt + 0.2) * rate);
    std::vector<float> mono(static_cast<size_t>(zorvtest::offHarmonicFrames));
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < result.audio.getNumChannels(); ++c)
            mono[i] += 0.5f * result.audio.getSample(c, start + static_cast<int>(i));
    return mono;
}
} // namespace

TEST(MesaDoubleHostTest, AHighNoteThroughHeadAndPedalCarriesNoFoldedHarmonics)
{
    const auto host = zorvtest::hostWithLibrary(zorvtest::musicalHostLibrary(), juce::File(ZORV_VST3_PATH), rate);
    auto& parameters = host->getPlugin().getParameters();
    // The head and its pedal alone: the effects rack's echoes would smear one note into the next.
    parameters[zorvtest::effectsOnParameter]->setValueNotifyingHost(0.0f);
    parameters[zorvtest::ampEnabledParameter]->setValueNotifyingHost(1.0f);
    parameters[zorvtest::ampTypeParameter]->setValueNotifyingHost(float(mesaDouble) / float(numHeads - 1));
    // With the curves after the head's second triode looked up sample by sample, both gave -35.5 dB.
    for (const int velocity : { 60, 110 })
    {
        RenderResult result;
        ASSERT_TRUE(host->render(heldNote(velocity), 0.5, result).wasOk());
        const auto ringing = ringingOf(result);
        ASSERT_GT(zorvtest::rmsDb(ringing.data(), ringing.size()), -50.0) << "the note is silent";
        const double folded = zorvtest::offHarmonicDb(ringing.data(), rate, zorvtest::noteHz(note));
        std::cout << "velocity " << velocity << ": off-harmonic energy " << folded << " dB\n";
        EXPECT_LE(folded, -45.0) << "velocity " << velocity;
    }
    zorvtest::removeSettings();
}

/** The held note exported through the Mesa Double at once, as a batch host starts. */
juce::AudioBuffer<float> mesaDoubleExport()
{
    const auto host = zorvtest::hostWithLibrary(zorvtest::musicalHostLibrary(), juce::File(ZORV_VST3_PATH), rate);
    host->setSettleSeconds(0.0);
    auto& parameters = host->getPlugin().getParameters();
    parameters[zorvtest::effectsOnParameter]->setValueNotifyingHost(0.0f);
    parameters[zorvtest::ampEnabledParameter]->setValueNotifyingHost(1.0f);
    parameters[zorvtest::ampTypeParameter]->setValueNotifyingHost(float(mesaDouble) / float(numHeads - 1));
    RenderResult result;
    EXPECT_TRUE(host->render(heldNote(110), 0.5, result).wasOk());
    return result.audio;
}

TEST(MesaDoubleHostTest, ExportsWithAnEmptyTableCacheAreTheExportWithAFullOne)
{
    // The plate-current tables are read from, or computed into, the user's cache ("Norvox/Table" in
    // $XDG_CACHE_HOME, read as the plug-in loads): one export with the files in place (computed here
    // first, by the model at the export's rate), then two with the cache emptied.
    const auto cache = zorvtest::makerFolder().getChildFile("mesa-export-cache");
    cache.deleteRecursively();
    setenv("XDG_CACHE_HOME", cache.getFullPathName().toRawUTF8(), 1);
    TriodeTableCache::cacheDirPath = cache.getChildFile("Norvox/Table").getFullPathName();
    TriodeTableCache::computeMissingTables = true;
    {
        NXGuitarAmpDouble model;
        model.prepareTables();
        ASSERT_TRUE(TriodeTableCache::instance().waitUntilIdle(600000));
    }
    ASSERT_GE(cache.getChildFile("Norvox/Table").getNumberOfChildFiles(juce::File::findFiles), 2);
    const auto warm = mesaDoubleExport();
    ASSERT_GT(warm.getMagnitude(0, warm.getNumSamples()), 0.01f) << "the export is silent";
    for (int run = 0; run < 2; ++run)
    {
        cache.deleteRecursively();
        const auto cold = mesaDoubleExport();
        ASSERT_EQ(cold.getNumSamples(), warm.getNumSamples());
        int differing = 0;
        for (int c = 0; c < warm.getNumChannels(); ++c)
            for (int i = 0; i < warm.getNumSamples(); ++i)
                differing += cold.getSample(c, i) != warm.getSample(c, i) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "export " << run << " with an empty cache";
    }
    cache.deleteRecursively();
    zorvtest::removeSettings();
}
