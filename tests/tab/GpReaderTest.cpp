// The Guitar Pro 3-5 readers on small written fixtures: timing, version dispatch, the refusals that keep
// outside bytes from reaching the player, ties, repeats and the second voice.
#include "GpFixtureWriter.h"
#include "tab/NXTabFileReader.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace gpfixture;

namespace
{
// Hands the bytes straight to readBytes from memory. The default extension gp3 is also used for
// version 4 and 5 fixtures, so those tests depend on the version text in the bytes, not the
// extension, to choose the reader.
NXTabFileReader::Result read(const std::vector<uint8_t>& bytes, const juce::String& extension = "gp3")
{
    return NXTabFileReader::readBytes(extension, bytes.data(), bytes.size());
}

// Writes the described song to file bytes first, so a test can change one field of the Song and
// leave the byte layout to the writer. Tests that need damaged bytes call write themselves and
// edit the result.
NXTabFileReader::Result read(const Song& song)
{
    return read(write(song));
}

// The leading 0 is the duration byte. It counts from the quarter, and each step up halves the
// length: -2 is a whole note, 0 a quarter, 1 an eighth, 2 a sixteenth. The note's last value marks
// a tie, here off.
Beat quarter(int string, int fret)
{
    return { 0, false, 0, { { string, fret, false } } };
}

// Puts frets 0 to 3 on string 1 whatever the signature says, so a 6/8 bar from here holds 3840
// ticks of beats in a bar of 2880. A signature of 0/0 means the bar brings no signature of its
// own.
Measure fourQuarters(int numerator = 4, int denominator = 4)
{
    Measure m;
    m.numerator = numerator;
    m.denominator = denominator;
    for (int i = 0; i < 4; ++i)
        m.beats.push_back(quarter(1, i));
    return m;
}

// The value is the note's fraction of a whole, so 4 is a quarter. The tuplet pair reads as enters
// notes in the time of times, and the default 1 and 1 leave the length as it is.
NXTabDuration duration(int value, bool dotted = false, int enters = 1, int times = 1)
{
    NXTabDuration d;
    d.value = value;
    d.dotted = dotted;
    d.tupletEnters = enters;
    d.tupletTimes = times;
    return d;
}
} // namespace

// A quarter is 960 ticks, so a plain note lasts 3840 / value. A dot multiplies by 3/2 and a tuplet
// by times / enters: an eighth in 3:2 is 480 * 2 / 3 = 320, and a sixteenth in 5:4 is 240 * 4 / 5
// = 192.
TEST(TabModel, TicksFollowTheIntegerRule)
{
    EXPECT_EQ(duration(4).ticks(), 960);
    EXPECT_EQ(duration(4, true).ticks(), 1440);
    EXPECT_EQ(duration(8, false, 3, 2).ticks(), 320);
    EXPECT_EQ(duration(16, false, 5, 4).ticks(), 192);
    EXPECT_EQ(duration(16, false, 3, 2).ticks(), 160);
    // Both flags can be set at once, and then the single dot decides: 960 * 3 / 2 = 1440. With the
    // single dot cleared, the double dot gives 960 * 7 / 4 = 1680.
    auto both = duration(4, true);
    both.doubleDotted = true;
    EXPECT_EQ(both.ticks(), 1440) << "dotted wins over double-dotted";
    both.dotted = false;
    EXPECT_EQ(both.ticks(), 1680);

    // The denominator is itself a duration, so one beat of 6/8 is 3840 / 8 = 480 ticks and the bar
    // is 6 * 480 = 2880.
    NXTabTimeSignature sixEight;
    sixEight.numerator = 6;
    sixEight.denominator.value = 8;
    EXPECT_EQ(sixEight.measureTicks(), 2880);

    // Pins the defaults that a reader starts from when a file leaves a field out. A beat starts at
    // 960 and not at 0, which is also where the first measure of a song starts; a note's value of
    // -1 is no valid fret.
    const NXTabBeat beat;
    ASSERT_EQ(beat.voices.size(), 2u);
    EXPECT_EQ(beat.voices[1].index, 1);
    EXPECT_EQ(beat.start, 960);
    EXPECT_EQ(beat.slideType, 6);
    const NXTabNote note;
    EXPECT_EQ(note.value, -1);
    EXPECT_EQ(note.velocity, 95);
    // The frets start at -1, one per string. A negative string count must give an empty list;
    // converted straight to a size it would ask for an enormous one.
    EXPECT_EQ(NXTabChord(3).frets, std::vector<int>(3, -1));
    EXPECT_TRUE(NXTabChord(-2).frets.empty());
}

