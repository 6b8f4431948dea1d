// The seed corpora of the tab fuzz targets are written by the fixture writer (the shared real files
// stay outside the project). This test keeps the committed seeds in step with the writer; run it with
// ZORV_WRITE_TAB_SEEDS=1 to write them again after changing the writer.
#include "GpFixtureWriter.h"
#include <gtest/gtest.h>

using namespace gpfixture;

namespace
{
// The corpus folder is found from the test data folder: fuzz is its sibling and corpus lies inside
// that.
const juce::File corpus = juce::File(ZORV_TEST_DATA_DIR).getSiblingFile("fuzz").getChildFile("corpus");

// Gives the same two bars for any version text, so the four seeds made from it differ only in how
// the writer lays out that version.
Song seedSong(const char* version)
{
    Song song;
    song.version = version;
    song.title = "Seed";
    Track bass;
    // MIDI pitches of the open strings from high to low, those of a standard four-string bass: G,
    // D, A and E.
    bass.tuning = { 43, 38, 33, 28 };
    bass.channel = 2;
    song.tracks.push_back(bass);
    Measure first;
    first.numerator = 4;
    first.denominator = 4;
    first.repeatOpen = true;
    // The fourth and sixth beats have an empty note list, so a reader meets beats without notes
    // both inside the bar and at its end.
    first.beats = { { 0, false, 0, { { 1, 3, false }, { 2, 5, false } } },
                    { 1, true, 0, { { 2, 0, true } } },
                    { 2, false, 3, { { 6, 0, false } } },
                    { 2, false, 3, {} },
                    { 2, false, 3, { { 5, 2, false } } },
                    { 0, false, 0, {} } };
    // Only this bar fills the second voice; the next one leaves it empty, so both cases are in
    // each seed.
    first.secondVoice = { { -2, false, 0, { { 4, 7, false } } } };
    Measure second;
    second.numerator = 6;
    second.denominator = 8;
    // Closes the repeat that the first bar opens, so the two bars form one repeated section.
    second.repeatClose = 2;
    second.ending = 1;
    second.beats = { { 1, false, 0, { { 3, 4, false } } },
                     { 1, false, 0, { { 3, 0, true } } },
                     { -1, true, 0, { { 1, 12, false } } } };
    song.measures = { first, second };
    return song;
}

// Maps a path below the corpus folder, target folder first, to the exact bytes that belong there.
std::map<juce::String, std::vector<uint8_t>> seeds()
{
    std::map<juce::String, std::vector<uint8_t>> files;
    const char* versions[] = { "FICHIER GUITAR PRO v3.00", "FICHIER GUITAR PRO v4.06", "FICHIER GUITAR PRO v5.00",
                               "FICHIER GUITAR PRO v5.10" };
    for (uint8_t selector = 0; selector < 4; ++selector)
    {
        auto bytes = write(seedSong(versions[selector]));
        // Drops the version field at the front of the file. TabModelDigestTest skips the same 31
        // bytes when it hands a whole file to a reader.
        bytes.erase(bytes.begin(), bytes.begin() + 31); // the target picks the reader by its first byte
        // The selector takes the place of the version text: 0 stands for v3.00 and 3 for v5.10.
        // Its order must match the table in readSeed of TabModelDigestTest, or a seed goes to the
        // wrong reader.
        bytes.insert(bytes.begin(), selector);
        files["tab_gp/seed-" + juce::String(selector)] = bytes;
    }
    // Elements refer to each other by id, so ids and references must change together. The bar
    // plays voice 0, which plays beats 0, 1 and 2; beat 1 plays notes 1 and 2, and beat 2 plays
    // note 3. Note 1 starts a tie that note 3 ends, both on string 5 at fret 0.
    const std::string gpif =
        R"(<GPIF><Score><Title>Seed</Title></Score><MasterTrack><Automations><Automation><Type>Tempo</Type>)"
        R"(<Value>100 2</Value></Automation></Automations></MasterTrack><Tracks><Track id="0"><Instrument ref="e-gtr6"/>)"
        R"(<Properties><Property name="Tuning"><Pitches>40 45 50 55 59 64</Pitches></Property></Properties>)"
        R"(<GeneralMidi table="Instrument"/></Track></Tracks><MasterBars><MasterBar><Time>4/4</Time>)"
        R"(<Repeat start="true" end="true" count="2"/><AlternateEndings>1 2</AlternateEndings><Section><Text>A</Text>)"
        R"(</Section></MasterBar></MasterBars><Bars><Bar><Voices>0 -1 -1 -1</Voices></Bar></Bars><Voices><Voice id="0">)"
        R"(<Beats>0 1 2</Beats></Voice></Voices><Beats><Beat id="0"><GraceNotes>BeforeBeat</GraceNotes><Rhythm ref="1"/>)"
        R"(<Notes>0</Notes></Beat><Beat id="1"><Rhythm ref="0"/><Notes>1 2</Notes><Dynamic>F</Dynamic><Tremolo>1/4</Tremolo>)"
        R"(<Properties><Property name="WhammyBar"><Enable/></Property><Property name="WhammyBarMiddleValue"><Float>50</Float>)"
        R"(</Property></Properties></Beat><Beat id="2"><Rhythm ref="1"/><Notes>3</Notes><Arpeggio>Up</Arpeggio><XProperties>)"
        R"(<XProperty id="687935489"><Int>60</Int></XProperty></XProperties></Beat></Beats><Notes><Note id="0"><Properties>)"
        R"(<Property name="String"><String>1</String></Property><Property name="Fret"><Fret>2</Fret></Property></Properties>)"
        R"(</Note><Note id="1"><Tie origin="true"/><Trill>67</Trill><Accent>12</Accent><Properties><Property name="String">)"
        R"(<String>5</String></Property><Property name="Fret"><Fret>0</Fret></Property><Property name="Bended"><Enable/>)"
        R"(</Property><Property name="BendDestinationValue"><Float>100</Float></Property></Properties></Note><Note id="2">)"
        R"(<Properties><Property name="String"><String>0</String></Property><Property name="Fret"><Fret>3</Fret></Property>)"
        R"(<Property name="Slide"><Flags>2</Flags></Property><Property name="HarmonicType"><HType>Natural</HType></Property>)"
        R"(</Properties></Note><Note id="3"><Tie destination="true"/><Properties><Property name="String"><String>5</String>)"
        R"(</Property><Property name="Fret"><Fret>0</Fret></Property></Properties></Note></Notes><Rhythms><Rhythm id="0">)"
        R"(<NoteValue>Quarter</NoteValue></Rhythm><Rhythm id="1"><NoteValue>Eighth</NoteValue><AugmentationDot count="1"/>)"
        R"(<PrimaryTuplet num="3" den="2"/></Rhythm></Rhythms></GPIF>)";
    const std::vector<uint8_t> score(gpif.begin(), gpif.end());
    // The score comes second in the image, behind a small entry, so taking the first entry would
    // not find it.
    const auto image = gpxImage({ { "misc.xml", { '<', 'x', '/', '>' } }, { "score.gpif", score } });
    // The bare XML is a seed too; the other two wrap one and the same image, once stored and once
    // compressed.
    files["tab_gpx/score"] = score;
    files["tab_gpx/stored"] = storedContainer(image);
    files["tab_gpx/compressed"] = compressedContainer(image);
    return files;
}
} // namespace

TEST(TabFuzzSeeds, CommittedSeedsMatchTheFixtureWriter)
{
    // Any non-empty value turns rewriting on.
    const bool rewrite = juce::SystemStats::getEnvironmentVariable("ZORV_WRITE_TAB_SEEDS", {}).isNotEmpty();
    for (const auto& [name, bytes] : seeds())
    {
        const auto file = corpus.getChildFile(name);
        if (rewrite)
        {
            // The folder must exist before the file can be written. After writing, the seed still
            // goes through the load and comparison below, so a rewrite is checked as well.
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
        }
        juce::MemoryBlock stored;
        // A missing seed ends the test at once, while a seed with other bytes is only reported, so
        // one run lists every mismatch up to that point.
        ASSERT_TRUE(file.loadFileAsData(stored)) << name << " is missing; run with ZORV_WRITE_TAB_SEEDS=1";
        EXPECT_EQ(stored, juce::MemoryBlock(bytes.data(), bytes.size())) << name;
    }
}
