// The riffer's playback, grid, editing, export, import and dice, driven headless: an instrument
// whose control module records what reaches it.

#include "TestEnvironment.h"
#include "engine/NXControlModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "guitar/QEFRiffer.h"
#include "music/NXRiff.h"
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace
{
struct Heard
{
    bool message; // a control message (else a MIDI event)
    int type;     // message type, or 0x90 / 0x80
    int string;
    int fret; // or the key of an event
    int velocity;
    int frame;
};

struct RecordingControl : NXControlModule
{
    void processMidi(NXMidiEvent& event, NXCtrlMsg&) override
    {
        heard.push_back({ false, event.status, -1, event.data1, event.data2, frame() });
    }
    void processCtrlMsg(NXCtrlMsg& msg) override
    {
        heard.push_back({ true, msg.type, msg.ext.string, msg.ext.fret, msg.ext.velocity, frame() });
    }
    // The instrument's frame index starts again with each block, so the start of the block is
    // added to get a frame count for the whole run.
    int frame() const { return blockStart + instrument->frameIndex; }
    NXInstrument* instrument = nullptr;
    int blockStart = 0;
    std::vector<Heard> heard;
};

class NXRifferTest : public ::testing::Test
{
protected:
    /** One grid step lasts this many frames: a 1/16 step is a quarter of a quarter note. */
    static constexpr int framesPerStep = 40;

    NXRifferTest()
    {
        control.instrument = &instrument;
        instrument.controlModule = &control;
        riffer.riff = &riff;
        // Index 2 is "4/4" here and "1/16" in the next call, which gives the 16 steps per measure
        // that the step numbers in the tests rely on.
        riffer.setTimeSignature(2);
        riffer.setQuantize(2);
    }

    NXRiffNote& note(int row, int begin, int end, int fret)
    {
        // addNote returns null for a row it does not accept, such as 8, and this helper does not
        // check, so pass valid rows only.
        auto* added = riffer.addNote(begin, row, fret, 100, false);
        // The end is the last step the note covers, not the one after it: begin 3 and end 3 make a
        // note of one step.
        added->end = end;
        return *added;
    }

    void play(int steps)
    {
        // Each frame advances the clock by 0.25 / 40 of a quarter note, so 40 frames make 0.25,
        // one 1/16 step. The first event comes at once, which puts step 0 on frame 0.
        instrument.addClock(&riffer, 1.0, riffer.gridMultiplier(), &perFrame, 0.0, true, false, false);
        juce::AudioBuffer<float> buffer(2, framesPerStep);
        // Each step is rendered as its own block. The block start moves on only after rendering,
        // so messages recorded during the block are counted from its own beginning.
        for (int s = 0; s < steps; ++s, control.blockStart += framesPerStep)
            instrument.renderBlock(const_cast<float**>(buffer.getArrayOfWritePointers()), 2, framesPerStep);
    }

    /** The note messages of one string, in order: (type, step at which it came). */
    std::vector<std::pair<int, int>> stringMessages(int string) const
    {
        std::vector<std::pair<int, int>> out;
        // Other message types and plain MIDI events are passed over; the frame divided by 40
        // without remainder gives the step.
        for (const auto& h : control.heard)
            if (h.message && h.string == string && (h.type == NXCtrlMsg::NoteOn || h.type == NXCtrlMsg::NoteOff))
                out.emplace_back(h.type, h.frame / framesPerStep);
        return out;
    }

    /** The export, read back: every event with its tick. */
    std::vector<juce::MidiMessage> exported()
    {
        const std::string path = riffer.generateFile();
        std::vector<juce::MidiMessage> out;
        // An empty path means that nothing was exported, and there is no file to read.
        if (path.empty())
            return out;
        juce::FileInputStream in { juce::File(path) };
        juce::MidiFile file;
        EXPECT_TRUE(file.readFrom(in));
        EXPECT_EQ(file.getTimeFormat(), 480);
        // Track names and other meta events are dropped, so the first and last entries of the
        // result are real channel events.
        for (const auto* holder : *file.getTrack(0))
            if (!holder->message.isMetaEvent())
                out.push_back(holder->message);
        return out;
    }

    // The instrument gets the address of this value and the riffer gets pointers to several
    // members. They are declared ahead of the riffer, so it is destroyed before anything it points
    // to.
    double perFrame = 0.25 / framesPerStep;
    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    RecordingControl control;
    int openStrings[6] = { 40, 45, 50, 55, 59, 64 };
    int channels[6] = { 0, 1, 2, 3, 4, 5 };
    NXRiff riff;
    QEFRiffer riffer { openStrings, nullptr, &instrument, nullptr, nullptr, nullptr };
};

bool isNoteOn(const juce::MidiMessage& m, int key)
{
    // JUCE does not count a note-on with velocity 0 as a note-on, so such releases do not match.
    return m.isNoteOn() && m.getNoteNumber() == key;
}
} // namespace

