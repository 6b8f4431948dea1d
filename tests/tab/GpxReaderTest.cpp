// The Guitar Pro 6 container and its GPIF score: the bit-stream decompressor, the file-system image,
// and the score document's ids, tunings, repeats, tempo and curves.
#include "GpFixtureWriter.h"
#include "TestEnvironment.h"
#include "tab/NXGPXReader.h"
#include "tab/NXTabFileReader.h"
#include <gtest/gtest.h>

using namespace gpfixture;

namespace
{
// Copies by iterators, so zero bytes inside the text survive, which the damaged-document test
// needs.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return { text.begin(), text.end() };
}

// Feeds a bare score document to the parser and skips the container. No error comes back this way,
// so the tests judge by what was put into the song.
NXTabSong parse(const std::string& document)
{
    NXTabSong song;
    const auto bytes = bytesOf(document);
    NXGPXReader::parseSong(song, bytes.data(), bytes.size());
    return song;
}

// One track, two master bars, one bar each: beats 10 (notes 100, 101) and 11 (note 102), then 12.
std::string score(const std::string& extraNoteProps = "", const std::string& beatExtra = "",
                  const std::string& masterBarExtra = "")
{
    // The parts are joined by ids: a bar names its voices (-1 for none), a voice its beats, a beat
    // its rhythm and notes. The three arguments are pasted into note 100's properties, beat 10 and
    // the first master bar. Several tests edit this text by searching for exact pieces of it, so
    // its spelling and spacing matter.
    return R"(<?xml version="1.0" encoding="utf-8"?><GPIF>
<Score><Title>Song</Title><Artist>Band</Artist></Score>
<MasterTrack><Automations>
<Automation><Type>Tempo</Type><Bar>0</Bar><Position>0</Position><Value>90 2</Value></Automation>
<Automation><Type>Tempo</Type><Bar>0</Bar><Position>0.5</Position><Value>120 2</Value></Automation>
<Automation><Type>Tempo</Type><Bar>1</Bar><Position>0</Position><Value>140 2</Value></Automation>
</Automations></MasterTrack>
<Tracks><Track id="0"><Name>Lead</Name><Instrument ref="e-gtr6"/>
<Properties><Property name="Tuning"><Pitches>40 45 50 55 59 64</Pitches></Property>
<Property name="CapoFret"><Fret>2</Fret></Property></Properties></Track></Tracks>
<MasterBars><MasterBar><Time>4/4</Time>)" +
           masterBarExtra + R"(</MasterBar><MasterBar><Time>6/8</Time></MasterBar></MasterBars>
<Bars><Bar id="0"><Voices>0 -1 -1 -1</Voices></Bar><Bar id="1"><Voices>1 -1 -1 -1</Voices></Bar></Bars>
<Voices><Voice id="0"><Beats>10 11</Beats></Voice><Voice id="1"><Beats>12</Beats></Voice></Voices>
<Beats><Beat id="10"><Rhythm ref="0"/><Notes>100 101</Notes>)" +
           beatExtra + R"(</Beat><Beat id="11"><Rhythm ref="1"/><Notes>102</Notes><Dynamic>FF</Dynamic></Beat>
<Beat id="12"><Rhythm ref="0"/><Notes>103</Notes></Beat></Beats>
<Notes>
<Note id="100"><Properties><Property name="String"><String>0</String></Property><Property name="Fret"><Fret>3</Fret></Property>)" +
           extraNoteProps + R"(</Properties></Note>
<Note id="101"><Properties><Property name="String"><String>5</String></Property><Property name="Fret"><Fret>0</Fret></Property></Properties></Note>
<Note id="102"><Properties><Property name="String"><String>9</String></Property><Property name="Fret"><Fret>1</Fret></Property></Properties></Note>
<Note id="103"><Properties><Property name="String"><String>2</String></Property><Property name="Fret"><Fret>5</Fret></Property></Properties></Note>
</Notes>
<Rhythms><Rhythm id="0"><NoteValue>Quarter</NoteValue></Rhythm><Rhythm id="1"><NoteValue>Eighth</NoteValue>
<PrimaryTuplet num="3" den="2"/></Rhythm></Rhythms></GPIF>)";
}

