// Chords edited off the audio thread reach the chord the audio thread plays through a mailbox per
// slot, taken at the start of the next block; the played copy is never written from elsewhere.

#include "TestEnvironment.h"
#include "guitar/QOMParamIds.h"
#include "music/NXChordMailbox.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>
#include <thread>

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
        chordOf("C", "Maj", 0, { -1, 3, 2, 0, 1, 0 }),
        chordOf("B", "User", 3, { 24, -1, 13, 0, 24, -1 }),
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

TEST(ChordHandover, ChordsChangedOffTheAudioThreadArePlayedFromTheNextBlock)
{
    zorvtest::removeSettings();
    Zorv3AudioProcessor processor;
    processor.waitForLoadingThread();
    processor.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    const auto runBlock = [&]
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
    };
    auto& list = processor.getParameterList();
    const auto& strummer = processor.getControlModule().strummer;
    runBlock(); // this thread is now the audio thread
    ASSERT_EQ(strummer.chord, &list.playedChords[0]);

    // The editor changes slot 0 while the audio thread plays it.
    std::thread editor(
        [&list]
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
    std::thread([&list] { list.setParameter(id::firstChordRoot, 4.0f); }).join();
    EXPECT_EQ(strummer.chord->root, "A");
    EXPECT_EQ(list.chords[0].root, "E") << "the bank itself shows the change at once";
    runBlock();
    EXPECT_EQ(strummer.chord->root, "E");
    EXPECT_EQ(strummer.chord->frets, (NXChordFrets { 0, 2, 2, 0, 0, 0 }));
    zorvtest::removeSettings();
}
} // namespace
