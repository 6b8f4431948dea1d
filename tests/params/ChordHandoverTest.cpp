// Chords edited off the audio thread reach the chord the audio thread plays through a mailbox per
// slot, taken at the start of the next block; the played copy is never written from elsewhere. A
// chord mode or slot chosen off the audio thread moves the strummer and the sequencer's chord notes
// at the start of the next block too.

#include "TestEnvironment.h"
#include "music/NXChordMailbox.h"
#include "music/NXSequencer.h"
#include "music/NXStrummer.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
namespace id = QOMParamId;

NXChordV1 chordOf(const char* root, const char* type, int voicing, NXChordFrets frets)
{
    NXChordV1 chord;
    chord.root = root;
    chord.type = type;
    chord.voicing = voicing;
    chord.updatePresetIndexAndFrets();
    chord.frets = frets;
    return chord;
}

TEST(ChordMailbox, CarriesEveryPartOfAChordAndKeepsOnlyTheNewest)
{
    const NXChordV1 cases[] = {
        chordOf("C", "Maj", 0, { -1, 3, 2, 0, 1, 0 }), chordOf("B", "User", 3, { 24, -1, 13, 0, 24, -1 }),
        chordOf("F#", "7add11", 2, { 2, 4, 4, 3, 0, 0 }),
        chordOf("", "", 1, { -1, -1, -1, -1, -1, -1 }), // names outside the tables stay empty
    };
    NXChordMailbox mailbox;
    NXChordV1 taken;
    EXPECT_FALSE(mailbox.take(taken));
    for (const auto& chord : cases)
    {
        mailbox.post(chord);
        ASSERT_TRUE(mailbox.take(taken));
        EXPECT_EQ(taken.root, chord.root);
        EXPECT_EQ(taken.type, chord.type);
        EXPECT_EQ(taken.voicing, chord.voicing);
        EXPECT_EQ(taken.presetIndex, chord.presetIndex);
        EXPECT_EQ(taken.frets, chord.frets);
        EXPECT_FALSE(mailbox.take(taken)) << "a chord is taken once";
    }
    mailbox.post(cases[0]);
    mailbox.post(cases[1]);
    ASSERT_TRUE(mailbox.take(taken));
    EXPECT_EQ(taken.root, "B");
    mailbox.post(cases[2]);
    mailbox.clear();
    EXPECT_FALSE(mailbox.take(taken));
}

/** Fresh settings for the processor built after it, removed again at the end. */
struct FreshSettings
{
    FreshSettings() { zorvtest::removeSettings(); }
    ~FreshSettings() { zorvtest::removeSettings(); }
};

/** A prepared processor; the test's thread becomes its audio thread with the first block. */
class ChordHandover : public ::testing::Test
{
protected:
    ChordHandover()
    {
        processor.waitUntilLoaded();
        processor.prepareToPlay(48000.0, blockSize);
    }

    void runBlock(juce::MidiBuffer midi = {})
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
    }

    static constexpr int blockSize = 128;
    FreshSettings settings;
    Zorv3AudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    QOMParameterList& list = processor.getParameterList();
    const NXStrummer& strummer = processor.getControlModule().strummer;
    const NXSequencer& sequencer = processor.getControlModule().sequencer;
};

TEST_F(ChordHandover, ChordsChangedOffTheAudioThreadArePlayedFromTheNextBlock)
{
    runBlock();
    ASSERT_EQ(strummer.chord, &list.playedChords[0]);

    // The editor changes slot 0 while the audio thread plays it.
    std::thread editor(
        [this]
        {
            for (int n = 0; n < 300; ++n)
            {
                list.setParameter(id::firstChordRoot, static_cast<float>(n % 12));
                list.setParameter(id::firstChordType, static_cast<float>(n % 4));
            }
            list.setParameter(id::firstChordRoot, 9.0f); // A
            list.setParameter(id::firstChordType, 1.0f); // min
        });
    size_t played = 0;
    for (int block = 0; block < 200; ++block)
    {
        runBlock();
        played += strummer.chord->root.size() + strummer.chord->type.size();
    }
    editor.join();
    EXPECT_GT(played, 0u);

    runBlock();
    EXPECT_EQ(strummer.chord->root, "A");
    EXPECT_EQ(strummer.chord->type, "min");
    EXPECT_EQ(strummer.chord->frets, (NXChordFrets { -1, 0, 2, 2, 1, 0 }));

    // A change waits for the next block rather than landing under a playing strum.
    std::thread([this] { list.setParameter(id::firstChordRoot, 4.0f); }).join();
    EXPECT_EQ(strummer.chord->root, "A");
    EXPECT_EQ(list.chords[0].root, "E") << "the bank itself shows the change at once";
    runBlock();
    EXPECT_EQ(strummer.chord->root, "E");
    EXPECT_EQ(strummer.chord->frets, (NXChordFrets { 0, 2, 2, 0, 0, 0 }));
}