// Marks note 100 as bent and returns its curve. The at calls throw if a level is missing, so a
// failed parse fails the test instead of reading past a vector's end.
std::vector<NXTabBendPoint> bendOf(const std::string& properties)
{
    const auto song = parse(score("<Property name=\"Bended\"><Enable/></Property>" + properties));
    return song.tracks.at(0).measures.at(0).beats.at(0).firstVoice().notes.at(0).effect.bendPoints;
}

// Writes a whole number inside a Float element, in the form the bend values and offsets take in
// the document.
std::string floatProperty(const char* name, int value)
{
    return "<Property name=\"" + std::string(name) + "\"><Float>" + std::to_string(value) + "</Float></Property>";
}
} // namespace

TEST(GpxContainer, BackReferencesCopyAtMostTheirOffset)
{
    // A literal run is a 0 bit, a two-bit count and then its bytes. The last argument of bits
    // differs by field: true for the flag bit and the word size, false for counts, offsets and
    // lengths, and the decompressor must agree on it.
    BitWriter bits;
    bits.bits(0, 1, true); // literals "BCF"
    bits.bits(3, 2, false);
    for (char c : std::string("BCF"))
        bits.byte(static_cast<uint8_t>(c));
    bits.bits(0, 1, true); // literals "Sab"
    bits.bits(3, 2, false);
    for (char c : std::string("Sab"))
        bits.byte(static_cast<uint8_t>(c));
    // The length asks for 5 bytes but the offset reaches back 2, so just the last two, "ab", are
    // copied. The output becomes BCFSabab, and without its first four bytes that is abab.
    bits.bits(1, 1, true); // back-reference: word size 3, offset 2, length 5
    bits.bits(3, 4, true);
    bits.bits(2, 3, false);
    bits.bits(5, 3, false);
    // With word size 0 the offset and length take no bits, so the flag and the size field are the
    // entire item.
    bits.bits(1, 1, true); // word size 0: consumes 5 bits, appends nothing
    bits.bits(0, 4, true);
    // The stream opens with the unpacked size as four little-endian bytes. The 100 given here is
    // more than the 8 bytes the data yields, and the output must still come back when the input
    // ends.
    std::vector<uint8_t> stream { 100, 0, 0, 0 };
    const auto body = bits.finish();
    stream.insert(stream.end(), body.begin(), body.end());
    NXGPXReader reader(stream.data(), stream.size());
    const auto out = reader.decompress();
    EXPECT_EQ(std::string(out.begin(), out.end()), "abab") << "the inner magic is dropped, 2 bytes copied";

    // A reference to before the start of the output spoils the stream, and the result is empty
    // rather than partly filled.
    std::vector<uint8_t> backwards { 100, 0, 0, 0 };
    BitWriter bad;
    bad.bits(1, 1, true);
    bad.bits(4, 4, true);
    bad.bits(9, 4, false); // offset 9 before any output
    bad.bits(9, 4, false);
    const auto badBody = bad.finish();
    backwards.insert(backwards.end(), badBody.begin(), badBody.end());
    EXPECT_TRUE(NXGPXReader(backwards.data(), backwards.size()).decompress().empty());
}

// Runs of differing length move the following items to different bit positions, so a mistake in
// stepping over one run garbles the next.
TEST(GpxContainer, LiteralRunsOfEveryLengthUnpackInOrder)
{
    // Runs of three, one, two, none and one byte, a back-reference over the last three, and a run of
    // three that ends the stream.
    BitWriter bits;
    // An empty run writes just its flag and a count of 0. It must add nothing and must not end the
    // stream.
    const auto literals = [&bits](const std::string& run)
    {
        bits.bits(0, 1, true);
        bits.bits(static_cast<int>(run.size()), 2, false);
        for (char c : run)
            bits.byte(static_cast<uint8_t>(c));
    };
    for (const char* run : { "BCF", "S", "ab", "", "c" })
        literals(run);
    // Word size 2 leaves two bits each for offset and length, enough for 3. The output so far is
    // BCFSabc, so the copy appends a second abc.
    bits.bits(1, 1, true);
    bits.bits(2, 4, true);
    bits.bits(3, 2, false);
    bits.bits(3, 2, false);
    literals("xyz");
    // The size is exact here: 7 literal bytes, 3 copied and 3 more make 13. After the four magic
    // bytes are dropped, nine remain.
    std::vector<uint8_t> stream { 13, 0, 0, 0 };
    const auto body = bits.finish();
    stream.insert(stream.end(), body.begin(), body.end());
    const auto out = NXGPXReader(stream.data(), stream.size()).decompress();
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcxyz");
}