// A measure's start comes from the length its predecessor's signature gives, not from the beats
// inside: 960 + 3840 = 4800, then 4800 + 2880 = 7680, although the 6/8 bar holds four quarters.
TEST(GpReader, MeasuresStartWhereThePreviousEnds)
{
    Song song;
    // The third bar has no signature of its own, so it must take over 6/8 from the second bar and
    // not fall back to the 4/4 of the first.
    song.measures = { fourQuarters(4, 4), fourQuarters(6, 8), fourQuarters(0, 0) };
    const auto result = read(song);
    ASSERT_NE(result.song, nullptr) << result.error;
    const auto& headers = result.song->measureHeaders;
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].start, 960);
    EXPECT_EQ(headers[1].start, 4800);
    EXPECT_EQ(headers[2].start, 4800 + 2880);
    EXPECT_EQ(headers[2].timeSignature.numerator, 6) << "the running signature carries over";
    const auto& beats = result.song->tracks[0].measures[0].beats;
    ASSERT_EQ(beats.size(), 4u);
    EXPECT_EQ(beats[3].start, 960 + 3 * 960);
    EXPECT_EQ(displayText(result.song->tracks[0].name), "Track 1");
}

// Runs the same edit through the three format generations. The name field has a fixed room, so the
// reader must take as many characters as the length byte says and still step over the whole field,
// or the data after it would be misread.
TEST(GpReader, ATrackNameIsAsLongAsItsLengthByteSays)
{
    for (const char* version : { "FICHIER GUITAR PRO v3.00", "FICHIER GUITAR PRO v4.06", "FICHIER GUITAR PRO v5.10" })
    {
        Song song;
        song.version = version;
        song.measures = { fourQuarters() };
        auto bytes = write(song);
        // A track renamed from "Track 1" to "Tra": the field keeps the old name's bytes after the new one.
        const std::string old = "\x07Track 1";
        // The search text begins with the length byte 7, so the iterator found points at that byte
        // and not at the T. Setting it to 3 shortens the name to Tra while the bytes of "ck 1"
        // stay behind it.
        const auto at = std::search(bytes.begin(), bytes.end(), old.begin(), old.end());
        // Stops before the write through the iterator, which would be undefined at the end of the
        // vector.
        ASSERT_NE(at, bytes.end()) << version;
        *at = 3;
        const auto result = read(bytes);
        ASSERT_NE(result.song, nullptr) << result.error;
        EXPECT_EQ(displayText(result.song->tracks[0].name), "Tra") << version;
    }
}

