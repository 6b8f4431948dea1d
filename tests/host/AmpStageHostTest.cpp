// The amp stage as a musician hears it through the built plug-in: each sound mode sounds, every
// head plays with a voice of its own, the cabinet and the microphones colour the guitar the way
// their choice implies, and switching them (or the head, or the amp itself) while a chord rings
// does not click.

#include "HostLibrary.h"
#include "HostParameters.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr double chordAt = 0.5; // after the amp's 0.4 s crossfade from the plug-in's start
const std::vector<int> openE { 40, 47, 52, 56, 59, 64 };

// Microphones and cabinets by their index in the selectors.
constexpr int dynamicMic = 0, condenserMic = 2, ribbonMic = 6;
constexpr int numMics = 8, numCabinets = 7;

MidiSong chordFor(double seconds)
{
    constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (int note : openE)
    {
        track.addEvent(zorvtest::at(chordAt * ticksPerSecond, juce::MidiMessage::noteOn(1, note, juce::uint8(100))));
        track.addEvent(zorvtest::at((chordAt + seconds) * ticksPerSecond, juce::MidiMessage::noteOff(1, note)));
    }
    return zorvtest::songFrom(track);
}

int frameAt(double seconds)
{
    return static_cast<int>(seconds * rate);
}

std::vector<float> channelOf(const RenderResult& result, int channel, double from, double seconds)
{
    const auto* audio = result.audio.getReadPointer(channel) + frameAt(from);
    return { audio, audio + frameAt(seconds) };
}

std::vector<float> monoOf(const RenderResult& result, double from, double seconds)
{
    auto mono = channelOf(result, 0, from, seconds);
    const auto right = channelOf(result, 1, from, seconds);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (mono[i] + right[i]);
    return mono;
}

/** Octave bands from 100 Hz to 12.8 kHz. */
constexpr double bandEdges[] = { 100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0, 6400.0, 12800.0 };
constexpr size_t numBands = std::size(bandEdges) - 1;
enum Band
{
    bass = 0,     // 100 to 200 Hz
    body = 3,     // 800 Hz to 1.6 kHz
    presence = 5, // 3.2 to 6.4 kHz
    air = 6       // 6.4 to 12.8 kHz
};

std::vector<double> bandEnergies(const std::vector<float>& audio)
{
    std::vector<double> energies;
    for (size_t b = 0; b < numBands; ++b)
        energies.push_back(zorvtest::bandEnergy(audio.data(), audio.size(), rate, bandEdges[b], bandEdges[b + 1]));
    return energies;
}

/** What the amp stage does to the guitar, band by band: its output over the dry guitar, in dB,
    relative to the body band (so that levels do not count, only the colour). */
std::vector<double> colourOf(const std::vector<double>& miked, const std::vector<double>& dry)
{
    std::vector<double> colour;
    for (size_t b = 0; b < numBands; ++b)
        colour.push_back(10.0 * std::log10((miked[b] / dry[b]) / (miked[body] / dry[body])));
    return colour;
}

/** The largest step from one sample to the next in a stretch of both channels. */
float largestStep(const RenderResult& result, double from, double seconds)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* audio = result.audio.getReadPointer(channel);
        for (int i = std::max(1, frameAt(from)); i < frameAt(from + seconds); ++i)
            largest = std::max(largest, std::abs(audio[i] - audio[i - 1]));
    }
    return largest;
}

class AmpStageHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        zorvtest::installLibraryFolder(zorvtest::musicalHostLibrary());
        host = new OfflineHost(rate, 256);
        host->setSettleSeconds(3.0); // the set loads on the plug-in's own thread; a busy machine is slow
        ASSERT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
        // The amp stage alone: the effects rack behind it (its delay and reverb are stereo) is off.
        host->getPlugin().getParameters()[zorvtest::effectsOnParameter]->setValueNotifyingHost(0.0f);
    }

    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
        zorvtest::removeSettings();
    }

    /** Sets parameters (normalised), lets every change land, then renders the chord. */
    static RenderResult renderWith(const std::vector<std::pair<int, float>>& normalised, double chordSeconds = 1.5,
                                   const std::vector<OfflineHost::AutomationPoint>& automation = {})
    {
        for (const auto& [index, value] : normalised)
            host->getPlugin().getParameters()[index]->setValueNotifyingHost(value);
        // A new response reaches the convolution through its loader thread, in wall-clock time, and
        // offline renders run far faster than that: renders and pauses in turn until it has landed.
        RenderResult result;
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_TRUE(host->render(chordFor(0.0), 0.5, result).wasOk());
            juce::Thread::sleep(100);
        }
        EXPECT_TRUE(host->render(chordFor(chordSeconds), 0.5, result, automation).wasOk());
        return result;
    }

    static OfflineHost* host;
};