// Guards against an output buffer sized from the input alone: the output has to grow many times
// while unpacking and keep what it already holds.
TEST(GpxContainer, AnImageFarLargerThanItsStreamUnpacksWhole)
{
    // "BCFSab", then back-references that each copy all the output so far: the image doubles with every
    // few bits of input, far past the room the input's size suggests.
    BitWriter bits;
    for (const char* literals : { "BCF", "Sab" })
    {
        bits.bits(0, 1, true);
        bits.bits(3, 2, false);
        for (const char* c = literals; *c != 0; ++c)
            bits.byte(static_cast<uint8_t>(*c));
    }
    // Each reference costs 1 + 4 + 15 + 15 = 35 bits, so eleven of them take about 49 bytes of
    // input and turn 6 bytes into 6 * 2048 = 12288.
    constexpr int doublings = 11;
    for (int made = 6, k = 0; k < doublings; ++k, made *= 2)
    {
        bits.bits(1, 1, true);
        bits.bits(15, 4, true);
        // Offset and length are both the size of the output so far, which copies the whole of it.
        // The largest, 6144, fits the 15 bits chosen above.
        bits.bits(made, 15, false);
        bits.bits(made, 15, false);
    }
    constexpr uint32_t imageBytes = 6u << doublings;
    // The size 12288 is 0x3000, so two bytes hold it and the upper two can stay 0. More doublings
    // would need them from 65536 on.
    std::vector<uint8_t> stream { imageBytes & 0xFF, (imageBytes >> 8) & 0xFF, 0, 0 };
    const auto body = bits.finish();
    stream.insert(stream.end(), body.begin(), body.end());
    const auto out = NXGPXReader(stream.data(), stream.size()).decompress();
    std::string expected;
    for (uint32_t i = 0; i < imageBytes / 6; ++i)
        expected += "BCFSab";
    // The first four bytes, BCFS, are dropped from the unpacked image, so the comparison starts at
    // the fifth.
    EXPECT_EQ(std::string(out.begin(), out.end()), expected.substr(4));
}