TEST_F(NXRifferTest, GridFollowsTimeSignatureAndQuantize)
{
    // Quantize 3 is "1/8" and time signature 5 is "3/4Tri": three eighth-note triplets per quarter
    // note over three quarter notes make 9 steps, 18 in two measures. A step is a third of a
    // quarter note, 480 / 3 = 160 ticks.
    riffer.setQuantize(3);
    riff.measures = 2;
    EXPECT_NEAR(riffer.setTimeSignature(5), 1.0 / 3.0, 1e-12);
    EXPECT_EQ(riffer.stepsPerMeasure, 9);
    EXPECT_EQ(riffer.totalSteps, 18);
    EXPECT_EQ(riffer.stepTicks, 160);
    riffer.setQuantize(0);
    riffer.setTimeSignature(9);
    EXPECT_EQ(riffer.stepsPerMeasure, 32);
    // Quantize 0 is "1/64", a sixteenth of a quarter note: 480 / 16 = 30 ticks.
    EXPECT_EQ(riffer.stepTicks, 30);
}

TEST_F(NXRifferTest, AOneStepNoteSoundsForOneStep)
{
    note(0, 3, 3, 5);
    play(6);
    // The release comes at the start of the step after the last one covered, 3 + 1 = 4.
    EXPECT_EQ(stringMessages(0),
              (std::vector<std::pair<int, int>> { { NXCtrlMsg::NoteOn, 3 }, { NXCtrlMsg::NoteOff, 4 } }));
}

TEST_F(NXRifferTest, RepeatedFretsAreNotCutAndNewFretsAreCutAfterTheNewNote)
{
    note(0, 0, 1, 5);
    note(0, 2, 3, 5);
    note(1, 0, 1, 2);
    note(1, 2, 3, 3);
    // Playback stops before step 4, where the second pair of notes would end, so no release of
    // theirs is expected below.
    play(4);
    // Same fret: the old note is not turned off under the new one.
    EXPECT_EQ(stringMessages(0),
              (std::vector<std::pair<int, int>> { { NXCtrlMsg::NoteOn, 0 }, { NXCtrlMsg::NoteOn, 2 } }));
    EXPECT_EQ(stringMessages(1), (std::vector<std::pair<int, int>> {
                                     { NXCtrlMsg::NoteOn, 0 }, { NXCtrlMsg::NoteOn, 2 }, { NXCtrlMsg::NoteOff, 2 } }));
}

TEST_F(NXRifferTest, AShortenedNoteEndsHalfWay)
{
    note(2, 0, 3, 7).durationPercentage = 50;
    play(6);
    // The note covers 4 steps, and 50 % of that is 2.
    EXPECT_EQ(stringMessages(2),
              (std::vector<std::pair<int, int>> { { NXCtrlMsg::NoteOn, 0 }, { NXCtrlMsg::NoteOff, 2 } }));
}

TEST_F(NXRifferTest, VelocityProportionKeepsVelocitiesPlayable)
{
    riffer.velocityPercent = 50;
    // Half of 1 is less than 1, and a note-on with velocity 0 would mean a release in MIDI, so the
    // result has to stay at 1. The other note simply halves from 100 to 50.
    note(0, 0, 0, 1).velocity = 1;
    note(1, 0, 0, 1).velocity = 100;
    play(1);
    std::vector<int> velocities;
    for (const auto& h : control.heard)
        if (h.message && h.type == NXCtrlMsg::NoteOn)
            velocities.push_back(h.velocity);
    EXPECT_EQ(velocities, (std::vector<int> { 1, 50 }));
}