TEST(GpReader, VersionTextChoosesTheReader)
{
    // One version text as it stands in a file, with the version string the chosen reader should
    // carry.
    struct Case
    {
        const char* block;
        const char* handedOn; // nullptr: refused
    };
    // The string handed on is not a plain copy. v5.02 is cut to v5, v4.06 to v4.0 and v4.00A to
    // v4.00, while v5.10, v5.00, L4.06 and v3.00 stay whole. Code that compares a reader's version
    // has to use these shortened forms.
    const Case cases[] = {
        { "FICHIER GUITAR PRO v5.10", "FICHIER GUITAR PRO v5.10" },
        { "FICHIER GUITAR PRO v5.02", "FICHIER GUITAR PRO v5" },
        { "FICHIER GUITAR PRO v5.00", "FICHIER GUITAR PRO v5.00" },
        { "FICHIER GUITAR PRO v4.06", "FICHIER GUITAR PRO v4.0" },
        { "FICHIER GUITAR PRO v4.00A", "FICHIER GUITAR PRO v4.00" },
        { "FICHIER GUITAR PRO L4.06", "FICHIER GUITAR PRO L4.06" },
        { "FICHIER GUITAR PRO v3.00", "FICHIER GUITAR PRO v3.00" },
        { "FICHIER GUITAR PRO v6.00", nullptr },
        { "SOMETHING ELSE", nullptr },
    };
    for (const auto& c : cases)
    {
        // The version block is 31 bytes: a length byte, then room for 30 characters. The 24
        // characters of a text such as FICHIER GUITAR PRO v5.10 leave the last six bytes zero.
        std::vector<uint8_t> block(31, 0);
        const auto text = std::string(c.block);
        block[0] = static_cast<uint8_t>(text.size());
        std::copy(text.begin(), text.end(), block.begin() + 1);
        // The block alone is enough to choose a reader; no song data follows it here.
        const auto reader = NXTabFileReader::makeReader(block.data(), block.size());
        if (c.handedOn == nullptr)
            EXPECT_EQ(reader, nullptr) << c.block;
        else
        {
            ASSERT_NE(reader, nullptr) << c.block;
            EXPECT_EQ(reader->version, c.handedOn);
        }
    }
    Song v5;
    v5.version = "FICHIER GUITAR PRO v5.10";
    v5.measures = { fourQuarters() };
    // Reads a complete version 5 file under the default extension gp3, so it loads only if the
    // version text outranks the extension.
    const auto result = read(v5);
    ASSERT_NE(result.song, nullptr) << result.error;
    EXPECT_EQ(result.song->tracks[0].measures[0].beats.size(), 4u);
}

// Each case changes one thing in a one-bar song that would otherwise load, so a refusal can be put
// down to that change.
TEST(GpReader, RefusesWhatCannotBeTimedOrPlayed)
{
    struct Case
    {
        const char* what;
        std::function<void(Song&)> change;
        bool loads;
    };
    // Several cases sit on both sides of a limit: 500 beats load and 501 do not, fret 24 loads on
    // a guitar and 25 does not. The denominator 0x100 has a low byte of 0, while a plain 0 in the
    // fixture would mean no new signature. The false beat count of 400 lies below the limit of
    // 500, so its refusal must come from the data running out.
    const Case cases[] = {
        { "500 beats", [](Song& s) { s.measures[0].beats.assign(500, quarter(1, 0)); }, true },
        { "501 beats", [](Song& s) { s.measures[0].beats.assign(501, quarter(1, 0)); }, false },
        { "fret 24 on a guitar", [](Song& s) { s.measures[0].beats[0].notes[0].fret = 24; }, true },
        { "fret 25 on a guitar", [](Song& s) { s.measures[0].beats[0].notes[0].fret = 25; }, false },
        { "fret 25 on a banjo",
          [](Song& s)
          {
              // Flag 0x04 makes the track a banjo, whose limit is higher: the same fret 25 that a
              // guitar refuses loads here.
              s.tracks[0].flags = 0x04;
              s.measures[0].beats[0].notes[0].fret = 25;
          },
          true },
        { "fret 101 on drums",
          [](Song& s)
          {
              // Flag 0x01 makes this a drum track, where the number names a drum sound and may go
              // well past a guitar's frets, yet 101 is still too high.
              s.tracks[0].flags = 0x01;
              s.measures[0].beats[0].notes[0].fret = 101;
          },
          false },
        { "duration byte -3", [](Song& s) { s.measures[0].beats[0].durationByte = -3; }, false },
        { "duration byte -4", [](Song& s) { s.measures[0].beats[0].durationByte = -4; }, false },
        { "duration byte 7", [](Song& s) { s.measures[0].beats[0].durationByte = 7; }, false },
        { "duration byte -2 (whole)", [](Song& s) { s.measures[0].beats[0].durationByte = -2; }, true },
        { "denominator 0", [](Song& s) { s.measures[0].denominator = 0x100; }, false },
        { "denominator 3", [](Song& s) { s.measures[0].denominator = 3; }, false },
        { "numerator -1", [](Song& s) { s.measures[0].numerator = -1; }, false },
        { "a beat count larger than the file", [](Song& s) { s.measures[0].beatCount = 400; }, false },
    };
    for (const auto& c : cases)
    {
        // A fresh song for each case keeps one change from leaking into the next.
        Song song;
        song.measures = { fourQuarters() };
        c.change(song);
        const auto result = read(song);
        EXPECT_EQ(result.song != nullptr, c.loads) << c.what << ": " << result.error;
        // A refused file must also say how far the reader had come.
        if (!c.loads)
            EXPECT_TRUE(result.error.contains("at byte ")) << c.what << ": " << result.error;
    }
}