TEST(GpxContainer, ScoreEntryIsTakenFromItsSectorsUpToItsSize)
{
    // Fourteen sectors of 4096 bytes, numbered 0 to 13. The zero fill matters: a sector list ends
    // at its first 0.
    std::vector<uint8_t> image(13 * 4096 + 4096, 0);
    // Writes a 32-bit number with its low byte first, the order the image uses.
    auto put = [&image](size_t at, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    // Sector 1 describes a file: the type 2, the name from byte 4, the size at byte 140 and the
    // numbers of its data sectors from byte 148.
    put(4096, 2);
    const std::string name = "score.gpif";
    std::copy(name.begin(), name.end(), image.begin() + 4096 + 4);
    put(4096 + 140, 5000);
    // The sectors 7, 9 and 12 are not adjacent, so the content comes out right only if the list is
    // followed.
    put(4096 + 148, 7);
    put(4096 + 152, 9);
    put(4096 + 156, 12);
    std::fill(image.begin() + 7 * 4096, image.begin() + 8 * 4096, 'a');
    std::fill(image.begin() + 9 * 4096, image.begin() + 10 * 4096, 'b');
    std::fill(image.begin() + 12 * 4096, image.begin() + 13 * 4096, 'c');
    // A second entry past the data would be found only if scanning resumes after sector 12.
    put(13 * 4096, 2);
    std::copy(name.begin(), name.end(), image.begin() + 13 * 4096 + 4);
    // This entry has 3 bytes from sector 9, so its result cannot be confused with the 5000 bytes
    // of the first.
    put(13 * 4096 + 140, 3);
    put(13 * 4096 + 148, 9);
    auto score = NXGPXReader::readUncompressedBuffer(image);
    EXPECT_EQ(score.size(), 3u) << "the last score entry met wins";
    // With its type cleared, sector 13 is no file any more, and the first entry counts again.
    put(13 * 4096, 0);
    score = NXGPXReader::readUncompressedBuffer(image);
    ASSERT_EQ(score.size(), 5000u);
    // A size of 5000 takes one full sector of a and 5000 - 4096 = 904 bytes of b. Nothing of
    // sector 12 is left over, though it is in the list.
    EXPECT_EQ(std::count(score.begin(), score.end(), 'a'), 4096);
    EXPECT_EQ(std::count(score.begin(), score.end(), 'b'), 904);

    image[4096 + 4] = 'S'; // "Score.gpif": names are compared exactly
    EXPECT_TRUE(NXGPXReader::readUncompressedBuffer(image).empty());
}

TEST(GpxContainer, ReadsAStoredOrCompressedContainerInMemoryOnly)
{
    // Another file comes before the score, so the reader has to choose by name and not take the
    // first entry.
    const auto image = gpxImage({ { "misc.xml", bytesOf("<x/>") }, { "score.gpif", bytesOf(score()) } });
    // Counts what lies in the folder beforehand, so that files left there by other tests do not
    // disturb the comparison at the end.
    const auto before = zorvtest::makerFolder().findChildFiles(juce::File::findFilesAndDirectories, true).size();
    // Both containers wrap the same image, one as it is and one through the compressor, and must
    // give the same score.
    for (const auto& container : { storedContainer(image), compressedContainer(image) })
    {
        const auto result = NXTabFileReader::readBytes("gpx", container.data(), container.size());
        ASSERT_NE(result.song, nullptr);
        ASSERT_EQ(result.song->tracks.size(), 1u);
        EXPECT_EQ(result.song->tracks[0].measures.size(), 2u);
    }
    EXPECT_EQ(zorvtest::makerFolder().findChildFiles(juce::File::findFilesAndDirectories, true).size(), before)
        << "nothing is written to disk";
}

TEST(GpxContainer, AnEmptyCutOrForeignFileIsRefusedWithItsReason)
{
    const auto image = gpxImage({ { "score.gpif", bytesOf(score()) } });
    auto cutContainer = storedContainer(image);
    // Half of the stored container keeps the magic and the start of the image but loses sectors
    // that the entry refers to.
    cutContainer.resize(cutContainer.size() / 2);
    // The container is whole here, but the score stops after 40 characters: the 38 of the XML
    // declaration and "<G".
    auto cutScore = storedContainer(gpxImage({ { "score.gpif", bytesOf(score().substr(0, 40)) } }));
    // The cases go from the outside in: no bytes, an incomplete magic, a magic with nothing after
    // it, an image without a file, an image cut short, and a score that cannot be parsed. Each
    // must stop with the reason of its own stage.
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        { {}, "empty file" },
        { bytesOf("BCF"), "no BCFZ or BCFS container" },
        { bytesOf("BCFS"), "container is empty" },
        { storedContainer(std::vector<uint8_t>(4096, 0)), "no score inside" },
        { cutContainer, "cut short" },
        { cutScore, "not a readable document" },
    };
    for (const auto& [bytes, reason] : cases)
    {
        // For the empty case the size is 0 and data() may be null, so the size has to be checked
        // before the bytes are touched.
        const auto result = NXTabFileReader::readBytes("gpx", bytes.data(), bytes.size());
        EXPECT_EQ(result.song, nullptr) << reason;
        EXPECT_TRUE(result.error.contains(reason)) << result.error;
        // A damaged file must not be reported as one that merely has no playable track.
        EXPECT_FALSE(result.error.contains("playable")) << result.error;
    }
}