TEST_F(ChordHandover, AChordModeOrSlotChosenOffTheAudioThreadIsFollowedFromTheNextBlock)
{
    runBlock();
    const auto bankSlot = [](int slot) { return std::vector<int> { NXChordV1::lowestChordKey + slot }; };
    struct Case
    {
        const char* change;
        int id;
        float value;
        const NXChordV1* played;
        std::vector<int> notes;
    };
    const Case cases[] = {
        { "slot 5", id::chordIndex, 5.0f, &list.playedChords[5], bankSlot(5) },
        { "detect mode", id::chordMode, 1.0f, &list.playedDetectedChord(), list.playedDetectedChord().getChordNotes() },
        { "back to the bank", id::chordMode, 0.0f, &list.playedChords[5], bankSlot(5) },
        { "slot 11", id::chordIndex, 11.0f, &list.playedChords[11], bankSlot(11) },
    };
    for (const auto& c : cases)
    {
        const NXChordV1* before = strummer.chord;
        const std::vector<int> notesBefore = sequencer.chordNotes;
        std::thread([&] { list.setParameter(c.id, c.value); }).join();
        EXPECT_EQ(strummer.chord, before) << c.change << ": not under a block that may be strumming";
        EXPECT_EQ(sequencer.chordNotes, notesBefore) << c.change;
        runBlock();
        EXPECT_EQ(strummer.chord, c.played) << c.change;
        EXPECT_EQ(sequencer.chordNotes, c.notes) << c.change;
    }
}

TEST_F(ChordHandover, AChordTrackImportReadsTheBanksChordNotTheAudioThreadsCopy)
{
    runBlock();
    // Slot 3 becomes A minor and is chosen off the audio thread; no block has taken it yet.
    std::thread(
        [this]
        {
            list.setParameter(id::firstChordRoot + 3, 9.0f);
            list.setParameter(id::firstChordType + 3, 1.0f);
            list.setParameter(id::chordIndex, 3.0f);
        })
        .join();
    ASSERT_EQ(strummer.chord, &list.playedChords[0]);
    constexpr size_t aString = 1; // single-string key 64 in chord-track mode
    ASSERT_EQ(list.chords[3].frets[aString], 0);
    ASSERT_NE(list.playedChords[0].frets[aString], 0);

    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 64, static_cast<juce::uint8>(90)), 0);
    track.addEvent(juce::MidiMessage::noteOff(1, 64), 200);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(track);
    auto& riffer = processor.getControlModule().riffer;
    {
        std::lock_guard<NXRecursiveMutex> editing(riffer.lock);
        riffer.convertMidiToRiff(file, 0, true, 0, false);
    }
    ASSERT_EQ(list.riff.rows[aString].size(), 1u);
    EXPECT_EQ(list.riff.rows[aString][0].fret, 0) << "the fret of the chosen slot's chord";
}

// Run under ThreadSanitizer: the chord keys and strums of the audio thread read the strummer's
// chord while another thread switches the mode and the slot.
TEST_F(ChordHandover, SwitchingModeAndSlotWhileChordKeysStrumLeavesTheAudioThreadItsChord)
{
    list.setParameter(id::strumToggle, 1.0f);
    runBlock();
    std::thread editor(
        [this]
        {
            for (int n = 0; n < 300; ++n)
            {
                list.setParameter(id::chordIndex, static_cast<float>(n % 12));
                list.setParameter(id::chordMode, n % 3 == 0 ? 1.0f : 0.0f);
            }
        });
    for (int block = 0; block < 150; ++block)
    {
        const int chordKey = 36 + block % 12;
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, chordKey, static_cast<juce::uint8>(100)), 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, 72, static_cast<juce::uint8>(110)), 8);
        midi.addEvent(juce::MidiMessage::noteOff(1, chordKey), 64);
        midi.addEvent(juce::MidiMessage::noteOff(1, 72), 72);
        runBlock(midi);
    }
    editor.join();

    std::thread(
        [this]
        {
            list.setParameter(id::chordMode, 0.0f);
            list.setParameter(id::chordIndex, 7.0f);
        })
        .join();
    runBlock();
    EXPECT_EQ(strummer.chord, &list.playedChords[7]);
    EXPECT_EQ(sequencer.chordNotes, (std::vector<int> { NXChordV1::lowestChordKey + 7 }));
}
} // namespace