TEST(GpReader, ARefusalSaysWhyAndWhere)
{
    Song song;
    song.measures = { fourQuarters(), fourQuarters() };
    // Measure index 1 is bar 2 in the message, since messages count tracks and bars from 1.
    song.measures[1].beats[2].notes[0].fret = 27;
    const auto result = read(song);
    ASSERT_EQ(result.song, nullptr);
    // The prefix stops before the instrument and its limit, and the byte position further on is
    // not pinned either, so the wording there and the fixture's layout can change without breaking
    // this test.
    EXPECT_TRUE(result.error.startsWith("fret 27 on string 1, beyond a ")) << result.error;
    EXPECT_TRUE(result.error.contains(" in track 1 (\"Track 1\"), bar 2, at byte ")) << result.error;

    Song plain;
    plain.measures = { fourQuarters(), fourQuarters() };
    const auto whole = write(plain);
    // Twenty bytes off the end lands inside the last bar, so the message must name track 1, bar 2
    // as the place where the data ran out.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 20);
    EXPECT_TRUE(read(cut).error.contains("(cut short or damaged) in track 1 (\"Track 1\"), bar 2, at byte "))
        << read(cut).error;

    // Before any reader: what the file is instead.
    const std::vector<uint8_t> tiny(10, 0);
    // Ten bytes cannot hold the 31-byte version block, so the size is reported and no version text
    // is looked at.
    EXPECT_EQ(read(tiny).error, "too short to be a Guitar Pro file (10 bytes)");
    // A well-formed block with a version no reader takes: the message quotes the text found, which
    // tells the user what the file claims to be.
    Song later;
    later.version = "FICHIER GUITAR PRO v6.00";
    EXPECT_EQ(read(later).error,
              "unknown file version: the file starts \"FICHIER GUITAR PRO v6.00\", not a Guitar Pro 3, 4 or 5 version "
              "text");
}

TEST(GpReader, TruncatedFilesFailCleanly)
{
    Song song;
    song.measures = { fourQuarters(), fourQuarters() };
    const auto whole = write(song);
    // Starts at 31, where the version block is just complete, so a reader is chosen and has to
    // fail in the body. The step of 7 is odd, so the cuts fall at changing places within two- and
    // four-byte fields.
    for (size_t size = 31; size < whole.size(); size += 7)
    {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(read(cut).song, nullptr) << "cut at " << size;
    }
    // The uncut file must load; otherwise the loop above would pass on a fixture that no length
    // could make readable.
    EXPECT_NE(read(whole).song, nullptr);
}

TEST(GpReader, TiedNotesContinueTheLastNoteOnTheirString)
{
    Song song;
    Measure m = fourQuarters();
    // Notes are given as string, fret, tied. Two strings start here, so a later tie must find its
    // origin by string and not by position in the beat.
    m.beats[0].notes = { { 2, 7, false }, { 3, 5, false } };
    m.beats[1].notes = { { 3, 0, true } }; // stored fret 0: takes over the 5 on string 3
    m.beats[2].notes = { { 4, 9, true } }; // nothing before on string 4
    // The tie on string 2 looks back past beats 1 and 2, which do not touch that string, and takes
    // fret 7 from beat 0.
    m.beats[3].notes = { { 2, 0, true } };
    song.measures = { m };
    const auto result = read(song);
    ASSERT_NE(result.song, nullptr) << result.error;
    const auto& beats = result.song->tracks[0].measures[0].beats;
    const auto& origin = beats[0].firstVoice().notes;
    const auto& tied = beats[1].firstVoice().notes[0];
    EXPECT_EQ(tied.value, 5);
    // The link is three indexes from 0: measure 0, beat 0, note 1, which is the 5 on string 3. The
    // origin is marked as well, so the tie can be followed from both ends.
    EXPECT_EQ(tied.tiedMeasure, 0);
    EXPECT_EQ(tied.tiedBeat, 0);
    EXPECT_EQ(tied.tiedNote, 1);
    EXPECT_TRUE(origin[1].tieOrigin);
    EXPECT_EQ(beats[1].hasTiedNote, 1);
    // A tie with no earlier note on its string does not refuse the file. Its stored fret 9 is
    // dropped for 0, and the link stays at -1.
    const auto& orphan = beats[2].firstVoice().notes[0];
    EXPECT_EQ(orphan.value, 0);
    EXPECT_EQ(orphan.tiedMeasure, -1);
    EXPECT_EQ(orphan.tiedNote, -1);
    EXPECT_EQ(beats[3].firstVoice().notes[0].value, 7);
}