TEST(GpifScore, BuildsTracksMeasuresAndNotesFromIds)
{
    const auto song = parse(score());
    // The stored title carries a leading t. Names meant for display are compared through
    // displayText, which gives them without it.
    EXPECT_EQ(song.title, "tSong");
    EXPECT_EQ(displayText(song.artist), "Band");
    EXPECT_EQ(song.tempo, 90) << "the tempo at the start of the first bar, not a later change";
    ASSERT_FALSE(song.measureHeaders.empty());
    EXPECT_EQ(song.measureHeaders[0].tempo, 90);
    ASSERT_EQ(song.tracks.size(), 1u);
    const auto& track = song.tracks[0];
    EXPECT_EQ(displayText(track.name), "Lead");
    EXPECT_EQ(track.capo, 2);
    ASSERT_EQ(track.strings.size(), 6u);
    // The document lists pitches from the lowest string up, while the model numbers strings from
    // the highest, so the list is reversed.
    const int highFirst[] = { 64, 59, 55, 50, 45, 40 };
    for (size_t s = 0; s < 6; ++s)
    {
        EXPECT_EQ(track.strings[s].number, static_cast<int>(s) + 1);
        EXPECT_EQ(track.strings[s].value, highFirst[s]);
    }
    ASSERT_EQ(track.measures.size(), 2u);
    const auto& first = track.measures[0];
    ASSERT_EQ(first.beats.size(), 2u);
    const auto& notes = first.beats[0].firstVoice().notes;
    ASSERT_EQ(notes.size(), 2u);
    // Document string s on six strings becomes 6 - s, so 0 gives string 6 and 5 gives string 1.
    EXPECT_EQ(notes[0].string, 6) << "document string 0 is the lowest";
    EXPECT_EQ(notes[0].value, 3);
    EXPECT_EQ(notes[1].string, 1);
    EXPECT_EQ(notes[0].velocity, 79) << "a beat without a dynamic plays mezzo-forte";
    // The note goes but its beat stays, so the beat still takes its time: an eighth in 3:2, 480 *
    // 2 / 3 = 320 ticks.
    EXPECT_TRUE(first.beats[1].firstVoice().notes.empty()) << "string 9 does not exist on six strings";
    EXPECT_EQ(first.beats[1].firstVoice().duration.ticks(), 320);
    EXPECT_EQ(first.beats[1].start, 960 + 960) << "start ticks are computed";
    // The second bar starts a full 4/4 later, although the beats of the first fill just 960 + 320
    // = 1280 ticks.
    EXPECT_EQ(track.measures[1].header.start, 960 + 3840);
    EXPECT_EQ(track.measures[1].header.timeSignature.numerator, 6);
    EXPECT_EQ(track.measures[1].header.tempo, 140);
}

TEST(GpifScore, RepeatsAndEndings)
{
    struct Case
    {
        std::string extra;
        bool open;
        int close, endings;
    };
    // The close value is the count less one, so 3 gives 2 and a missing count gives -1. Ending n
    // sets bit n - 1: "1 3" is 1 + 4 = 5. In "0 33 -1 2" only 2 lies within 1 to 32, which leaves
    // 2. "2x 4" reads as 2 and 4, so 2 + 8 = 10. In the last case "--1" is no number, and 3 and 4
    // give 4 + 8 = 12.
    const Case cases[] = {
        { R"(<Repeat start="true" end="TRUE" count="3"/>)", true, 2, 0 },
        { R"(<Repeat start="false" end="true"/>)", false, -1, 0 },
        { "<AlternateEndings>1 3</AlternateEndings>", false, 0, 5 },
        { "<AlternateEndings>1  2\n 3</AlternateEndings>", false, 0, 7 },
        { "<AlternateEndings>0 33 -1 2</AlternateEndings>", false, 0, 2 },
        // Each item reads as a number up to its first other character.
        { "<AlternateEndings>\t2x 4\r\n</AlternateEndings>", false, 0, 10 },
        { "<AlternateEndings>+3 --1 4-5</AlternateEndings>", false, 0, 12 },
    };
    for (const auto& c : cases)
    {
        const auto song = parse(score("", "", c.extra));
        const auto& header = song.measureHeaders.at(0);
        EXPECT_EQ(header.repeatOpen, c.open) << c.extra;
        EXPECT_EQ(header.repeatClose, c.close) << c.extra;
        EXPECT_EQ(header.alternateEndings, c.endings) << c.extra;
    }
}

