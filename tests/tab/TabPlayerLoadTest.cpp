// Loading a tab file into the player: only a song with a playable six-string guitar track replaces the
// current one; a refused file leaves the current song and track as they were.
#include "GpFixtureWriter.h"
#include "GpTestData.h"
#include "TestEnvironment.h"
#include "tab/NXTabPlayer.h"
#include <gtest/gtest.h>

using namespace gpfixture;

namespace
{
// The name matters as much as the bytes: the status texts quote it, an untitled song takes its
// title from it, and its extension takes part in choosing the reader.
juce::File writeFile(const Song& song, const juce::String& name)
{
    const auto file = zorvtest::makerFolder().getChildFile("tabs").getChildFile(name);
    file.getParentDirectory().createDirectory();
    const auto bytes = write(song);
    file.replaceWithData(bytes.data(), bytes.size());
    return file;
}

// Gives the tracks one shared 4/4 measure of four beats and sets no title, so the tests can tell
// which file supplied the current song by its title.
Song songWith(std::vector<Track> tracks)
{
    Song song;
    song.tracks = std::move(tracks);
    Measure m;
    m.numerator = m.denominator = 4;
    m.beats.assign(4, Beat { 0, false, 0, { { 1, 2, false } } });
    song.measures = { m };
    return song;
}
} // namespace

TEST(TabPlayerLoad, KeepsTheSongWhenANewFileHasNoPlayableTrack)
{
    NXTabPlayer player(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Track drums;
    // The flag is the only difference from the plain guitar track, so it alone gets this track
    // refused.
    drums.flags = 0x01;
    Track guitar;
    Track sevenString;
    // Seven strings instead of six are the only reason to refuse this track.
    sevenString.tuning = { 64, 59, 55, 50, 45, 40, 35 };

    // The playable track comes last, so index 2 counts the refused tracks too and is a position in
    // the file's full track list.
    ASSERT_TRUE(player.load(writeFile(songWith({ drums, sevenString, guitar }), "first.gp3").getFullPathName()));
    EXPECT_EQ(player.getTrackIndex(), 2) << "the first playable track";
    EXPECT_EQ(displayText(player.getSong().title), "first") << "an untitled song is named after its file";

    EXPECT_EQ(player.loadStatus(), "Tab loaded: first.gp3");
    for (const auto& refused : { songWith({ drums }), songWith({ sevenString }) })
    {
        EXPECT_FALSE(player.load(writeFile(refused, "refused.gp3").getFullPathName()));
        EXPECT_EQ(player.getTrackIndex(), 2);
        EXPECT_EQ(displayText(player.getSong().title), "first");
        EXPECT_EQ(player.loadStatus(),
                  "Tab not loaded: refused.gp3 (no playable six-string guitar track); the tab loaded before is kept");
    }
    // The track itself is playable here, so the refusal can come only from the version text.
    Song v6 = songWith({ guitar });
    v6.version = "FICHIER GUITAR PRO v6.00";
    EXPECT_FALSE(player.load(writeFile(v6, "six.gp5").getFullPathName()));
    EXPECT_TRUE(player.loadStatus().startsWith("Tab not loaded: six.gp5 (unknown file version: the file starts "))
        << player.loadStatus();
    EXPECT_FALSE(player.load(zorvtest::makerFolder().getChildFile("missing.gp5").getFullPathName()));
    EXPECT_TRUE(player.load(writeFile(songWith({ guitar }), "upper.GPX").getFullPathName()))
        << "only the exact extension gpx selects the container reader; this one goes by its version text";
    // The new title shows that a load after several refusals does replace the kept song.
    EXPECT_EQ(displayText(player.getSong().title), "upper");
}

TEST(TabPlayerLoad, AContainerLoadsWhateverTheCaseOfItsExtension)
{
    const auto shared = gpTestDataFolder().getChildFile("guitarpro6/repeat-close.gpx");
    if (!shared.existsAsFile())
        GTEST_SKIP() << "the shared Guitar Pro files are missing";
    // The copy changes the extension's case and leaves the content untouched.
    const auto upper = zorvtest::makerFolder().getChildFile("tabs").getChildFile("Repeat.GPX");
    upper.getParentDirectory().createDirectory();
    ASSERT_TRUE(shared.copyFileTo(upper));
    NXTabPlayer player(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(player.load(upper.getFullPathName())) << "known by its magic";
    EXPECT_EQ(player.getTrack().measures.size(), 3u);
}