TEST_F(NXRifferTest, ExportOfAOneStepNote)
{
    riffer.exportMode = 0;
    // One channel per string, counted from 0; JUCE counts channels from 1, so string 0 appears on
    // channel 1 below.
    riffer.stringChannels = channels;
    note(0, 0, 0, 3);
    const auto events = exported();
    ASSERT_FALSE(events.empty());
    bool on = false, off = false, centre = false;
    for (const auto& m : events)
    {
        // The open string 40 plus fret 3 gives key 43. The note starts on tick 1 and leaves tick 0
        // to the key switch.
        if (isNoteOn(m, 43))
            on = m.getTimeStamp() == 1.0 && m.getChannel() == 1;
        // A 1/16 step is 120 ticks long, and the release comes two ticks before its end.
        if (m.isNoteOff() && m.getNoteNumber() == 43)
            off = m.getTimeStamp() == 118.0;
        // 8192 is the middle of the 14-bit wheel range, so no bend. The flag is overwritten by
        // each wheel event, so the last one decides.
        if (m.isPitchWheel())
            centre = m.getPitchWheelValue() == 8192 && m.getTimeStamp() == 1.0;
        if (isNoteOn(m, 24))
            EXPECT_EQ(m.getTimeStamp(), 0.0) << "the articulation key switch";
    }
    EXPECT_TRUE(on);
    EXPECT_TRUE(off);
    EXPECT_TRUE(centre);
    const auto& last = events.back();
    EXPECT_TRUE(last.isController() && last.getControllerNumber() == 64 && last.getControllerValue() == 1);
}

TEST_F(NXRifferTest, ExportOfABendRisesToAWholeToneAndReturns)
{
    note(0, 0, 3, 3).setBendType(1);
    std::vector<int> bends;
    for (const auto& m : exported())
        if (m.isPitchWheel())
            bends.push_back(m.getPitchWheelValue());
    // Events 0 to 149 follow the bend across the note, and one more sets the wheel back to the
    // middle.
    ASSERT_EQ(bends.size(), 151u);
    EXPECT_EQ(bends.front(), 8192);
    // One unit of bend height moves the wheel by 2047: 8192 + 4 * 2047 = 16380, just inside the
    // top value 16383.
    EXPECT_EQ(*std::max_element(bends.begin(), bends.end()), 16380);
    EXPECT_EQ(bends[149], 16380);
    EXPECT_EQ(bends.back(), 8192);
}

TEST_F(NXRifferTest, ExportOfABendDownKeepsItsDepth)
{
    auto& bent = note(0, 0, 3, 3);
    bent.setBendType(1);
    // Only the points are replaced; the bend type stays 1, so the note still counts as bent.
    bent.bendPoints = { { 0.0, 0 }, { 0.5, -2 }, { 1.0, 0 } };
    std::vector<int> bends;
    for (const auto& m : exported())
        if (m.isPitchWheel())
            bends.push_back(m.getPitchWheelValue());
    ASSERT_EQ(bends.size(), 151u);
    EXPECT_EQ(*std::min_element(bends.begin(), bends.end()), 8192 - 2 * 2047) << "a whole tone down, not full down";
    // Event 75 of 150 lies at 0.5, where the lowest point is: 8192 - 4094 = 4098.
    EXPECT_EQ(bends[75], 8192 - 2 * 2047);
    // Event 40 lies at about 0.27 of the note, on the way down, so its value must be strictly
    // between the middle and the lowest point.
    EXPECT_GT(bends[40], 8192 - 2 * 2047);
    EXPECT_LT(bends[40], 8192);
}

TEST_F(NXRifferTest, AnEmptyRiffExportsNothing)
{
    EXPECT_EQ(riffer.generateFile(), "");
}

TEST_F(NXRifferTest, ExportNamesALegalFileInsideTheTemporaryFolder)
{
    note(0, 0, 0, 3);
    // The slashes, dots and star must not reach the file system as they stand. Comparing the
    // parent folder shows that the name neither adds a folder nor leaves the intended one.
    riff.name = "../../evil/name*";
    const juce::File file(riffer.generateFile());
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getParentDirectory(), zorvtest::makerFolder().getChildFile("Temp Mid Riff"));
}

namespace
{
/** A one-track file at the given division: a track name at 0, then the notes (on tick, off tick, key). */
juce::MidiFile midiFile(std::vector<std::tuple<int, int, int>> notes, int division = 480)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::textMetaEvent(3, "riff"), 0);
    for (auto [on, off, key] : notes)
    {
        // The sequence inserts events by time, so the notes may be listed in any order.
        track.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(90)), on);
        track.addEvent(juce::MidiMessage::noteOff(1, key), off);
    }
    // Links each note-on to its note-off, which is what gives the notes a length.
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(division);
    file.addTrack(track);
    return file;
}
} // namespace