OfflineHost* AmpStageHostTest::host = nullptr;

TEST_F(AmpStageHostTest, EverySoundModeSoundsWithoutClippingAndStereoAloneIsWide)
{
    struct Case
    {
        const char* name;
        bool ampOn;
        bool stereo;
    };
    for (const auto& c : { Case { "dry DI", false, false }, Case { "amp DI", true, false },
                           Case { "amp Stereo", true, true }, Case { "dry Stereo", false, true } })
    {
        const auto result = renderWith({ { zorvtest::ampEnabledParameter, c.ampOn ? 1.0f : 0.0f },
                                         { zorvtest::soundModeParameter, c.stereo ? 0.0f : 1.0f } });
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < result.audio.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(result.audio.getSample(channel, i))) << c.name;
        const auto mono = monoOf(result, chordAt + 0.1, 1.0);
        EXPECT_GT(zorvtest::rmsDb(mono.data(), mono.size()), -40.0) << c.name << " is silent";
        EXPECT_LT(juce::Decibels::gainToDecibels(result.audio.getMagnitude(0, result.audio.getNumSamples())), -1.0)
            << c.name << " clips";

        const auto left = channelOf(result, 0, chordAt + 0.1, 1.0);
        const auto right = channelOf(result, 1, chordAt + 0.1, 1.0);
        std::vector<float> side(left.size());
        for (size_t i = 0; i < side.size(); ++i)
            side[i] = 0.5f * (left[i] - right[i]);
        const double width = zorvtest::rmsDb(side.data(), side.size()) - zorvtest::rmsDb(mono.data(), mono.size());
        if (c.stereo)
            EXPECT_GT(width, -30.0) << c.name << ": the widened side signal is missing";
        else
            EXPECT_LT(width, -100.0) << c.name << ": a direct signal is the same on both sides";
    }
}

TEST_F(AmpStageHostTest, EveryHeadSoundsWithAVoiceOfItsOwnWithoutClippingOrSilence)
{
    const auto dry = bandEnergies(
        monoOf(renderWith({ { zorvtest::ampEnabledParameter, 0.0f }, { zorvtest::soundModeParameter, 1.0f } }),
               chordAt + 0.1, 1.0));
    std::vector<std::vector<double>> heads;
    for (int head = 0; head < 6; ++head)
    {
        const auto result = renderWith({ { zorvtest::ampEnabledParameter, 1.0f },
                                         { zorvtest::soundModeParameter, 1.0f },
                                         { zorvtest::ampTypeParameter, float(head) / 5.0f } });
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < result.audio.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(result.audio.getSample(channel, i))) << "head " << head;
        const auto mono = monoOf(result, chordAt + 0.1, 1.0);
        EXPECT_GT(zorvtest::rmsDb(mono.data(), mono.size()), -40.0) << "head " << head << " is silent";
        EXPECT_LT(juce::Decibels::gainToDecibels(result.audio.getMagnitude(0, result.audio.getNumSamples())), 0.0)
            << "head " << head << " clips the output";
        heads.push_back(colourOf(bandEnergies(mono), dry));
    }
    // Every head has a voice of its own: in some octave, two heads differ by two decibels or more.
    for (size_t a = 0; a < heads.size(); ++a)
        for (size_t b = a + 1; b < heads.size(); ++b)
        {
            double largest = 0.0;
            for (size_t band = 0; band < numBands; ++band)
                largest = std::max(largest, std::abs(heads[a][band] - heads[b][band]));
            EXPECT_GT(largest, 2.0) << "heads " << a << " and " << b << " sound alike";
        }
    renderWith({ { zorvtest::ampTypeParameter, 0.0f } });
}

