// zorv-tabinfo against the reference table of the shared real files: every column the song model has
// must agree. Columns that count another reader's own inventions (grace notes made beats of their own,
// placeholder beats) are compared like with like, as the table's header explains.
#include "GpTestData.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
struct Block
{
    juce::StringArray file;
    std::vector<juce::StringArray> tracks, bars;
};

juce::StringArray columns(const juce::String& line)
{
    juce::StringArray cells;
    cells.addTokens(line, "\t", "");
    return cells;
}

std::vector<Block> parseBlocks(const juce::String& text)
{
    std::vector<Block> blocks;
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        if (line.isEmpty() || line.startsWith("#"))
            continue;
        const auto cells = columns(line);
        if (cells[0] == "F")
            blocks.push_back({ cells, {}, {} });
        else if (!blocks.empty())
            (cells[0] == "T" ? blocks.back().tracks : blocks.back().bars).push_back(cells);
    }
    return blocks;
}

Block runTool(const juce::File& file)
{
    juce::ChildProcess tool;
    const auto exe = juce::File(ZORV_BINARY_DIR).getChildFile("tools/zorv-tabinfo/zorv-tabinfo");
    EXPECT_TRUE(tool.start(juce::StringArray { exe.getFullPathName(), file.getFullPathName() }));
    const auto output = tool.readAllProcessOutput();
    const auto blocks = parseBlocks(output);
    EXPECT_EQ(blocks.size(), 1u) << output;
    return blocks.empty() ? Block {} : blocks.front();
}

int fxCount(const juce::String& fx, const juce::String& key)
{
    for (const auto& item : juce::StringArray::fromTokens(fx, " ", ""))
        if (item.upToFirstOccurrenceOf("=", false, false) == key)
            return item.fromFirstOccurrenceOf("=", false, false).getIntValue();
    return 0;
}

/** Notes of a first16 column, grace notes left out (another reader makes them beats of their own). */
juce::StringArray notesOf(const juce::String& first16)
{
    juce::StringArray notes;
    for (const auto& beat : juce::StringArray::fromTokens(first16, " ", ""))
        for (const auto& note : juce::StringArray::fromTokens(beat, "+", ""))
            if (!note.startsWith("g"))
                notes.add(note);
    return notes;
}

// Files we refuse on purpose, with the reason.
const std::map<juce::String, juce::String> refused = {
    { "guitarpro5/canon.gp5", "its track \"The clean guitar\" (24 frets, a plain guitar) holds a note at fret 27; "
                              "a fret of 25 or more on a plain guitar track refuses the file" },
};

// Effect counts where we differ on purpose, by the file's extension, with the reason.
const std::map<juce::String, std::map<juce::String, const char*>> differentCounts = {
    { "gp3",
      { { "sl_legato_raw", "the other reader makes a grace note a beat of its own and its slide transition a legato "
                           "slide; the model keeps the grace on the note it ornaments" },
        { "whammy", "the other reader keeps no curve for a version 3 tremolo bar; the model keeps its dip" },
        { "chord", "a chord diagram that names no fret is not kept" } } },
    { "gpx",
      { { "sl_legato_raw", "grace notes, as for version 3 files" },
        { "bend_pts_raw", "the score reader keeps only the distinct points of a curve" },
        { "dead", "the same song's version 3 file has the model's count" },
        { "chord", "chord diagrams are not read from a score" } } },
};

void compareCounts(const juce::String& path, const juce::String& want, const juce::String& got)
{
    const auto extension = path.fromLastOccurrenceOf(".", false, false);
    const auto found = differentCounts.find(extension);
    for (const auto& item : juce::StringArray::fromTokens(got, " ", ""))
    {
        const auto key = item.upToFirstOccurrenceOf("=", false, false);
        if (found != differentCounts.end() && found->second.count(key) != 0)
            continue;
        EXPECT_EQ(item.fromFirstOccurrenceOf("=", false, false).getIntValue(), fxCount(want, key)) << key;
    }
}

void compareTrack(const juce::String& path, const juce::StringArray& want, const juce::StringArray& got)
{
    SCOPED_TRACE((path + " track " + want[1]).toStdString());
    // name perc n_strings tuning capo n_bars
    for (int column : { 3, 4, 5, 6, 7, 8 })
        EXPECT_EQ(got[column], want[column]) << "column " << column;
    const int grace = want[11].getIntValue();
    const int placeholders = want[13].getIntValue();
    const bool oneVoice = path.endsWith(".gp3") || path.endsWith(".gp4");
    if (oneVoice) // the model merges the voices of later formats into shared beats
        EXPECT_EQ(got[10].getIntValue(), want[10].getIntValue() - grace - placeholders) << "beats stored in the file";
    EXPECT_EQ(got[14].getIntValue(), want[14].getIntValue() - fxCount(want[15], "grace")) << "notes";
    compareCounts(path, want[15], got[15]);
    compareCounts(path, want[16], got[16]);
    const auto wantNotes = notesOf(want[17]);
    const auto gotNotes = notesOf(got[17]);
    ASSERT_LE(wantNotes.size(), gotNotes.size()) << got[17];
    for (int i = 0; i < wantNotes.size(); ++i)
        EXPECT_EQ(gotNotes[i], wantNotes[i]) << "note " << i << " of " << want[17];
}
} // namespace

TEST(TabInfoExpected, AgreesWithTheReferenceOnEveryRealFile)
{
    const auto folder = gpTestDataFolder();
    if (folder == juce::File())
        GTEST_SKIP() << "the shared Guitar Pro files are not here";
    ASSERT_TRUE(juce::File(ZORV_BINARY_DIR).getChildFile("tools/zorv-tabinfo/zorv-tabinfo").existsAsFile())
        << "build zorv-tabinfo first";
    const auto expected = parseBlocks(folder.getChildFile("expected.tsv").loadFileAsString());
    ASSERT_EQ(expected.size(), 14u);
    for (const auto& want : expected)
    {
        const auto path = want.file[1];
        SCOPED_TRACE(path.toStdString());
        const auto got = runTool(folder.getChildFile(path));
        if (refused.count(path) != 0)
        {
            // The refusal says why and where, so that a musician knows what to fix.
            for (const char* words : { "error: fret 27", "track ", "The clean guitar", ", bar ", "at byte " })
                EXPECT_TRUE(got.file[4].contains(words)) << got.file[4] << " / " << refused.at(path);
            continue;
        }
        ASSERT_EQ(got.file[4], want.file[4]);
        // size title artist album tempo n_tracks n_master_bars version
        for (int column : { 2, 5, 6, 7, 8, 9, 10, 11 })
            EXPECT_EQ(got.file[column], want.file[column]) << "column " << column;
        ASSERT_EQ(got.tracks.size(), want.tracks.size());
        for (size_t t = 0; t < want.tracks.size(); ++t)
            compareTrack(path, want.tracks[t], got.tracks[t]);
        ASSERT_EQ(got.bars.size(), want.bars.size());
        for (size_t m = 0; m < want.bars.size(); ++m)
            for (int column :
                 { 1, 2, 3, 4, 5, 6, 7 }) // index ts_num ts_den repeat_start repeat_count alt_endings marker_text
                EXPECT_EQ(got.bars[m][column], want.bars[m][column]) << "bar " << m << " column " << column;
    }
}