TEST_F(NXRifferTest, ImportPlacesNotesOnStepsAndStrings)
{
    // A step is 120 ticks, so 241 lands on step 2 and 481 on step 4. The last note is released at
    // 700, which rounds to step 6, and its last covered step is 5. A key goes to the highest
    // string whose open note is not above it: 63 lies below 64, so it becomes fret 4 on the string
    // tuned to 59.
    riffer.convertMidiToRiff(midiFile({ { 60, 100, 64 }, { 241, 300, 63 }, { 481, 700, 40 } }), 0, false, 0, false);
    ASSERT_EQ(riff.rows[5].size(), 1u);
    EXPECT_EQ(riff.rows[5][0].begin, 0);
    EXPECT_EQ(riff.rows[5][0].fret, 0);
    ASSERT_EQ(riff.rows[4].size(), 1u);
    EXPECT_EQ(riff.rows[4][0].begin, 2);
    EXPECT_EQ(riff.rows[4][0].fret, 4);
    ASSERT_EQ(riff.rows[0].size(), 1u);
    EXPECT_EQ(riff.rows[0][0].begin, 4);
    EXPECT_EQ(riff.rows[0][0].end, 5);
}

TEST_F(NXRifferTest, ImportRoundsAtHalfAStepAndReadsTheFilesDivision)
{
    // Tick 60 is exactly half a step and rounds down to step 0, while 61 rounds up to step 1.
    riffer.convertMidiToRiff(midiFile({ { 60, 240, 50 }, { 61, 181, 55 } }), 0, false, 0, false);
    ASSERT_EQ(riff.rows[2].size(), 1u);
    EXPECT_EQ(riff.rows[2][0].begin, 0);
    EXPECT_EQ(riff.rows[2][0].end, 1);
    ASSERT_EQ(riff.rows[3].size(), 1u);
    EXPECT_EQ(riff.rows[3][0].begin, 1);
    // A file at 96 ticks per quarter note: a quarter note is four 1/16 steps all the same.
    riffer.convertMidiToRiff(midiFile({ { 96, 192, 50 } }, 96), 0, false, 0, false);
    ASSERT_EQ(riff.rows[2].size(), 1u);
    // At 96 ticks per quarter note a step is 24 ticks: 96 / 24 = 4, and the release at 192 / 24 =
    // 8 makes 7 the last step.
    EXPECT_EQ(riff.rows[2][0].begin, 4);
    EXPECT_EQ(riff.rows[2][0].end, 7);
}

TEST_F(NXRifferTest, ImportGrowsTheRiffToAtMostEightMeasures)
{
    riffer.convertMidiToRiff(midiFile({ { 7000, 7100, 50 } }), 0, false, 0, false);
    EXPECT_EQ(riff.measures, 3);
    std::vector<std::tuple<int, int, int>> notes;
    for (int k = 0; k < 12; ++k)
        notes.emplace_back(1920 * k, 1920 * k + 100, 50);
    riffer.convertMidiToRiff(midiFile(notes), 0, false, 0, false);
    EXPECT_EQ(riff.measures, 8);
}

TEST_F(NXRifferTest, ADamagedMidiFileLeavesAnEmptyRiff)
{
    const auto file = zorvtest::makerFolder().getChildFile("damaged.mid");
    // The first four letters are those of a MIDI file header, but no header follows, so reading
    // has to fail further in.
    file.replaceWithText("MThd not really");
    // Gives the riff a note beforehand, so the empty result shows that a failed import also
    // removes what was there.
    note(0, 0, 0, 3);
    riffer.convertMidiToRiff(file.getFullPathName(), 0, false, 0, false);
    EXPECT_FALSE(riff.hasNotes());
}

TEST_F(NXRifferTest, DiceRepeatsItsFirstMeasure)
{
    riff.measures = 3;
    // Called again because the total number of steps is worked out from the number of measures,
    // which has just changed.
    riffer.setTimeSignature(2);
    for (int style = 0; style < 4; ++style)
    {
        riffer.diceStyle = style;
        riffer.dice();
        for (size_t r = 0; r < NXRiff::rowCount; ++r)
        {
            std::vector<std::tuple<int, int, int>> measures[3];
            // Each note is reduced to its step within the measure, its length and its fret, which
            // makes measures comparable: a note at step 18 becomes step 2 of measure 1. Velocity
            // is left out of the comparison.
            for (const auto& n : riff.rows[r])
                measures[n.begin / 16].emplace_back(n.begin % 16, n.end - n.begin, n.fret);
            for (int m = 1; m < 3; ++m)
                EXPECT_EQ(measures[m], measures[0]) << "style " << style << " row " << r << " measure " << m;
        }
    }
    EXPECT_TRUE(riff.hasNotes());
}