TEST(GpReader, AlternateEndingsBecomeMasksOfUnusedEndings)
{
    Song song;
    for (int i = 0; i < 7; ++i)
        song.measures.push_back(fourQuarters());
    // Here an ending is stored as a number N and becomes the bits of endings 1 to N that no bar
    // has used since the last repeat start. Bar 1 takes ending 1 as 0b1, so ending 2 is left with
    // 0b10. The start at bar 5 clears the record, so ending 3 alone gives 0b111.
    song.measures[0].repeatOpen = true;
    song.measures[1].ending = 1;
    song.measures[1].repeatClose = 1;
    song.measures[2].ending = 2;
    song.measures[3].repeatOpen = true;
    song.measures[4].ending = 1;
    song.measures[5].repeatOpen = true;
    song.measures[6].ending = 3;
    const auto result = read(song);
    ASSERT_NE(result.song, nullptr) << result.error;
    const auto& h = result.song->measureHeaders;
    EXPECT_EQ(h[1].alternateEndings, 0b1);
    EXPECT_EQ(h[1].repeatClose, 1);
    EXPECT_EQ(h[2].alternateEndings, 0b10);
    EXPECT_EQ(h[4].alternateEndings, 0b1) << "a new repeat start frees the endings";
    EXPECT_EQ(h[6].alternateEndings, 0b111);

    song.version = "FICHIER GUITAR PRO v5.10";
    // In a version 5 file a close count of 3 reads back as 2, while the count of 1 above came back
    // unchanged. The model holds the extra passes in both cases.
    song.measures[1].repeatClose = 3;
    // As a mask this names endings 1 and 3. Read as a number by the earlier rule it would be
    // ending 5.
    song.measures[6].ending = 0b101;
    const auto v5 = read(song);
    ASSERT_NE(v5.song, nullptr) << v5.error;
    EXPECT_EQ(v5.song->measureHeaders[1].repeatClose, 2);
    EXPECT_EQ(v5.song->measureHeaders[6].alternateEndings, 0b101) << "version 5 stores the mask itself";
}

TEST(GpReader, TupletNumbersGiveTheirRatio)
{
    struct Case
    {
        int tuplet, enters, times;
    };
    // The numbers 4 and 8 have no ratio of their own and fall back to 3:2, but the tuplet field
    // still keeps the number that was stored.
    for (const auto& c : { Case { 3, 3, 2 }, Case { 5, 5, 4 }, Case { 7, 7, 4 }, Case { 12, 12, 8 }, Case { 13, 13, 8 },
                           Case { 4, 3, 2 }, Case { 8, 3, 2 } })
    {
        Song song;
        song.measures = { fourQuarters() };
        song.measures[0].beats[0].tuplet = c.tuplet;
        const auto result = read(song);
        ASSERT_NE(result.song, nullptr) << result.error;
        const auto& d = result.song->tracks[0].measures[0].beats[0].firstVoice().duration;
        EXPECT_EQ(d.tuplet, c.tuplet);
        EXPECT_EQ(d.tupletEnters, c.enters) << c.tuplet;
        EXPECT_EQ(d.tupletTimes, c.times) << c.tuplet;
    }
}

