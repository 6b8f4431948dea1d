// Chord bank and strum pattern files and their rows in the plug-in state: round trips, the
// readers' defaults, and damaged or hostile files refused with the old content kept.
#include "GuitarRig.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include "state/NXPatternFile.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

// The three parameters of one chord slot as whole numbers. Root counts semitones from C, and
// position is the voicing counted from 0, with 3 for a hand-drawn one.
struct SlotValues
{
    int root, type, position;
};

// Gives each test a fresh rig and an empty folder. Files are written under their full name, while
// the records used to load them carry the name without its extension.
class FilesTest : public ::testing::Test
{
protected:
    FilesTest()
    {
        params().initParams();
        // Without this, a changed slot part would be stored but the chord and its frets would not
        // follow.
        params().firstPreparation = 1;
        folder = zorvtest::makerFolder().getChildFile("files-test");
        // Files left by an earlier run are removed first, so that a bank or pattern a test expects
        // to be missing really is.
        folder.deleteRecursively();
        folder.createDirectory();
    }

    QOMParameterList& params() { return rig.params; }

    SlotValues slot(int k)
    {
        // Roots, types and positions lie in three separate runs of parameter ids, each indexed by
        // the slot number from 0.
        return { static_cast<int>(params().getParameter(id::firstChordRoot + k)),
                 static_cast<int>(params().getParameter(id::firstChordType + k)),
                 static_cast<int>(params().getParameter(id::firstChordPosition + k)) };
    }

    void setSlot(int k, SlotValues v)
    {
        params().setParameter(id::firstChordRoot + k, static_cast<float>(v.root));
        params().setParameter(id::firstChordType + k, static_cast<float>(v.type));
        params().setParameter(id::firstChordPosition + k, static_cast<float>(v.position));
    }

    /** A varied bank: every root, many types, all voicings, one drawn chord and one hand-voiced. */
    void fillBank()
    {
        // The step of 7 shares no factor with 30, so the 24 slots get 24 different types. None of
        // them is 30, the "User" type. Slot 5, for example, gets root 5, type 35 % 30 = 5 and
        // voicing 2.
        for (int k = 0; k < 24; ++k)
            setSlot(k, { k % 12, (k * 7) % 30, k % 3 });
        setSlot(5, { 2, 0, 3 });
        // Written after setSlot, because the root and type are set while slot 5 still has voicing
        // 2 and would load preset frets over a drawing made earlier. Position 3 then keeps these.
        params().chords[5].frets = { -1, -1, 7, 9, 10, 24 };
    }

    NXChordFile record(const juce::String& name) const
    {
        // Key and category stay at the defaults of the record.
        NXChordFile file;
        file.folder = folder.getFullPathName();
        file.name = name;
        return file;
    }