// Offsets run from 0 to 100 and become positions at 12 per unit, so 60 is 720. Values lose a
// factor of 25, so 50 is 2 and 100 is 4.
TEST(GpifScore, BendCurves)
{
    const std::vector<NXTabBendPoint> first = { { 0, 2, false }, { 720, 4, false } };
    EXPECT_EQ(bendOf(floatProperty("BendOriginValue", 0) + floatProperty("BendMiddleValue", 50) +
                     floatProperty("BendMiddleOffset1", 30) + floatProperty("BendMiddleOffset2", 30) +
                     floatProperty("BendDestinationValue", 100) + floatProperty("BendDestinationOffset", 60)),
              first);
    // This input differs from the one before in two ways: the middle value comes ahead of the
    // origin, and the middle offsets are 30 and 45 instead of equal. The middle then shows as two
    // points, at 360 and 540.
    const std::vector<NXTabBendPoint> second = {
        { 0, 0, false }, { 360, 2, false }, { 540, 2, false }, { 720, 4, false }
    };
    EXPECT_EQ(bendOf(floatProperty("BendMiddleValue", 50) + floatProperty("BendOriginValue", 0) +
                     floatProperty("BendMiddleOffset1", 30) + floatProperty("BendMiddleOffset2", 45) +
                     floatProperty("BendDestinationValue", 100) + floatProperty("BendDestinationOffset", 60)),
              second);
    // A bend without any values still gets a curve, flat from 0 to the full length of 1200.
    const std::vector<NXTabBendPoint> flat = { { 0, 0, false }, { 1200, 0, false } };
    EXPECT_EQ(bendOf(""), flat);
}

TEST(GpifScore, NoteAndBeatProperties)
{
    const auto song = parse(score(R"(<Property name="Slide"><Flags>1</Flags></Property>
        <Property name="PalmMuted"/><Property name="Muted"><Enable/></Property>)",
                                  "<Dynamic>PPP</Dynamic><Arpeggio>Down</Arpeggio>"
                                  "<XProperties><XProperty id=\"1\"><Int>120</Int></XProperty></XProperties>"));
    // Beat 10 and its first note, note 100, which are where the first two arguments of score were
    // pasted.
    const auto& beat = song.tracks[0].measures[0].beats[0];
    const auto& effect = beat.firstVoice().notes[0].effect;
    EXPECT_TRUE(effect.slide);
    EXPECT_EQ(effect.slideType, 0);
    EXPECT_FALSE(effect.palmMute) << "palm mute needs its Enable child";
    EXPECT_TRUE(effect.deadNote);
    EXPECT_EQ(beat.firstVoice().notes[0].velocity, 15);
    EXPECT_EQ(beat.effect.strokeDirection, 2);
    EXPECT_EQ(beat.effect.strokeValue, 16);
    // The slide belongs to the note, but the beat repeats it, so a caller can ask the beat without
    // going through its notes.
    EXPECT_TRUE(beat.slide) << "the beat summary";
}

TEST(GpifScore, TrillFretsUseTheTracksTuningAndTiesStayOnTheirString)
{
    // Drop-D: the lowest string is 38, so a trill to note 41 there is fret 3.
    auto document = score("<Property name=\"Tapped\"/>");
    // The 8 is the length of the text replaced. Lowering the pitch changes the expected fret: 41 -
    // 38 is 3, where the usual 40 would give 1.
    document.replace(document.find("40 45 50"), 8, "38 45 50");
    // The opening tag is 15 characters long, so the new elements land just inside the note, ahead
    // of its properties.
    document.replace(document.find("<Note id=\"100\">") + 15, 0, "<Trill>41</Trill><Tie origin=\"true\"/>");
    document.replace(document.find("<Note id=\"103\">") + 15, 0, "<Tie destination=\"true\"/>");
    const auto song = parse(document);
    const auto& note = song.tracks[0].measures[0].beats[0].firstVoice().notes[0];
    EXPECT_EQ(note.effect.trillFret, 3);
    EXPECT_TRUE(song.tracks[0].measures[0].beats[0].effect.tapping);
    // Note 103 lies on document string 2 (model string 4), where no tie started: it links to nothing.
    const auto& tied = song.tracks[0].measures[1].beats[0].firstVoice().notes[0];
    // The note keeps its tie flag even though nothing is linked. The tie was started on document
    // string 0, and a search that ignored strings would have joined the two.
    EXPECT_TRUE(tied.tied);
    EXPECT_EQ(tied.tiedMeasure, -1);
}