// Beats of the two voices are merged by their start tick. The second voice begins at the bar's
// start again, not after the first voice's last note.
TEST(GpReader, SecondVoiceBeatsJoinOrFollowWithoutInventingRests)
{
    Song song;
    song.version = "FICHIER GUITAR PRO v5.10";
    Measure m;
    m.numerator = 4;
    m.denominator = 4;
    // The first voice is one whole note of 3840 ticks and the second four quarters of 960. The
    // merge gives four beats, not five, since the whole note and the first quarter both start at
    // 960.
    m.beats = { { -2, false, 0, { { 1, 3, false } } } };
    for (int i = 0; i < 4; ++i)
        m.secondVoice.push_back(quarter(5, i));
    song.measures = { m };
    const auto result = read(song);
    ASSERT_NE(result.song, nullptr) << result.error;
    const auto& beats = result.song->tracks[0].measures[0].beats;
    ASSERT_EQ(beats.size(), 4u);
    EXPECT_EQ(beats[0].voices[0].notes.size(), 1u);
    EXPECT_EQ(beats[0].voices[1].notes.size(), 1u) << "the first quarter joins the whole note's beat";
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(beats[i].start, 960 + static_cast<int>(i) * 960);
        EXPECT_FALSE(beats[i].voices[0].sounding) << "no whole-note rest in the first voice";
        // The silent first voice takes the quarter length of its partner, so the beat lasts 960
        // ticks whichever voice is asked.
        EXPECT_EQ(beats[i].voices[0].duration.ticks(), 960);
        EXPECT_EQ(beats[i].voices[1].notes.size(), 1u);
    }
}

TEST(GpReader, BeamsJoinEighthsByQuarterAndSwingPairs)
{
    // Fills a bar with equal notes: 8 with duration byte 1 or 16 with byte 2 both make 3840 ticks,
    // an exact 4/4.
    auto eighths = [](int count, int value)
    {
        Measure m;
        m.numerator = 4;
        m.denominator = 4;
        for (int i = 0; i < count; ++i)
            m.beats.push_back({ value, false, 0, { { 1, i, false } } });
        return m;
    };
    Song song;
    song.measures = { eighths(8, 1), eighths(16, 2) };
    const auto result = read(song);
    ASSERT_NE(result.song, nullptr) << result.error;
    const auto& first = result.song->tracks[0].measures[0];
    // A beam is a pair of beat indexes, first and last. Eighths pair up within a quarter, so beats
    // 0 and 1 form one beam and 2 and 3 the next.
    EXPECT_EQ(first.beams[0], (NXTabBeam { 0, 1 }));
    EXPECT_EQ(first.beams[1], (NXTabBeam { 2, 3 }));
    EXPECT_FALSE(first.beats[1].beamedToNext) << "no beam across the beat";
    const auto& second = result.song->tracks[0].measures[1];
    // Four sixteenths share the first quarter: beats 0 to 2 point on to their neighbour, and beat
    // 3 closes the group.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(second.beats[static_cast<size_t>(i)].beamedToNext) << "sixteenths chain over the quarter";
    EXPECT_FALSE(second.beats[3].beamedToNext);

    // Built by hand and passed straight to beamMeasure, which therefore has to work from the
    // signature, the beat starts and the durations set here.
    NXTabMeasure swung;
    swung.header.timeSignature.denominator.value = 4;
    swung.header.tripletFeel = 1;
    for (int i = 0; i < 2; ++i)
    {
        NXTabBeat beat;
        beat.start = 960 + i * 480;
        beat.firstVoice().duration.value = 8;
        beat.firstVoice().notes.emplace_back();
        swung.beats.push_back(beat);
    }
    NXGP3Reader::beamMeasure(swung);
    // With triplet feel 1 the eighths at 960 and 1440 share a quarter, so they are marked 1 and 2
    // as the first and second half of a swing pair.
    EXPECT_EQ(swung.beats[0].swing, 1);
    EXPECT_EQ(swung.beats[1].swing, 2);
    EXPECT_EQ(swung.beams.size(), 1u);

    NXTabMeasure triplet;
    triplet.header.timeSignature.denominator.value = 4;
    for (int i = 0; i < 3; ++i)
    {
        NXTabBeat beat;
        // Three notes of 320 ticks start at 960, 1280 and 1600 and fill exactly one quarter, which
        // closes the tuplet group from beat 0 to beat 2.
        beat.start = 960 + i * 320;
        beat.firstVoice().duration = duration(8, false, 3, 2);
        beat.firstVoice().notes.emplace_back();
        triplet.beats.push_back(beat);
    }
    NXGP3Reader::beamMeasure(triplet);
    ASSERT_EQ(triplet.tupletGroups.size(), 1u);
    EXPECT_EQ(triplet.tupletGroups[0], (NXTabBeam { 0, 2 }));
    EXPECT_TRUE(triplet.beats[1].beamedToNext);
}