TEST_F(NXRifferTest, DiceArpeggioNeighboursNeverShareAString)
{
    riffer.diceNotesPerMeasure = 16;
    for (int style : { 0, 1 })
        for (int roll = 0; roll < 40; ++roll)
        {
            riffer.diceStyle = style;
            riffer.dice();
            std::vector<std::pair<int, int>> byStep;
            for (int r = 0; r < 6; ++r)
                for (const auto& n : riff.rows[static_cast<size_t>(r)])
                    byStep.emplace_back(n.begin, r);
            // Notes were gathered string by string; sorting puts them in playing order, so that
            // neighbours in the list are neighbours in time even when steps between them are
            // silent.
            std::sort(byStep.begin(), byStep.end());
            // In 4/4 this style gives step 0 the weight 0 and the other 15 steps a weight above
            // it, so a request for 16 notes yields 15.
            if (style == 0)
                EXPECT_EQ(byStep.size(), 15u);
            for (size_t i = 1; i < byStep.size(); ++i)
                EXPECT_NE(byStep[i].second, byStep[i - 1].second)
                    << "steps " << byStep[i - 1].first << ", " << byStep[i].first;
        }
}

TEST_F(NXRifferTest, DiceRiffExportsAndImportsBackToTheSameNotes)
{
    riff.measures = 2;
    riffer.setTimeSignature(2);
    // With humanizing off, the export keeps to the grid and the rolled velocities, which the exact
    // comparison below needs.
    riffer.exportHumanize = false;
    riffer.diceStyle = 0;
    riffer.dice();
    // Notes are compared by step, sounding key and velocity, not by string and fret: the import
    // picks strings by its own rule, and the same key can be played in several places. The set is
    // filled before the import replaces the riff.
    std::set<std::tuple<int, int, int>> rolled;
    for (int r = 0; r < 6; ++r)
        for (const auto& n : riff.rows[static_cast<size_t>(r)])
            rolled.emplace(n.begin, openStrings[r] + n.fret, n.velocity);
    const std::string path = riffer.generateFile();
    ASSERT_FALSE(path.empty());
    riffer.convertMidiToRiff(juce::String(path), 0, false, 0, false);
    std::set<std::tuple<int, int, int>> imported;
    for (int r = 0; r < 6; ++r)
        for (const auto& n : riff.rows[static_cast<size_t>(r)])
            imported.emplace(n.begin, openStrings[r] + n.fret, n.velocity);
    EXPECT_EQ(imported, rolled);
}

TEST_F(NXRifferTest, DiceKeyRotatesTheTemplate)
{
    riffer.diceKey = 0;
    riffer.diceScale.semitones = {};
    riffer.diceScale.semitones[0] = riffer.diceScale.semitones[4] = riffer.diceScale.semitones[7] = true;
    riffer.setDiceScaleKey(2);
    // The second call with the same key must change nothing: the template moves by the distance
    // from the current key, which is now 0.
    riffer.setDiceScaleKey(2);
    std::vector<int> on;
    for (int i = 0; i < 12; ++i)
        if (riffer.diceScale.semitones[static_cast<size_t>(i)])
            on.push_back(i);
    // The pattern 0, 4, 7 moved up once by 2; a second rotation would give 4, 8, 11.
    EXPECT_EQ(on, (std::vector<int> { 2, 6, 9 }));
}