TEST_F(AmpStageHostTest, TheCabinetAndTheMicrophonesColourTheGuitarAsTheirChoiceImplies)
{
    const auto energies = [](bool ampOn, int mic, int cabinet)
    {
        const auto result = renderWith({ { zorvtest::ampEnabledParameter, ampOn ? 1.0f : 0.0f },
                                         { zorvtest::soundModeParameter, 1.0f },
                                         { zorvtest::micOneIndexParameter, float(mic) / (numMics - 1) },
                                         { zorvtest::cabinetIndexParameter, float(cabinet) / (numCabinets - 1) } });
        return bandEnergies(monoOf(result, chordAt + 0.1, 1.0));
    };
    const auto dry = energies(false, dynamicMic, 0);
    const auto colour = [&](int mic, int cabinet) { return colourOf(energies(true, mic, cabinet), dry); };
    const auto dynamic = colour(dynamicMic, 0), condenser = colour(condenserMic, 0), ribbon = colour(ribbonMic, 0);

    // A speaker cabinet gives a guitar no air, whatever the microphone.
    for (const auto& [name, miked] :
         { std::pair { "dynamic", dynamic }, { "condenser", condenser }, { "ribbon", ribbon } })
        EXPECT_LT(miked[air], -10.0) << name;
    // The condenser's extended top gives the most air, the ribbon's dark top the least; close up,
    // the dynamic and the ribbon lift the bass (their proximity effect), the condenser hardly.
    EXPECT_GT(condenser[air], dynamic[air] + 3.0);
    EXPECT_GT(dynamic[air], ribbon[air] + 3.0);
    EXPECT_LT(ribbon[presence], condenser[presence] - 3.0);
    for (const auto& [name, miked] : { std::pair { "dynamic", dynamic }, { "ribbon", ribbon } })
        EXPECT_GT(miked[bass], condenser[bass] + 3.0) << name;

    // Every cabinet has a voice of its own: in some octave, two cabinets differ by a decibel or more.
    std::vector<std::vector<double>> cabinets;
    for (int cabinet = 0; cabinet < numCabinets; ++cabinet)
        cabinets.push_back(colour(dynamicMic, cabinet));
    for (size_t a = 0; a < cabinets.size(); ++a)
        for (size_t b = a + 1; b < cabinets.size(); ++b)
        {
            double largest = 0.0;
            for (size_t band = 0; band < numBands; ++band)
                largest = std::max(largest, std::abs(cabinets[a][band] - cabinets[b][band]));
            EXPECT_GT(largest, 1.0) << "cabinets " << a << " and " << b << " sound alike";
        }
}

TEST_F(AmpStageHostTest, SwitchingWhileAChordRingsDoesNotClick)
{
    struct Switch
    {
        const char* name;
        int parameter;
        float normalised;
    };
    const std::vector<Switch> switches { { "microphone", zorvtest::micOneIndexParameter,
                                           float(ribbonMic) / (numMics - 1) },
                                         { "cabinet", zorvtest::cabinetIndexParameter, 3.0f / (numCabinets - 1) },
                                         { "sound mode", zorvtest::soundModeParameter, 0.0f },
                                         { "amp model", zorvtest::ampTypeParameter, 3.0f / 5.0f },
                                         { "amp off", zorvtest::ampEnabledParameter, 0.0f },
                                         { "amp on", zorvtest::ampEnabledParameter, 1.0f } };
    constexpr double spacing = 1.0;
    const double first = chordAt + 0.7;
    std::vector<OfflineHost::AutomationPoint> automation;
    for (size_t k = 0; k < switches.size(); ++k)
        automation.push_back({ first + spacing * double(k), switches[k].parameter, switches[k].normalised });
    const auto result = renderWith({ { zorvtest::ampEnabledParameter, 1.0f },
                                     { zorvtest::ampTypeParameter, 0.0f },
                                     { zorvtest::soundModeParameter, 1.0f },
                                     { zorvtest::micOneIndexParameter, float(dynamicMic) / (numMics - 1) },
                                     { zorvtest::cabinetIndexParameter, 0.0f } },
                                   first + spacing * double(switches.size()), automation);

    // A click is a step larger than the sound either side of the switch makes. The convolution takes
    // a new response over when its loader has built it, so the change may land a little later.
    for (size_t k = 0; k < switches.size(); ++k)
    {
        const double at = first + spacing * double(k);
        const float before = largestStep(result, at - 0.3, 0.3);
        const float after = largestStep(result, at + 0.6, 0.3);
        const float across = largestStep(result, at, 0.6);
        EXPECT_LT(across, 1.25f * std::max(before, after))
            << switches[k].name << ": steps " << before << " before, " << across << " across, " << after << " after";
        EXPECT_GT(after, 0.0f) << switches[k].name << " left silence";
    }
}
} // namespace