TEST(GpReader, LayoutWidthsFollowTheBeatLength)
{
    // Pairs of ticks and width. A width holds up to and including its upper bound: 1960 still
    // gives 23 and 1961 gives 24, just as 60 gives 13 and 61 gives 14.
    const std::pair<int, int> rows[] = { { 480, 19 },  { 960, 21 },  { 1440, 22 }, { 1920, 23 }, { 1960, 23 },
                                         { 1961, 24 }, { 3840, 25 }, { 60, 13 },   { 61, 14 } };
    for (const auto& [ticks, width] : rows)
        EXPECT_EQ(NXGP3Reader::beatWidth(ticks), width) << ticks;

    Song song;
    song.measures = { fourQuarters() };
    song.measures[0].repeatOpen = true;
    const auto result = read(song);
    ASSERT_NE(result.song, nullptr) << result.error;
    const auto& track = result.song->tracks[0];
    // The bar starts at 8 and its first beat at 56. Four quarters of 21 add 84 and the end of the
    // bar 11, so the track is 151 wide.
    EXPECT_EQ(track.measures[0].x, 8);
    EXPECT_EQ(track.measures[0].beats[0].x, 8 + 8 + 40);
    EXPECT_EQ(track.width, 8 + 8 + 40 + 4 * 21 + 8 + 3);
}