TEST_F(NXRifferTest, EditingCopiesCutsAndRescales)
{
    note(0, 10, 20, 3);
    // Measure 1 begins at step 16, inside the note from 10 to 20. With true the part before the
    // line is kept and ends at 15; with false, below, the part from 16 on is kept.
    riffer.cutInterMeasureNote(1, 0, true);
    EXPECT_EQ(riff.rows[0][0].end, 15);
    riff.rows[0][0].end = 20;
    riffer.cutInterMeasureNote(1, 0, false);
    EXPECT_EQ(riff.rows[0][0].begin, 16);

    riff.clear();
    note(1, 5, 8, 2);
    // Going from 1/16 to 1/8 halves the grid: begin 5 becomes 2, and the step after the end, 9,
    // becomes 4, so the last covered step is 3.
    riffer.changeLengthByQuantize(3);
    EXPECT_EQ(riff.rows[1][0].begin, 2);
    EXPECT_EQ(riff.rows[1][0].end, 3);

    riff.clear();
    note(2, 14, 15, 4);
    riffer.copyNoteOnString(14, 2, 4);
    ASSERT_EQ(riff.rows[2].size(), 2u);
    EXPECT_EQ(riff.rows[2][1].begin, 15);
    EXPECT_EQ(riff.rows[2][1].end, 15);
    // Row 8 does not exist, so no note is made.
    EXPECT_EQ(riffer.addNote(3, 8, 0, 80, false), nullptr);
    // In the effects row the note starts with the guitar's default effect articulation, 6.
    EXPECT_EQ(riffer.addNote(3, 6, 12, 80, false)->articulation, 6);
}

TEST_F(NXRifferTest, ApplyingAChordWritesItsVoicingToTheStrings)
{
    NXRiffNote* entry = riffer.addNote(4, NXRiff::chordRow, 0, 90, false);
    entry->chordRoot = 4; // E
    entry->end = 7;
    // The entry's type and voicing are left at their defaults, so the frets are those of the first
    // E major voicing, and the written notes take over the entry's end.
    riffer.setChord(*entry, true);
    std::vector<int> frets;
    for (int r = 0; r < 6; ++r)
    {
        ASSERT_EQ(riff.rows[static_cast<size_t>(r)].size(), 1u) << r;
        frets.push_back(riff.rows[static_cast<size_t>(r)][0].fret);
        EXPECT_EQ(riff.rows[static_cast<size_t>(r)][0].end, 7);
    }
    EXPECT_EQ(frets, (std::vector<int> { 0, 2, 2, 1, 0, 0 }));

    // A hand-set voicing has no frets to write: applying it only cuts notes that sound into it.
    riff.clear();
    note(0, 0, 9, 3);
    // Fetched again, because clearing the riff removed the note that the old pointer referred to.
    entry = riffer.addNote(4, NXRiff::chordRow, 0, 90, false);
    entry->chordPos = 3;
    riffer.setChord(*entry, true);
    ASSERT_EQ(riff.rows[0].size(), 1u);
    // The sounding note is cut to the step before the chord, 4 - 1 = 3.
    EXPECT_EQ(riff.rows[0][0].end, 3);
    for (int r = 1; r < 6; ++r)
        EXPECT_TRUE(riff.rows[static_cast<size_t>(r)].empty());
}

TEST(QEFRiffer, HooksAnswerThisGuitarsKeys)
{
    int open[6] = { 40, 45, 50, 55, 59, 64 };
    // The hooks tested here work without a riff, an instrument or the other helpers, so those
    // pointers stay null.
    QEFRiffer riffer { open, nullptr, nullptr, nullptr, nullptr, nullptr };
    EXPECT_EQ(riffer.getFxNote(7), 96);
    EXPECT_EQ(riffer.getFxNote(8), 101);
    // Numbers beyond the last effect get the same key as effect 8.
    EXPECT_EQ(riffer.getFxNote(20), 101);
    EXPECT_EQ(riffer.getArticulationKeyswitch(3, false, false), -1);
    // Key switches start at key 24, so articulation 3 gives 27 and, further down, 2 gives 26; -1
    // means that there is no key to send.
    EXPECT_EQ(riffer.getArticulationKeyswitch(3, false, true), 27);
    EXPECT_EQ(riffer.getArticulationKeyswitch(6, true, false), -1);
    EXPECT_EQ(riffer.getArticulationKeyswitch(2, true, false), 26);
    // At fret 12 the harmonic sounds an octave above the open string, 40 + 12 = 52, whatever the
    // velocity. At fret 7 it sounds an octave and a fifth above it, 40 + 19 = 59.
    EXPECT_EQ(riffer.getHarmonicNote(0, 12, 100), 52);
    EXPECT_EQ(riffer.getHarmonicNote(0, 12, 127), 52);
    EXPECT_EQ(riffer.getHarmonicNote(0, 7, 100), 59);
    // Fret 4 is answered with the open string's own note.
    EXPECT_EQ(riffer.getHarmonicNote(0, 4, 100), 40);
    EXPECT_EQ(riffer.getDefaultFxArticulation(), 6);
}