    juce::File write(const juce::String& fileName, const juce::String& text) const
    {
        const auto file = folder.getChildFile(fileName);
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    NXSEQPattern patternRecord(const juce::String& name) const
    {
        NXSEQPattern p;
        p.folder = folder.getFullPathName();
        p.name = name;
        return p;
    }

    zorvtest::GuitarRig rig;
    juce::File folder;
};

TEST_F(FilesTest, ABankWrittenAndReadBackIsTheSameBank)
{
    fillBank();
    // The transpose moves the roots of the bank, so it is put at 0 before writing.
    params().setParameter(id::bankTranspose, 0.0f);
    ASSERT_TRUE(params().saveChords(record("Round")).wasOk());
    EXPECT_TRUE(params().chordBankSaved);

    // A second rig starts without these chords, so equal values must have come from the file. It
    // bypasses the fixture's constructor and needs its own firstPreparation.
    zorvtest::GuitarRig other;
    other.params.firstPreparation = 1;
    NXChordFile file = record("Round");
    ASSERT_TRUE(other.params.loadChords(file).wasOk());
    for (int k = 0; k < 24; ++k)
    {
        EXPECT_EQ(other.params.getParameter(id::firstChordRoot + k), params().getParameter(id::firstChordRoot + k))
            << k;
        EXPECT_EQ(other.params.getParameter(id::firstChordType + k), params().getParameter(id::firstChordType + k))
            << k;
        EXPECT_EQ(other.params.getParameter(id::firstChordPosition + k),
                  params().getParameter(id::firstChordPosition + k))
            << k;
        // Frets are compared as well, since the drawn ones of slot 5 do not follow from its root,
        // type and position.
        EXPECT_EQ(other.params.chords[k].frets, params().chords[k].frets) << k;
    }
    EXPECT_EQ(other.params.chordFile.name, "Round");
}

TEST_F(FilesTest, TheWriterCountsStringsDownAndPositionsFromOne)
{
    // Root 9 is A, type 1 is "min", and voicing 1 is written as Pos 2.
    setSlot(0, { 9, 1, 1 });
    const auto xml = params().createChordsXml(params().chordFile);
    const auto* chord = xml->getChildElement(0);
    EXPECT_EQ(xml->getStringAttribute("Key"), "C");
    EXPECT_EQ(xml->getStringAttribute("Category"), "Rock");
    EXPECT_EQ(chord->getStringAttribute("Root"), "A");
    EXPECT_EQ(chord->getStringAttribute("Type"), "min");
    EXPECT_EQ(chord->getIntAttribute("Pos"), 2) << "voicing + 1";
    std::vector<int> ids;
    for (const auto* string : chord->getChildIterator())
        ids.push_back(string->getIntAttribute("ID"));
    // The first child is string 6, which holds frets[0]; the ID is 6 minus the index.
    EXPECT_EQ(ids, (std::vector<int> { 6, 5, 4, 3, 2, 1 }));
    EXPECT_EQ(chord->getChildElement(0)->getIntAttribute("Fret"), params().chords[0].frets[0]);
}

TEST_F(FilesTest, ReaderDefaultsMissingKeyCategoryCaseAndPosition)
{
    // Slot 1 is the chord with ID 2. Its root starts at 4 so that the 2 read from "D" is a visible
    // change.
    params().setParameter(id::firstChordRoot + 1, 4.0f);
    // Leaves out Key and Pos, and spells the category in lower case, which does not match "Rock"
    // and falls to index 12.
    write("Odd.chords", "<Chords Category=\"rock\"><Chord ID=\"2\" Root=\"D\" Type=\"m7\"/></Chords>");
    ASSERT_TRUE(params().loadChords(record("Odd")).wasOk());
    EXPECT_EQ(params().chordFile.key, 11) << "a missing key reads as B";
    EXPECT_EQ(params().getParameter(id::bankTranspose), 11.0f);
    EXPECT_EQ(params().chordFile.category, 12) << "categories match exactly";
    EXPECT_EQ(slot(1).root, 2) << "the key moves no chord";
    EXPECT_EQ(slot(1).type, 4);
    EXPECT_EQ(slot(1).position, 0) << "no Pos: voicing 0";
    // "m7" is type 4 and D is root 2, so the frets must be the preset of type 4, root 2, voicing
    // 0.
    EXPECT_EQ(params().chords[1].frets, chordPresets[static_cast<size_t>(chordPresetIndex(4, 2, 0))]);
}

TEST_F(FilesTest, AUserChordIsNamedByItsFrets)
{
    // C major, voicing 0, drawn as frets on a "User" chord.
    write("User.chords", "<Chords Key=\"C\"><Chord ID=\"3\" Root=\"F\" Type=\"User\" Pos=\"4\">"
                         "<String ID=\"6\" Fret=\"-1\"/><String ID=\"5\" Fret=\"3\"/><String ID=\"4\" Fret=\"2\"/>"
                         "<String ID=\"3\" Fret=\"0\"/><String ID=\"2\" Fret=\"1\"/><String ID=\"1\" Fret=\"0\"/>"
                         "</Chord></Chords>");
    // The frets decide here, not the Root and Pos in the file. The shape -1 3 2 0 1 0 is the
    // preset of C major, so F at Pos 4 becomes root 0, type 0, position 0.
    ASSERT_TRUE(params().loadChords(record("User")).wasOk());
    EXPECT_EQ(slot(2).root, 0);
    EXPECT_EQ(slot(2).type, 0);
    EXPECT_EQ(slot(2).position, 0);
    EXPECT_EQ(params().chords[2].frets, (NXChordFrets { -1, 3, 2, 0, 1, 0 }));
}

TEST_F(FilesTest, ALoadedBankIsSavedUntilASlotChanges)
{
    fillBank();
    EXPECT_FALSE(params().chordBankSaved);
    ASSERT_TRUE(params().saveChords(record("Saved")).wasOk());
    // Cleared by hand, so that the flag checked below can have been set by loading alone.
    params().chordBankSaved = false;
    ASSERT_TRUE(params().loadChords(record("Saved")).wasOk());
    EXPECT_TRUE(params().chordBankSaved);
    // fillBank gave slot 7 the root 7, so 3 is a real change.
    params().setParameter(id::firstChordRoot + 7, 3.0f);
    EXPECT_FALSE(params().chordBankSaved);
}

TEST_F(FilesTest, AFailedBankSaveStaysUnsaved)
{
    fillBank();
    const auto before = params().chordFile;
    const auto blocked = folder.getChildFile("blocked");
    // A plain file stands where the bank's folder should be, so the save fails without depending
    // on access rights.
    ASSERT_TRUE(blocked.replaceWithText("a file, not a folder"));
    NXChordFile file = record("Bank");
    file.folder = blocked.getFullPathName();
    EXPECT_TRUE(params().saveChords(file).failed());
    EXPECT_FALSE(params().chordBankSaved);
    EXPECT_EQ(params().chordFile.name, before.name);
    // The folder in this record is usable; the path in the name alone causes the refusal.
    EXPECT_TRUE(params().saveChords(record("../escape")).failed()) << "a name is one file in the folder";
}

TEST_F(FilesTest, MissingDamagedOrHostileBanksAreRefusedAndTheBankStays)
{
    fillBank();
    params().setParameter(id::bankTranspose, 3.0f);
    // Copied after the transpose, so the later comparison is with the bank as it stood just before
    // the loads.
    const auto frets = params().chords[5].frets;
    juce::String many = "<Chords>";
    // All 300 chords name slot 1, so it is their number that gets refused and not an ID out of
    // range.
    for (int i = 0; i < 300; ++i)
        many << "<Chord ID=\"1\"/>";
    many << "</Chords>";
    // Three of the files carry Key D and the first also a chord for slot 1. Applying part of such
    // a file before refusing it would show in the transpose or in slot 0, both checked below.
    const std::pair<const char*, juce::String> files[] = {
        { "Truncated", "<Chords Key=\"D\"><Chord ID=\"1\" Root=\"E\" Type=\"min\" Pos=\"1\"><String ID=\"6\" F" },
        { "NotXml", "just text" },
        { "CutInItsFirstTag", "<Chords Key=\"D\" Categ" },
        { "Fret", "<Chords Key=\"D\"><Chord ID=\"6\" Type=\"User\"><String ID=\"1\" Fret=\"9999\"/></Chord></Chords>" },
        { "Many", many },
    };
    for (const auto& [name, text] : files)
    {
        write(juce::String(name) + ".chords", text);
        const auto result = params().loadChords(record(name));
        EXPECT_TRUE(result.failed()) << name;
        EXPECT_TRUE(result.getErrorMessage().isNotEmpty());
        EXPECT_EQ(params().chordFile.name, "Default") << name << ": the record keeps naming the bank it holds";
    }
    EXPECT_TRUE(params().loadChords(record("Missing")).failed());
    EXPECT_EQ(params().getParameter(id::bankTranspose), 3.0f);
    EXPECT_EQ(params().chords[5].frets, frets);
    EXPECT_EQ(slot(0).root, 3) << "transposed by 3, untouched since";
}

TEST_F(FilesTest, APatternWrittenAndReadBackIsTheSamePattern)
{
    auto& slot = params().patterns[0];
    slot.author = "Me";
    slot.category = 4;
    slot.timeSignature = 3;
    slot.quantize = 1;
    slot.bpm = 95;
    // A note holds its pitch, velocity, first step and last step, with steps counted from 0. The
    // last one begins at step -1, so the round trip must also keep a start before the pattern.
    slot.notes = { { 72, 100, 0, 3 }, { 76, 90, 4, 4 }, { 83, 1, 14, 17 }, { 42, 127, -1, 20 } };
    // A copy, because slot is a reference into the list and saving changes the entry itself.
    const auto written = slot;
    ASSERT_TRUE(params().savePattern(folder.getFullPathName(), "Round").wasOk());
    EXPECT_TRUE(slot.saved);

    const auto xml = NXPatternFile::create(written);
    EXPECT_EQ(xml->getChildElement(0)->getIntAttribute("Begin"), 1) << "steps count from 1 in the file";
    EXPECT_EQ(xml->getChildElement(0)->getIntAttribute("End"), 4);

    // The pattern was saved from slot 0 and is loaded into slot 4, so its values must come from
    // the file.
    params().setParameter(id::patternIndex, 4.0f);
    ASSERT_TRUE(params().loadPattern(patternRecord("Round")).wasOk());
    const auto& loaded = params().patterns[4];
    EXPECT_EQ(loaded.notes, written.notes);
    EXPECT_EQ(loaded.author, "Me");
    EXPECT_EQ(loaded.category, 4);
    EXPECT_EQ(loaded.timeSignature, 3);
    EXPECT_EQ(loaded.quantize, 1);
    EXPECT_EQ(loaded.bpm, 95);
    EXPECT_EQ(loaded.name, "Round");
    EXPECT_TRUE(params().patterns[3].notes.empty()) << "only the current slot loads";
}

TEST_F(FilesTest, PatternReaderDefaults)
{
    // Leaves out Quantize, BPM, Category and Begin, and gives a time signature that is not loaded
    // as written.
    write("Odd.strumseq", "<Pattern Time-Signature=\"7/4\"><Note Note=\"74\" Velocity=\"90\" End=\"2\"/></Pattern>");
    ASSERT_TRUE(params().loadPattern(patternRecord("Odd")).wasOk());
    const auto& p = params().patterns[0];
    EXPECT_EQ(p.timeSignature, 5) << "7/4 loads as 3/4Tri";
    EXPECT_EQ(p.quantize, 6) << "no quantize: 1/1";
    EXPECT_EQ(p.bpm, 120) << "no BPM: 120";
    EXPECT_EQ(p.category, 12);
    ASSERT_EQ(p.notes.size(), 1u);
    // The file counts steps from 1 and the reader subtracts 1, so a missing Begin taken as 0 gives
    // -1, while End 2 gives 1.
    EXPECT_EQ(p.notes[0].firstStep, -1) << "no Begin: step -1";
    EXPECT_EQ(p.notes[0].lastStep, 1);
}

TEST_F(FilesTest, LoadingWhilePlayingRestartsTheSequencerAndWhileStoppedLeavesItStopped)
{
    write("P.strumseq", "<Pattern Time-Signature=\"4/4\" Quantize=\"1/16\"><Note Note=\"72\" Velocity=\"90\" "
                        "Begin=\"1\" End=\"1\"/></Pattern>");
    ASSERT_TRUE(params().loadPattern(patternRecord("P")).wasOk());
    EXPECT_FALSE(rig.control.sequencer.on);
    params().setParameter(id::sequencerPlay, 1.0f);
    // Moved after playing has begun, so a start of 5.0 can come only from the restart that loading
    // causes.
    params().hostPosition = 5.0;
    ASSERT_TRUE(params().loadPattern(patternRecord("P")).wasOk());
    EXPECT_TRUE(rig.control.sequencer.on);
    EXPECT_DOUBLE_EQ(rig.control.sequencer.start, 5.0);
}

TEST_F(FilesTest, MissingDamagedOrHostilePatternsAreRefusedAndTheSlotStays)
{
    auto& slot = params().patterns[0];
    slot.notes = { { 72, 100, 0, 0 } };
    const auto before = slot;
    juce::String many = "<Pattern>";
    // The loop includes maxEvents itself and so writes one note more than the limit.
    for (int i = 0; i <= NXPatternFile::maxEvents; ++i)
        many << "<Note/>";
    many << "</Pattern>";
    write("Truncated.strumseq", "<Pattern BPM=\"100\"><Note Note=\"72\" Velocity=\"9");
    // The part before the NUL is a complete pattern by itself, so a reader that stopped there
    // would accept the file. sizeof covers the whole array, where a length taken from the text
    // would end at the NUL.
    const char withNul[] = "<Pattern BPM=\"90\"/>\0<Note/>";
    ASSERT_TRUE(folder.getChildFile("Nul.strumseq").replaceWithData(withNul, sizeof(withNul)));
    write("Many.strumseq", many);
    for (const char* name : { "Missing", "Truncated", "Nul", "Many" })
    {
        const auto result = params().loadPattern(patternRecord(name));
        EXPECT_TRUE(result.failed()) << name;
        EXPECT_TRUE(result.getErrorMessage().isNotEmpty()) << name;
        // The name is checked along with the notes, so a refused file must not leave its name on
        // the old content.
        EXPECT_EQ(slot.name, before.name) << name;
        EXPECT_EQ(slot.notes, before.notes) << name;
    }
}

TEST_F(FilesTest, StartUpLoadsEachSlotFromItsOwnFile)
{
    // Slot numbers in file names count from 1, so Default3 belongs to index 2.
    write("Default3.strumseq", "<Pattern><Note Note=\"76\" Velocity=\"80\" Begin=\"3\" End=\"4\"/></Pattern>");
    for (auto& p : params().patterns)
        p.folder = folder.getFullPathName();
    params().chordFile.folder = folder.getFullPathName();
    write("Default.chords", "<Chords Key=\"E\"><Chord ID=\"1\" Root=\"G\" Type=\"Maj\" Pos=\"2\"/></Chords>");
    // The bank's manager lists that folder, as the browser makes it when the user picks a folder.
    auto& banks = *params().chordBankManager;
    // The node is filled before the list is refreshed, and both happen before the start-up load,
    // so that the loaded bank can be found as the current preset.
    banks.fillTreeNode(banks.rootNode, folder.getFullPathName(), false);
    banks.refreshPresetList();
    params().loadStartUpChordsAndPatterns();
    EXPECT_EQ(params().patterns[2].notes, (std::vector<NXSEQNote> { { 76, 80, 2, 3 } }));
    // These slots have no file in the folder; a missing one leaves its slot empty and does not
    // stop the others.
    for (size_t k : { 0, 1, 3, 4, 5, 6, 7 })
        EXPECT_TRUE(params().patterns[k].notes.empty()) << k;
    EXPECT_EQ(params().getParameter(id::patternIndex), 0.0f);
    EXPECT_EQ(slot(0).root, 7);
    EXPECT_EQ(slot(0).position, 1);
    EXPECT_EQ(params().chordFile.key, 4);
    EXPECT_EQ(banks.getCurrentPresetInfo().path, folder.getChildFile("Default.chords").getFullPathName());
}

TEST_F(FilesTest, StateRowsCarryTheBankAndTheEightPatterns)
{
    fillBank();
    for (int k = 0; k < 8; ++k)
        params().patterns[static_cast<size_t>(k)].notes = { { 72 + k, 100, k, k + 1 } };
    params().patterns[6].bpm = 77;
    juce::XmlElement state("QEF_STATE");
    params().writeStrumStateRows(state);
    std::vector<juce::String> tags;
    for (const auto* row : state.getChildIterator())
        tags.push_back(row->getTagName());
    EXPECT_EQ(tags, (std::vector<juce::String> { "Chord-Path", "Chords", "Pattern-Path", "Pattern", "Pattern",
                                                 "Pattern", "Pattern", "Pattern", "Pattern", "Pattern", "Pattern" }));
    // Child 3 is the first pattern, after the two path rows and the bank. IDs count from 1.
    EXPECT_EQ(state.getChildElement(3)->getIntAttribute("ID"), 1);
    EXPECT_EQ(state.getChildElement(1)->getStringAttribute("Name"), "Default");

    zorvtest::GuitarRig other;
    other.params.firstPreparation = 1;
    // Rows are handed over one at a time, and true means that the row was recognised.
    for (const auto* row : state.getChildIterator())
        EXPECT_TRUE(other.params.readStrumStateRow(*row));
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(other.params.chords[k].frets, params().chords[k].frets) << k;
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(other.params.patterns[k].notes, params().patterns[k].notes) << k;
    EXPECT_EQ(other.params.patterns[6].bpm, 77);
}

TEST_F(FilesTest, StateRowsSkipWhatNamesNoSlotOrNoPlace)
{
    const auto oldFolder = params().chordFolder;
    // In order: a folder that does not exist, an ID beyond the eight slots, a name containing a
    // path, and a tag these readers do not know. The third row still delivers its notes although
    // its name is dropped.
    const auto rows = juce::parseXML("<S><Chord-Path Value=\"/no/such/folder\"/>"
                                     "<Pattern ID=\"9\"><Note Note=\"72\"/></Pattern>"
                                     "<Pattern Name=\"../../x\"><Note Note=\"74\" Begin=\"1\" End=\"1\"/></Pattern>"
                                     "<Riff-Path Value=\"\"/></S>");
    for (const auto* row : rows->getChildIterator())
        params().readStrumStateRow(*row);
    EXPECT_EQ(params().chordFolder, oldFolder);
    EXPECT_EQ(params().patterns[0].notes, (std::vector<NXSEQNote> { { 74, 0, 0, 0 } })) << "no ID: slot 1";
    EXPECT_EQ(params().patterns[0].name, "Default1") << "a stored name is a bare file name or nothing";
    for (size_t k = 1; k < 8; ++k)
        EXPECT_TRUE(params().patterns[k].notes.empty()) << "ID 9 names no slot";
    EXPECT_FALSE(params().readStrumStateRow(*rows->getChildByName("Riff-Path")));
}
} // namespace