TEST(GpifScore, DamagedDocumentsLeaveTheSongEmpty)
{
    // The last text is built with a length because it holds a zero byte, at which a plain
    // conversion would stop. The 15 covers its 14 characters and the literal's closing zero.
    for (const std::string document :
         { std::string(), std::string("<GPIF><Bars><Bar><Voices>0</Voices></Bar></Bars></GPIF>"),
           std::string("<GPIF><Tracks><Track/></Tracks><Bars><Bar/></Bars></GPIF>"), std::string("<GPIF"),
           std::string("<GPIF>\xff\xfe</GPIF>"), std::string("<GPIF>\0</GPIF>", 15) })
    {
        const auto song = parse(document);
        // A document may leave tracks behind, as long as none of them counts as a playable guitar.
        // No tracks at all passes too.
        for (const auto& track : song.tracks)
            EXPECT_FALSE(track.isPlayableGuitar());
    }
}

TEST(GpifScore, GraceBeatsOrnamentTheNextNote)
{
    auto document = score("", "<GraceNotes>BeforeBeat</GraceNotes>");
    // Beat 12 takes the place of beat 11, whose one note is dropped for its string, so the grace
    // beat 10 is followed by a beat with a note to ornament.
    document.replace(document.find("<Beats>10 11</Beats>"), 20, "<Beats>10 12</Beats>");
    const auto song = parse(document);
    const auto& beats = song.tracks[0].measures[0].beats;
    ASSERT_EQ(beats.size(), 1u) << "the grace beat leaves the measure";
    const auto& effect = beats[0].firstVoice().notes.at(0).effect;
    EXPECT_TRUE(effect.grace);
    // Of the grace beat's two notes, frets 3 and 0, the first gives the fret. Its velocity is the
    // default 79, as the beat names no dynamic.
    EXPECT_EQ(effect.graceFret, 3);
    EXPECT_EQ(effect.graceVelocity, 79);
    EXPECT_EQ(effect.graceTransition, 1);
    // The grace beat takes no time of its own, so the main beat still starts with the bar.
    EXPECT_EQ(beats[0].start, 960);
}

TEST(GpifScore, BarsAreDealtToTracksInTurnTwoToAnOtherInstrument)
{
    std::string document = R"(<GPIF><Tracks>
        <Track id="0"><Instrument ref="drm-gs"/></Track>
        <Track id="1"><Instrument ref="e-gtr6"/><Properties><Property name="Tuning"><Pitches>40 45 50 55 59 64</Pitches></Property></Properties></Track>
        </Tracks><MasterBars><MasterBar/><MasterBar/><MasterBar/><MasterBar/></MasterBars><Bars>)";
    // The bars have no ids and the voices they name do not exist, so a measure is known by its
    // place in this list and stays empty. A first voice of -1 is what leaves a bar out.
    for (int v : { 0, 1, 2, 3, 4, -1 })
        document += "<Bar><Voices>" + std::to_string(v) + " -1 -1 -1</Voices></Bar>";
    document += "</Bars></GPIF>";
    const auto song = parse(document);
    ASSERT_EQ(song.tracks.size(), 2u);
    EXPECT_TRUE(song.tracks[0].otherInstrument);
    ASSERT_EQ(song.tracks[0].measures.size(), 4u);
    // The first track takes two bars of each round and the second one: bars 0 and 1, then 2, then
    // 3 and 4, then 5. The third measure of the first track is therefore bar 3.
    EXPECT_EQ(song.tracks[0].measures[2].sourceId, 3);
    ASSERT_EQ(song.tracks[1].measures.size(), 1u) << "a bar whose voice is -1 adds no measure";
    EXPECT_EQ(song.tracks[1].measures[0].sourceId, 2);
    EXPECT_EQ(song.tracks[1].measures[0].x, 8);
    // An empty bar still takes room: with its start at 8 the track comes to 62.
    EXPECT_EQ(song.tracks[1].width, 8 + 23 + 20 + 11);
}
