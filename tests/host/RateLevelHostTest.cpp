// A session sounds as loud at high host rates as at 48 kHz, through the built plug-in: each head
// (its cabinet, microphones and room), the dry guitar (a note and a chord with the amp off) and the
// hall reverb's tail against the note keep their level at 96 and 192 kHz.

#include "HostLibrary.h"
#include "HostParameters.h"
#include "RenderedAudio.h"
#include "SongFiles.h"
#include "SoundMeasures.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

namespace
{
constexpr double ticksPerSecond = 960.0; // 480 ticks a quarter note at 120 bpm
constexpr double playAt = 0.5;           // after the amp's crossfade from the plug-in's start
constexpr double held = 0.5;
constexpr int numHeads = 6;
constexpr int reverbToggleParameter = 195;

MidiSong notesSong(const std::vector<int>& notes)
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (int note : notes)
    {
        track.addEvent(zorvtest::at(playAt * ticksPerSecond, juce::MidiMessage::noteOn(1, note, juce::uint8(110))));
        track.addEvent(zorvtest::at((playAt + held) * ticksPerSecond, juce::MidiMessage::noteOff(1, note)));
    }
    return zorvtest::songFrom(track);
}

/** A plug-in at one rate, playing notes with the amp and the effects set by normalised host values. */
class RatePlayer
{
public:
    explicit RatePlayer(double hostRate)
        : rate(hostRate),
          host(zorvtest::hostWithLibrary(zorvtest::musicalHostLibrary(), juce::File(ZORV_VST3_PATH), hostRate))
    {
    }

    void set(int parameter, float normalised) { host->setParameter(parameter, normalised); }

    /** The render of the notes, both channels summed from the note's start for as long as it is held
        (and `tail` seconds after it). */
    std::vector<float> play(const std::vector<int>& notes, double tail = 0.0)
    {
        RenderResult result;
        EXPECT_TRUE(host->render(notesSong(notes), tail + 0.1, result).wasOk());
        return zorvtest::monoOf(result, rate, playAt, held + tail);
    }

    /** RMS of the held note's body, in dBFS. */
    double heldLevelDb(const std::vector<int>& notes)
    {
        const auto x = play(notes);
        const auto skip = static_cast<size_t>(0.05 * rate);
        return zorvtest::rmsDb(x.data() + skip, x.size() - skip);
    }

    const double rate;

private:
    std::unique_ptr<OfflineHost> host;
};

float headValue(int head)
{
    return float(head) / float(numHeads - 1);
}

class RateLevelHostTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { zorvtest::removeSettings(); }
};
} // namespace

TEST_F(RateLevelHostTest, EveryHeadPlaysAsLoudAt96kHzAsAt48AndOneAt192)
{
    const std::vector<int> note { 64 };
    std::vector<double> at48;
    {
        RatePlayer player(48000.0);
        player.set(zorvtest::effectsOnParameter, 0.0f);
        for (int head = 0; head < numHeads; ++head)
        {
            player.set(zorvtest::ampTypeParameter, headValue(head));
            at48.push_back(player.heldLevelDb(note));
        }
    }
    RatePlayer player(96000.0);
    player.set(zorvtest::effectsOnParameter, 0.0f);
    for (int head = 0; head < numHeads; ++head)
    {
        player.set(zorvtest::ampTypeParameter, headValue(head));
        const double level = player.heldLevelDb(note);
        std::cout << "head " << head << ": " << at48[static_cast<size_t>(head)] << " dBFS at 48 kHz, " << level
                  << " at 96 kHz" << std::endl;
        EXPECT_NEAR(level, at48[static_cast<size_t>(head)], 0.5) << "head " << head;
    }
    RatePlayer fastest(192000.0);
    fastest.set(zorvtest::effectsOnParameter, 0.0f);
    fastest.set(zorvtest::ampTypeParameter, headValue(0));
    const double level = fastest.heldLevelDb(note);
    std::cout << "head 0: " << level << " dBFS at 192 kHz" << std::endl;
    EXPECT_NEAR(level, at48[0], 0.5);
}

TEST_F(RateLevelHostTest, TheDryGuitarAndTheHallSoundAsLoudAt192kHzAsAt48)
{
    // The amp off: the guitar as the voices play it (one note, a chord of all six strings), and the
    // hall's tail after the note has ended against the note's body in the same render.
    const std::vector<int> note { 64 }, chord { 40, 47, 52, 56, 59, 64 };
    constexpr double tail = 1.2;
    struct Levels
    {
        double note, chord, hallOverNote;
    };
    const auto measure = [&](double rate)
    {
        RatePlayer player(rate);
        player.set(zorvtest::ampEnabledParameter, 0.0f);
        player.set(reverbToggleParameter, 0.0f);
        Levels levels { player.heldLevelDb(note), player.heldLevelDb(chord), 0.0 };
        const auto ringing = static_cast<size_t>((held + 0.4) * rate);
        const auto dry = player.play(note, tail);
        player.set(reverbToggleParameter, 1.0f);
        const auto wet = player.play(note, tail);
        const auto skip = static_cast<size_t>(0.05 * rate), end = static_cast<size_t>(held * rate);
        const double hall = zorvtest::rmsDb(wet.data() + ringing, wet.size() - ringing);
        EXPECT_LT(zorvtest::rmsDb(dry.data() + ringing, dry.size() - ringing), hall - 40.0)
            << "without the hall the note has ended by then";
        levels.hallOverNote = hall - zorvtest::rmsDb(wet.data() + skip, end - skip);
        std::cout << rate << " Hz, amp off: note " << levels.note << " dBFS, chord " << levels.chord
                  << " dBFS, the hall's tail " << levels.hallOverNote << " dB against the note" << std::endl;
        return levels;
    };
    const Levels at48 = measure(48000.0), at192 = measure(192000.0);
    EXPECT_NEAR(at192.note, at48.note, 1.0);
    EXPECT_NEAR(at192.chord, at48.chord, 1.0);
    EXPECT_NEAR(at192.hallOverNote, at48.hallOverNote, 0.5);
}