// The format is read in sequence, so one optional block taken with the wrong length would shift
// the data behind it. Checking the notes of the eleven tracks in every bar therefore also checks
// that the blocks before them were consumed exactly.
TEST(GpReader, AVersion510SongOfElevenMixedInstrumentsLoads)
{
    // What a band's song holds that a one-guitar file does not: a sung track with lyrics, guitars of
    // six and seven strings, basses of four and five, keys, two drum tracks (one known by its flag,
    // one by MIDI channel 10), directions, markers, a key change, repeats, a tempo change with its
    // sound blocks, beat texts and the empty second voice of every bar. Tracks with fewer strings
    // carry string-mask bits for strings they do not have, with no note after them.
    Song song;
    song.version = "FICHIER GUITAR PRO v5.10";
    song.title = "Eleven";
    song.tempo = 96;
    // Tunings are pitches from string 1, the highest, downwards. The drum tracks have six strings
    // with pitch 0.
    const std::vector<int> six { 64, 59, 55, 50, 45, 40 }, silent(6, 0);
    // One track of the band. bareStrings holds mask bits that are set in each beat without a note
    // being written for them.
    struct Part
    {
        const char* name;
        int flags, channel;
        std::vector<int> tuning;
        int bareStrings;
        std::vector<int> frets; // one quarter per fret, on the track's lowest string
    };
    // Mask bits 0x04, 0x02 and 0x01 belong to strings 5, 6 and 7. The four-string bass therefore
    // claims strings 5 and 6, and the five-string bass 6 and 7, none of which they have.
    const std::vector<Part> parts {
        { "Vocals", 0, 1, six, 0, { 5, 7, 9, 10 } },
        { "Lead Guitar", 0, 2, six, 0, { 12, 14, 15, 17 } },
        { "Rhythm Guitar", 0, 3, six, 0, { 0, 3, 5, 7 } },
        { "Acoustic", 0, 4, six, 0, { 2, 2, 0, 0 } },
        { "Seven-string", 0, 5, { 64, 59, 55, 50, 45, 40, 35 }, 0, { 0, 1, 2, 3 } },
        { "Bass", 0, 6, { 43, 38, 33, 28 }, 0x02 | 0x04, { 0, 0, 3, 5 } },
        { "Five-string Bass", 0, 7, { 43, 38, 33, 28, 23 }, 0x01 | 0x02, { 0, 2, 3, 5 } },
        { "Keys", 0, 8, six, 0, { 1, 3, 5, 6 } },
        { "Pad", 0, 9, six, 0, { 8, 8, 10, 10 } },
        { "Drums", 0x01, 10, silent, 0, { 36, 38, 42, 46 } },
        { "Percussion", 0, 10, silent, 0, { 56, 56, 75, 75 } },
    };
    constexpr int bars = 8;
    // Drops the track a new Song comes with, which would otherwise make twelve.
    song.tracks.clear();
    for (const auto& part : parts)
    {
        Track track;
        track.name = part.name;
        track.flags = part.flags;
        track.channel = part.channel;
        track.tuning = part.tuning;
        // Strings are numbered from 1, so the count of strings is also the number of the lowest
        // one.
        const int lowest = static_cast<int>(part.tuning.size());
        for (int bar = 0; bar < bars; ++bar)
        {
            std::vector<Beat> beats;
            for (int fret : part.frets)
            {
                Beat beat = quarter(lowest, fret);
                beat.bareStrings = part.bareStrings;
                beats.push_back(beat);
            }
            // Status 0 marks a beat with nothing in it. It stands as the second voice of the bar
            // and must not add a fifth beat when the voices are merged.
            Beat empty;
            empty.status = 0;
            track.measures.push_back({ beats, { empty } });
        }
        song.tracks.push_back(track);
    }
    // Overrides the song's tempo of 96 from the first bar on, and is expected back in that bar's
    // header.
    song.tracks[1].measures[0].first[0].mixTempo = 132;
    song.tracks[1].measures[0].first[0].text = "let ring";
    song.tracks[3].measures[4].first[2].text = "capo 2";
    song.lyricTrack = 1;
    song.lyrics = { { 1, "Hel-lo my friend, we meet a-gain" }, { 5, "and sing" } };
    song.directions.assign(19, -1);
    song.directions[0] = 7; // coda
    song.directions[6] = 6; // da capo al coda
    // The notes sit in the tracks here, so these measures carry just the headers. There must be as
    // many as the bars given to each track.
    for (int bar = 0; bar < bars; ++bar)
        song.measures.push_back(Measure {});
    song.measures[0].numerator = song.measures[0].denominator = 4;
    song.measures[0].marker = "Intro";
    song.measures[2].repeatOpen = true;
    song.measures[3].repeatClose = 2;
    song.measures[4].marker = "Verse";
    song.measures[4].keySignature = 1;
    song.measures[6].keySignature = -2;

    const auto result = read(write(song), "gp5");
    ASSERT_NE(result.song, nullptr) << result.error;
    const auto& got = *result.song;
    ASSERT_EQ(got.tracks.size(), parts.size());
    for (size_t t = 0; t < parts.size(); ++t)
    {
        SCOPED_TRACE(parts[t].name);
        const auto& track = got.tracks[t];
        EXPECT_EQ(displayText(track.name), parts[t].name);
        ASSERT_EQ(track.strings.size(), parts[t].tuning.size());
        EXPECT_EQ(track.percussion, parts[t].channel == 10);
        ASSERT_EQ(track.measures.size(), static_cast<size_t>(bars));
        for (const auto& measure : track.measures)
        {
            // Four beats show that the empty second voice joined the first voice's beats or
            // vanished, and was not appended.
            ASSERT_EQ(measure.beats.size(), 4u);
            for (size_t b = 0; b < 4; ++b)
            {
                const auto& notes = measure.beats[b].firstVoice().notes;
                ASSERT_EQ(notes.size(), 1u) << "only the notes on strings the track has";
                EXPECT_EQ(notes[0].string, static_cast<int>(parts[t].tuning.size()));
                EXPECT_EQ(notes[0].value, parts[t].frets[b]);
            }
        }
    }
    EXPECT_EQ(got.tracks[1].measures[0].header.tempo, 132) << "the tempo change of the first beat";
    EXPECT_EQ(got.measureHeaders[4].keySignature, 1);
    EXPECT_EQ(displayText(got.measureHeaders[4].markerName), "Verse");
    EXPECT_EQ(got.measureHeaders[3].repeatClose, 1);
    EXPECT_EQ(got.lyricTrack, 1);
    ASSERT_EQ(got.lyrics.size(), 5u);
    EXPECT_EQ(got.lyrics[1].startingMeasure, 5);
    EXPECT_EQ(got.lyrics[1].lyrics, "and sing");
    EXPECT_EQ(got.firstPlayableTrack(), 0) << "the first six-string track that is no drum track";
}
