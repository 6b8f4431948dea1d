// The tab page, its viewer and the tab strip, built on the real processor's tab player: the strip's
// colours and geometry, the click that asks for a jump, the follow step, the viewer's labels and file
// drops, and the page's loading, reloading, track list, transport and parameter controls; and, heard
// through the processor, the riff button on a strummed measure.
#include "GpFixtureWriter.h"
#include "GuiTestSupport.h"
#include "SoundMeasures.h"
#include "SustainLibrary.h"
#include "TabTestSongs.h"
#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "gui/pages/tab/NXTab.h"
#include "gui/pages/tab/NXTabPanelV1.h"
#include "gui/pages/tab/NXTabViewer.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXTextSlider.h"
#include "music/NXConstants.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include "tab/NXTabPlayer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
namespace pid = QOMParamId;

/** A controller whose audio side only records the commands the page and the strip queue. */
struct CommandRecorder : NXPluginController
{
    // The base gets a null pointer and both update hooks do nothing, so a queued command stays in
    // the queue until a test drains it. Nothing carries it out: a click on the page or the strip
    // never moves the player in the tests that use this recorder.
    CommandRecorder() : NXPluginController(nullptr) {}
    void processProcUpdate() override {}
    void processGuiUpdate() override {}
    // Empties the queue while copying it, so each call returns what was queued since the call
    // before. Loops that expect one command per click depend on this.
    std::vector<NXCtrlMsg> drained()
    {
        std::vector<NXCtrlMsg> out;
        commandQueue.drain([&](NXCtrlMsg& msg) { out.push_back(msg); });
        return out;
    }
};

/** A song whose beats lie 20 pixels apart from x 20 on: beat k of the track at x = 20 + 20 k, four
    beats to a measure, measure m at x = 20 + 80 m. */
NXTabSong spacedSong(int bars)
{
    // Bars and beats are laid out by hand because the tests work out pixel positions from them:
    // measure 1 starts at x 100, and its beat 1 lies at x 120.
    auto song = makeGuitarSong(bars, 4);
    song.tempo = 120;
    auto& track = song.tracks[0];
    for (int m = 0; m < bars; ++m)
    {
        auto& measure = track.measures[static_cast<size_t>(m)];
        measure.x = 20 + 80 * m;
        // The header number counts from 1, while the player and the strip address measures by
        // index from 0.
        measure.header.number = m + 1;
        for (int b = 0; b < 4; ++b)
            measure.beats[static_cast<size_t>(b)].x = measure.x + 20 * b;
    }
    // The width is the end of the last measure plus 8 pixels: 36 bars give 20 + 2880 + 8 = 2908,
    // the number the scrolling tests build on.
    track.width = 20 + 80 * bars + 8;
    return song;
}

// Strings are numbered from 1, the highest, to 6, the lowest. The velocity also decides the colour
// of the number, so tests that look at pixels must choose it with care.
NXTabNote fretted(int string, int fret, int velocity)
{
    NXTabNote note;
    note.string = string;
    note.value = fret;
    note.velocity = velocity;
    return note;
}

/** A Guitar Pro 3 file of `bars` 4/4 bars on `tracks` tracks; track flags 1 marks a drum track. */
juce::File writeTab(const juce::String& name, int bars, const std::vector<int>& trackFlags)
{
    // Each entry of trackFlags becomes one track, and all tracks share the same six-string tuning.
    // The same bar is repeated for the whole song, so files differ only in title, bar count and
    // track kinds.
    gpfixture::Song song;
    song.title = name;
    song.tracks.clear();
    for (int flags : trackFlags)
        song.tracks.push_back(gpfixture::Track { flags, { 64, 59, 55, 50, 45, 40 }, 1 });
    gpfixture::Measure bar;
    bar.numerator = bar.denominator = 4;
    bar.beats.assign(4, gpfixture::Beat { 0, false, 0, { { 1, 3, false } } });
    song.measures.assign(static_cast<size_t>(bars), bar);
    const auto file = makerFolder().getChildFile("tab page").getChildFile(name + ".gp3");
    file.getParentDirectory().createDirectory();
    const auto bytes = gpfixture::write(song);
    // An existing file of the same name is overwritten. The reload test relies on that to shorten
    // a song behind the page's back while its path stays the same.
    file.replaceWithData(bytes.data(), bytes.size());
    return file;
}

// The position is in the target's own coordinates, so for the strip x is a place in the whole
// track, whatever part of it the viewport shows.
juce::MouseEvent clickAt(juce::Component& target, int x, int y)
{
    return mouseEventAt(target, { x, y }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
}

// Each test gets a fresh processor, and through it a real tab player. The strip and the page are
// built on request by strip() and openPage(), both wired to the recorder instead of the
// processor's own controller, so a test moves the player by calling it directly and reads clicks
// back from the recorder.
class TabPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
    }
    void TearDown() override
    {
        // The page and the viewport go before the processor, because what they show refers to the
        // tab player that lives inside it.
        page.reset();
        viewport.reset();
        processor.reset();
        removeSettings();
    }

    // The reference points into the current processor. A test that replaces the processor must ask
    // again and must not keep a page built on the old player.
    NXTabPlayer& player() { return processor->getControlModule().getTabPlayer(); }
    QOMParameterList& list() { return processor->getParameterList(); }

    /** A strip in a 1050 x 150 viewport, showing the player's song. */
    NXTab& strip()
    {
        // A second call destroys the previous viewport, to which the earlier strip was given a raw
        // pointer, so a reference returned by an earlier call must not be used afterwards.
        viewport = std::make_unique<juce::Viewport>();
        viewport->setScrollBarsShown(false, true);
        viewport->setBounds(0, 0, 1050, 150);
        auto* tab = new NXTab(player(), viewport.get(), &commands);
        // shareSong hands out shared ownership of the song and writes the track index through the
        // pointer. The strip needs both, since it draws one track of a song it keeps alive itself.
        int track = -1;
        auto song = player().shareSong(&track);
        tab->setTrack(song, track);
        // The strip takes the full width of the first track so that the viewport has something to
        // scroll. Without a song it falls back to 100 pixels.
        tab->setSize(song != nullptr ? song->tracks[0].width : 100, 140);
        return *tab;
    }
    /** The strip painted over white. */
    static juce::Image paintOnWhite(NXTab& tab)
    {
        // A known opaque backdrop makes translucent colours predictable: the expected pixel is
        // white overlaid with the strip's colour.
        return render(tab.getWidth(), tab.getHeight(),
                      [&tab](juce::Graphics& g)
                      {
                          g.fillAll(juce::Colours::white);
                          tab.paint(g);
                      });
    }

    NXTabPanelV1& openPage()
    {
        // The callback stands in for the editor's page switch: it notes the requested index, so a
        // test can tell both which page was asked for and how often.
        page = std::make_unique<NXTabPanelV1>(player(), processor.get(), &list(), &commands,
                                              [this](int index) { shownPages.push_back(index); });
        page->setBounds(0, 0, 1250, 290);
        page->setVisible(true);
        return *page;
    }
    static void click(juce::Button& b)
    {
        // triggerClick only posts a message, so the button's handler runs when the messages are
        // pumped. Without the pump the checks that follow would see the state before the click.
        b.triggerClick();
        pumpMessages();
    }
    /** The load button answered with a file. */
    void loadThroughPage(ScriptedPrompter& prompter, const juce::File& file)
    {
        // The click must come first, since it opens the request that the prompter then answers. A
        // failed assertion here leaves this helper only; the calling test goes on.
        click(*page->loadButton);
        ASSERT_FALSE(prompter.open.empty());
        prompter.answer(file);
        pumpMessages();
    }

    // Declared first so that it is destroyed last. The recorder likewise stands before the page,
    // which holds a pointer to it.
    std::unique_ptr<Zorv3AudioProcessor> processor;
    CommandRecorder commands;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<NXTabPanelV1> page;
    std::vector<int> shownPages;
};
} // namespace

// ---- the strip ------------------------------------------------------------------------------------

TEST_F(TabPageTest, TheStripDrawsGreyStringLinesAndTheCurrentBeatBoxAtTheirColours)
{
    auto song = spacedSong(3);
    // The note sits on beat 1 at x 40, away from the current beat at x 20, so the box checked
    // below comes from the position and not from a note.
    song.tracks[0].measures[0].beats[1].firstVoice().notes = { fretted(3, 7, 127) };
    ASSERT_TRUE(player().setSong(std::move(song)));
    auto& tab = strip();
    // A newly set song starts at its first beat, which the strip has to pick up without an update
    // call.
    ASSERT_EQ(tab.getCurrentBeat(), (NXTab::BeatRef { 0, 0 }));
    const auto image = paintOnWhite(tab);

    // Between beats 1 and 2 (x 40 and 60) only the string lines are drawn, 1 pixel high.
    for (int s = 1; s <= 6; ++s)
    {
        // x 50 lies midway between two beats, clear of the current beat's box and of the fret
        // number at x 40. The white pixel just below proves that the line is one pixel thick.
        EXPECT_TRUE(near(image.getPixelAt(50, NXTab::stringY(s)), juce::Colour(NXTab::greyColour))) << "string " << s;
        EXPECT_TRUE(near(image.getPixelAt(50, NXTab::stringY(s) + 1), juce::Colours::white)) << "string " << s;
    }
    // The current beat (x 20) sits in a 15 x 62 box from (13, 37) with a black outline.
    const auto boxFill = juce::Colours::white.overlaidWith(juce::Colour(NXTab::currentBeatColour));
    // The box covers columns 13 to 27 (13 + 15 - 1) and rows 37 to 98 (37 + 62 - 1). Column 16
    // lies inside the outline and off the beat's own x of 20, where the stem would cover the fill.
    EXPECT_TRUE(near(image.getPixelAt(16, 40), boxFill));
    EXPECT_TRUE(near(image.getPixelAt(16, 96), boxFill));
    EXPECT_TRUE(near(image.getPixelAt(13, 60), juce::Colours::black));
    EXPECT_TRUE(near(image.getPixelAt(27, 60), juce::Colours::black));
    EXPECT_TRUE(near(image.getPixelAt(16, 37), juce::Colours::black));
    EXPECT_TRUE(near(image.getPixelAt(16, 98), juce::Colours::black));
    EXPECT_TRUE(near(image.getPixelAt(16, 99), juce::Colours::white)) << "the box ends at y 98";
    // Beat 1 at x 40 is no current beat: no box there.
    EXPECT_TRUE(near(image.getPixelAt(36, 40), juce::Colours::white));
}

TEST_F(TabPageTest, FretNumbersTakeTheirVelocityColourAndOtherVelocitiesHideThem)
{
    struct Case
    {
        int velocity;
        juce::uint32 colour;
    };
    // The eight dynamics run from 15 to 127 in steps of 16 and get darker as they get louder. The
    // others must come out fully transparent: 100 lies between two steps, 0 below the first, and
    // 143 is one step past the last.
    const Case cases[] = { { 15, 0xff505050 },  { 31, 0xff444444 }, { 47, 0xff393939 },  { 63, 0xff2d2d2d },
                           { 79, 0xff222222 },  { 95, 0xff161616 }, { 111, 0xff0b0b0b }, { 127, 0xff000000 },
                           { 100, 0x00000000 }, { 0, 0x00000000 },  { 143, 0x00000000 } };
    for (const auto& c : cases)
        EXPECT_EQ(NXTab::velocityColour(c.velocity).getARGB(), c.colour) << c.velocity;

    // Every dynamic reads on the box behind its number: a contrast of 4.5 or more, as text needs. The
    // box is taken opaque, darker than it ever shows over the page's paper.
    const auto luminance = [](juce::Colour c)
    {
        // Undoes the sRGB transfer curve for one channel, since luminance is a weighted sum of
        // linear light. The softest grey, 0x50, is 80 / 255 = 0.314 and becomes about 0.080.
        const auto linear = [](juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    };
    const double box = luminance(juce::Colour(NXTab::numberBoxColour).withAlpha(1.0f));
    // The box is the lighter colour, so it goes on top of the ratio. The channel weights add up to
    // 1, so a grey's luminance is that of its channel: for velocity 15 the box must reach about
    // 4.5 x 0.130 - 0.05 = 0.54.
    for (int velocity = 15; velocity <= 127; velocity += 16)
        EXPECT_GE((box + 0.05) / (luminance(NXTab::velocityColour(velocity)) + 0.05), 4.5) << velocity;

    // Drawn: velocity 127 leaves dark pixels in the number's box, the softest dynamic at least half as
    // many, velocity 100 none (the box stays).
    const auto darkPixelsOfFret = [this](int velocity)
    {
        // Beat 2 lies at x 60 and is not the current beat, so no position box tints the pixels
        // that are counted.
        auto song = spacedSong(1);
        song.tracks[0].measures[0].beats[2].firstVoice().notes = { fretted(3, 8, velocity) };
        // This has to be EXPECT: the fatal ASSERT macros return without a value, which does not
        // compile in a lambda that returns a count.
        EXPECT_TRUE(player().setSong(std::move(song)));
        auto& tab = strip();
        const auto image = paintOnWhite(tab);
        // The window is seven columns by ten rows around string 3. With the stem's column left
        // out, at most 60 pixels can count.
        int dark = 0;
        for (int y = NXTab::stringY(3) - 5; y <= NXTab::stringY(3) + 4; ++y)
            for (int x = 57; x <= 63; ++x)
                if (x != 60 && image.getPixelAt(x, y).getBrightness() < 0.5f) // x 60: the stem
                    ++dark;
        // The box behind the number is drawn either way.
        EXPECT_TRUE(near(image.getPixelAt(57, NXTab::stringY(3) - 4),
                         juce::Colours::white.overlaidWith(juce::Colour(NXTab::numberBoxColour))));
        return dark;
    };
    EXPECT_GT(darkPixelsOfFret(127), 5);
    EXPECT_GE(2 * darkPixelsOfFret(15), darkPixelsOfFret(127))
        << "the softest number reads about as dark as the loudest";
    // A count of zero also shows that neither the string line nor the box is dark enough to be
    // taken for a number, so the two counts above come from the digits.
    EXPECT_EQ(darkPixelsOfFret(100), 0);
}

TEST_F(TabPageTest, BendDepthsShowFullFractionsAndWholeSteps)
{
    struct Case
    {
        int value;
        const char* fraction;
        const char* number;
    };
    // Depths are in hundredths of a whole step. 150 splits into one whole, shown as "1", and a
    // rest of 50, which takes the same character as 50 alone. Exactly 100 is the word "Full",
    // whereas 200 is a number, and 0 shows nothing.
    const Case cases[] = { { 100, "", "Full" }, { 50, ";", "" },  { 25, ":", "" }, { 75, "<", "" },
                           { 150, ";", "1" },   { 200, "", "2" }, { 0, "", "" } };
    for (const auto& c : cases)
    {
        const auto marks = NXTab::bendMarks(c.value);
        EXPECT_EQ(marks.fraction, c.fraction) << c.value;
        EXPECT_EQ(marks.number, c.number) << c.value;
    }
}

TEST_F(TabPageTest, AClickWithinSevenPixelsOfABeatQueuesOneJumpToIt)
{
    ASSERT_TRUE(player().setSong(spacedSong(3)));
    auto& tab = strip();
    struct Case
    {
        int x;
        int measure, beat; // -1: nothing queued
    };
    // Beats at 20, 40, ... : measure 1 beat 1 lies at x 120.
    const Case cases[] = { { 113, 1, 1 }, { 127, 1, 1 }, { 128, -1, -1 }, { 133, 1, 2 }, { 12, -1, -1 }, { 13, 0, 0 } };
    // The limit is inclusive: 113 and 127 are 7 pixels from the beat at 120, while 128 is 8 from
    // it and 12 from the next at 140. With beats 20 apart the catch zones never overlap, so at
    // most one beat matches.
    for (const auto& c : cases)
    {
        tab.mouseDown(clickAt(tab, c.x, 60));
        // Drained on every pass, including those that expect nothing, so that a stray command
        // cannot be blamed on the next click.
        const auto queued = commands.drained();
        if (c.measure < 0)
        {
            EXPECT_TRUE(queued.empty()) << c.x;
            continue;
        }
        ASSERT_EQ(queued.size(), 1u) << c.x;
        // The jump carries the measure and beat as indices from 0, ready for the player's
        // jumpToBeat numbering.
        EXPECT_EQ(queued[0].type, NXTabPlayer::jumpCommand);
        EXPECT_EQ(queued[0].ext.auxValue1, c.measure) << c.x;
        EXPECT_EQ(queued[0].ext.auxValue2, c.beat) << c.x;
    }
}

TEST_F(TabPageTest, TheStripFollowsThePlayerOnlyNearTheEdgesOfTheView)
{
    // 36 bars: beats every 20 pixels from x 20, the strip 2908 wide, the view 1050 (at most 1858).
    ASSERT_TRUE(player().setSong(spacedSong(36)));
    auto& tab = strip();
    struct Case
    {
        int viewX;
        int beatX;
        int expectedViewX;
    };
    // Centring puts the beat half a view from the left edge: 1020 - 525 = 495. For beat 320 that
    // would be negative, hence 0. Beat 2840 less the margin of 40 would be 2800, which the limit
    // of 2908 - 1050 = 1858 cuts short.
    const Case cases[] = {
        { 0, 500, 0 },        // inside: no scrolling
        { 0, 1020, 495 },     // within 40 of the right edge: centred
        { 1800, 2840, 1858 }, // near the end of the track: 40 from the left edge, as far as the strip allows
        { 1000, 1020, 495 },  // within 40 of the left edge: centred
        { 300, 320, 0 },      // near the start: back to 0
    };
    for (const auto& c : cases)
    {
        // Each case sets its own starting view, so the cases do not depend on their order.
        viewport->setViewPosition(c.viewX, 0);
        // Turns a pixel position back into a beat count: x 1020 gives k = 50, which is measure 12,
        // beat 2.
        const int k = (c.beatX - 20) / 20;
        ASSERT_TRUE(player().jumpToBeat(k / 4, k % 4));
        // The jump changes the player alone; the strip reads the new position and scrolls during
        // this call.
        tab.updateTab();
        EXPECT_EQ(tab.getCurrentBeat(), (NXTab::BeatRef { k / 4, k % 4 }));
        EXPECT_EQ(viewport->getViewPositionX(), c.expectedViewX) << "view " << c.viewX << ", beat " << c.beatX;
    }
}

TEST_F(TabPageTest, TheStripKeepsTheSongItDrawsWhenTheLoaderReplacesItAndDrawsNothingOld)
{
    auto first = spacedSong(2);
    first.tracks[0].measures[0].beats[0].firstVoice().notes = { fretted(1, 5, 127) };
    ASSERT_TRUE(player().setSong(std::move(first)));
    auto& tab = strip();
    // This raw pointer leads into the song the strip shares. It stays valid after the player's
    // song is replaced only because the strip holds its own share.
    const NXTabBeat* shown = tab.beatOf({ 0, 0 });
    ASSERT_NE(shown, nullptr);

    // A load replaces the player's song: the strip still reads its own (no dangling reference) but
    // draws nothing until the page tells it the new track; a click then queues nothing.
    ASSERT_TRUE(player().setSong(spacedSong(4)));
    EXPECT_EQ(tab.beatOf({ 0, 0 }), shown);
    // Reads through the old beat and not just its address. The replacement song has no note placed
    // there by this test, so the count ties the beat to the first song.
    EXPECT_EQ(tab.beatOf({ 0, 0 })->firstVoice().notes.size(), 1u);
    const auto image = paintOnWhite(tab);
    EXPECT_TRUE(near(image.getPixelAt(50, NXTab::stringY(1)), juce::Colours::white));
    // x 20 is exactly on the first beat of both songs, so the empty queue means the strip refused
    // the click, not that the click missed.
    tab.mouseDown(clickAt(tab, 20, 60));
    EXPECT_TRUE(commands.drained().empty());
}

TEST_F(TabPageTest, TextsDropTheirLeadingCharacterAndAccentedTextsAreShown)
{
    // One character is removed, not one byte: the accented letter takes two bytes in UTF-8 and
    // must survive whole. An empty text has nothing to drop and stays empty.
    EXPECT_EQ(NXTab::shownText("tVerse"), "Verse");
    EXPECT_EQ(NXTab::shownText(juce::String::fromUTF8("tCaf\xc3\xa9")), juce::String::fromUTF8("Caf\xc3\xa9"));
    EXPECT_EQ(NXTab::shownText(""), "");
}

// ---- the viewer -----------------------------------------------------------------------------------

TEST_F(TabPageTest, TheViewerShowsTitleAuthorTempoAndCapo)
{
    struct Case
    {
        juce::String title, author;
        int tempo, capo;
        juce::String shownTitle, shownAuthor, shownTempo, shownCapo;
    };
    // The raw title and author carry the leading character that the strip's texts also drop. An
    // empty author must not leave a bare "Tab by", and capo 0 leaves its label empty.
    const Case cases[] = {
        { "tSong", "tJo", 120, 0, "Song", "Tab by Jo", "Tempo = 120", "" },
        { juce::String::fromUTF8("tCaf\xc3\xa9"), "", 96, 3, juce::String::fromUTF8("Caf\xc3\xa9"), "", "Tempo = 96",
          "Capo = 3" },
    };
    for (const auto& c : cases)
    {
        auto song = spacedSong(2);
        song.title = c.title;
        song.tabAuthor = c.author;
        song.tempo = c.tempo;
        song.tracks[0].capo = c.capo;
        ASSERT_TRUE(player().setSong(std::move(song)));
        // The song is set before the viewer is built and no refresh follows, so the constructor
        // itself has to fill the labels.
        NXTabViewer viewer(nullptr, player(), &commands, &list());
        EXPECT_EQ(viewer.titleLabel.getText(), c.shownTitle);
        EXPECT_EQ(viewer.authorLabel.getText(), c.shownAuthor);
        EXPECT_EQ(viewer.tempoLabel.getText(), c.shownTempo);
        EXPECT_EQ(viewer.capoLabel.getText(), c.shownCapo);
        EXPECT_EQ(viewer.getWidth(), 1050);
        // The labels' 21 pixels and the strip's 150 add up to the viewer's height of 171 in the
        // page layout.
        EXPECT_EQ(viewer.viewport.getBounds(), juce::Rectangle<int>(0, 21, 1050, 150));
    }
}

TEST_F(TabPageTest, SelectingATrackCentresTheCurrentBeatWherePossible)
{
    ASSERT_TRUE(player().setSong(spacedSong(36)));
    NXTabViewer viewer(nullptr, player(), &commands, &list());
    // Half the view is 525 pixels: beat 2000 gives 2000 - 525 = 1475, and beat 300 would give a
    // negative position, so the view stays at 0.
    for (auto [beatX, viewX] : { std::pair { 300, 0 }, std::pair { 2000, 1475 } })
    {
        const int k = (beatX - 20) / 20;
        ASSERT_TRUE(player().jumpToBeat(k / 4, k % 4));
        viewer.trackSelected();
        EXPECT_EQ(viewer.viewport.getViewPositionX(), viewX) << beatX;
        EXPECT_EQ(viewer.renderer->getWidth(), 2908);
    }
}

TEST_F(TabPageTest, TheViewerTakesGuitarProFilesByTheirExtensionAndNothingWhilePlaying)
{
    ASSERT_TRUE(player().setSong(spacedSong(2)));
    NXTabViewer viewer(nullptr, player(), &commands, &list());
    struct Case
    {
        juce::StringArray files;
        bool taken;
    };
    const Case cases[] = {
        { { "/tabs/song.gp5" }, true },
        { { "/tabs/SONG.GP4" }, true }, // any case
        { { "/tabs/old.gp3", "/x.txt" }, true },
        { { "/tabs/new.gpx" }, true },
        { { "/tabs.gp3/readme.txt" }, false }, // a folder's name is no extension
        { { "/tabs/song.gp5.txt" }, false },
        { { "/x.txt", "/tabs/song.gp5" }, false }, // only the first file counts
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewer.isInterestedInFileDrag(c.files), c.taken) << c.files.joinIntoString(",");
    // The flag is set by hand, as no audio is processed here. The path is one the viewer has just
    // accepted, so only the running player can be the reason for the refusal.
    player().on = true;
    EXPECT_FALSE(viewer.isInterestedInFileDrag({ "/tabs/song.gp5" }));
    player().on = false;
}

TEST_F(TabPageTest, ADroppedTabLoadsBecomesTheStatesTabAndRefreshesThePage)
{
    auto& tabPage = openPage();
    const auto file = writeTab("dropped", 2, { 0, 0 });
    // The drop handler is called directly, without the drag query that would come first in a real
    // drop.
    tabPage.viewer->filesDropped({ file.getFullPathName() }, 10, 10);
    pumpMessages();
    EXPECT_EQ(list().tabPath, file.getFullPathName());
    EXPECT_EQ(tabPage.viewer->titleLabel.getText(), "dropped");
    EXPECT_EQ(tabPage.trackList->getNumItems(), 2);
    EXPECT_TRUE(tabPage.playButton->isEnabled());

    // A file that does not read changes nothing.
    const auto bad = makerFolder().getChildFile("tab page").getChildFile("bad.gp5");
    // The extension is one the viewer takes, so it is the reading of the content that has to fail.
    // The path and the title are then compared with those of the file dropped before.
    bad.replaceWithText("not a tab");
    tabPage.viewer->filesDropped({ bad.getFullPathName() }, 10, 10);
    pumpMessages();
    EXPECT_EQ(list().tabPath, file.getFullPathName());
    EXPECT_EQ(displayText(player().shareSong()->title), "dropped");
}

// ---- the page -------------------------------------------------------------------------------------

TEST_F(TabPageTest, WithoutASongThePlayControlsAreOffAndTheTransportQueuesNothing)
{
    // A home without the default tab: the new instance holds no song.
    struct TabAway
    {
        // Removing and restoring the file in constructor and destructor puts it back even if an
        // assertion ends the test early; later tests would otherwise start without their default
        // song.
        TabAway() { zorvtest::defaultTab().deleteFile(); }
        ~TabAway() { zorvtest::installDefaultTab(); }
    } tabAway;
    // SetUp built its processor while the default tab was still there, so a new one is needed. It
    // must be in place before the page opens, because the page keeps a reference to the player.
    processor = std::make_unique<Zorv3AudioProcessor>();
    ScriptedPrompter prompter;
    auto& tabPage = openPage();
    EXPECT_EQ(tabPage.getWidth(), 1250);
    EXPECT_EQ(tabPage.getHeight(), 290);
    for (juce::Component* c : { static_cast<juce::Component*>(tabPage.playButton.get()),
                                static_cast<juce::Component*>(tabPage.trackList.get()),
                                static_cast<juce::Component*>(tabPage.riffButton.get()),
                                static_cast<juce::Component*>(tabPage.patternButton.get()) })
        EXPECT_FALSE(c->isEnabled());
    // These six are clicked and not merely checked for being disabled: what counts is that a click
    // has no effect without a song.
    for (auto* b :
         { tabPage.firstMeasureButton.get(), tabPage.previousMarkerButton.get(), tabPage.previousMeasureButton.get(),
           tabPage.nextMeasureButton.get(), tabPage.nextMarkerButton.get(), tabPage.lastMeasureButton.get() })
        click(*b);
    EXPECT_TRUE(commands.drained().empty());
    // Reload without a tab path does nothing either.
    list().tabPath.clear();
    click(*tabPage.reloadButton);
    EXPECT_FALSE(player().hasLoadedSong());
    EXPECT_TRUE(prompter.open.empty());
}

TEST_F(TabPageTest, TheControlsSitWhereTheLayoutPutsThem)
{
    auto& tabPage = openPage();
    // Bounds are in the page's coordinates. The viewer ends at y 63 + 171 = 234, and the row of
    // controls runs from 255 to 281, inside the page's 290.
    EXPECT_EQ(tabPage.viewer->getBounds(), juce::Rectangle<int>(97, 63, 1050, 171));
    EXPECT_EQ(tabPage.swingSlider->getBounds(), juce::Rectangle<int>(110, 255, 60, 26));
    EXPECT_EQ(tabPage.trackList->getBounds(), juce::Rectangle<int>(278, 255, 120, 26));
    EXPECT_EQ(tabPage.playButton->getBounds(), juce::Rectangle<int>(624, 255, 26, 26));
    EXPECT_EQ(tabPage.patternButton->getBounds(), juce::Rectangle<int>(912, 255, 26, 26));
    EXPECT_EQ(tabPage.strumTimeSlider->getBounds(), juce::Rectangle<int>(1072, 255, 60, 26));
    EXPECT_EQ(tabPage.fixedStrumButton->getBounds(), juce::Rectangle<int>(1142, 255, 26, 26));
    EXPECT_EQ(tabPage.loadButton->getTooltip(), "Load Tab");
    EXPECT_EQ(tabPage.riffButton->getTooltip(), "Convert Current Measure to Riff");
    EXPECT_EQ(tabPage.swingSlider->getName(), "Tab Swing");
    EXPECT_EQ(tabPage.velocitySlider->displayText().endsWith("%"), true);
}

TEST_F(TabPageTest, LoadingListsEveryTrackGreysOutTheUnplayableAndRemembersTheFolder)
{
    writeSettings("info", {});
    ScriptedPrompter prompter;
    auto& tabPage = openPage();
    // The middle track is a drum track, so the list must keep an entry for it and grey it out
    // instead of skipping it, which would shift the numbers after it.
    const auto file = writeTab("three", 2, { 0, 1, 0 });
    click(*tabPage.loadButton);
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "file");
    EXPECT_EQ(prompter.open.front().title, "Load Tab");
    EXPECT_EQ(prompter.open.front().fileRequest.patterns, "*.gp3;*.gp4;*.gp5;*.gpx");
    EXPECT_FALSE(prompter.open.front().fileRequest.saving);
    EXPECT_EQ(prompter.open.front().fileRequest.start.getFullPathName(), LocalAppInfo::getInstance().getTabPath());
    prompter.answer(file);
    pumpMessages();

    ASSERT_EQ(tabPage.trackList->getNumItems(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // Item positions count from 0 but item ids from 1, because JUCE's combo box reserves id 0
        // for no selection. Track index 1 therefore has id 2.
        EXPECT_EQ(tabPage.trackList->getItemText(i), juce::String(i + 1));
        EXPECT_EQ(tabPage.trackList->isItemEnabled(i + 1), i != 1) << "track " << i + 1;
    }
    // The closed box shows "Track 1" while the entry in the list is just "1", so the shown text
    // cannot be used to look up an item.
    EXPECT_EQ(tabPage.trackList->getText(), "Track 1");
    EXPECT_EQ(list().tabPath, file.getFullPathName());
    // The settings keep the folder, whereas the plugin state above keeps the full path of the
    // file.
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "TabPath").toString(), file.getParentDirectory().getFullPathName());
    EXPECT_TRUE(tabPage.playButton->isEnabled());
    EXPECT_EQ(tabPage.viewer->titleLabel.getText(), "three");

    // The next chooser starts in that folder; a cancelled one changes nothing.
    click(*tabPage.loadButton);
    EXPECT_EQ(prompter.open.front().fileRequest.start, file.getParentDirectory());
    // An empty File is the chooser's answer when it is cancelled. It must neither clear the path
    // nor raise the failure message.
    prompter.answer(juce::File());
    pumpMessages();
    EXPECT_EQ(list().tabPath, file.getFullPathName());
    EXPECT_TRUE(prompter.open.empty());
}

TEST_F(TabPageTest, EveryTrackOfALargeSongIsListedAndOnlyPlayableOnesCanBeChosen)
{
    // More tracks than a fixed table of 32 would hold; track 35 is a drum track.
    auto song = spacedSong(1);
    // A copy, since assign below replaces the vector's elements and must not be given a reference
    // to one of them.
    const auto guitar = song.tracks[0];
    song.tracks.assign(40, guitar);
    // Index 34 is track 35, whose item id is 35. Its playable neighbour 34 and the last track 40
    // show that the greying hits just this one and that the list is complete.
    song.tracks[34].percussion = true;
    ASSERT_TRUE(player().setSong(std::move(song)));
    auto& tabPage = openPage();
    ASSERT_EQ(tabPage.trackList->getNumItems(), 40);
    EXPECT_TRUE(tabPage.trackList->isItemEnabled(34));
    EXPECT_FALSE(tabPage.trackList->isItemEnabled(35));
    EXPECT_TRUE(tabPage.trackList->isItemEnabled(40));
}

TEST_F(TabPageTest, AFailedLoadSaysSoAndKeepsTheSongThePathsAndTheList)
{
    writeSettings("info", {});
    ScriptedPrompter prompter;
    auto& tabPage = openPage();
    const auto good = writeTab("kept", 2, { 0, 0 });
    loadThroughPage(prompter, good);
    // The broken file lies in another folder, so a page that stored the folder before reading the
    // file would be caught by the settings check below.
    const auto bad = makerFolder().getChildFile("elsewhere").getChildFile("broken.gp5");
    bad.getParentDirectory().createDirectory();
    bad.replaceWithText("FICHIER GUITAR PRO v5.00 but nothing after");
    loadThroughPage(prompter, bad);

    // The chooser has been answered by now, so the one request left is the failure message. It has
    // to be closed before the test ends its checks on the page.
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "tell");
    EXPECT_EQ(prompter.open.front().title, "Open Tab Failed");
    EXPECT_EQ(prompter.open.front().message, "Please convert tab to an alternative format and try again.");
    prompter.answer(0);
    EXPECT_EQ(displayText(player().shareSong()->title), "kept");
    EXPECT_EQ(list().tabPath, good.getFullPathName());
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "TabPath").toString(), good.getParentDirectory().getFullPathName());
    EXPECT_EQ(tabPage.trackList->getNumItems(), 2);
    EXPECT_EQ(tabPage.viewer->titleLabel.getText(), "kept");
}

TEST_F(TabPageTest, ReloadingKeepsTheTrackAndTheShownMeasure)
{
    ScriptedPrompter prompter;
    auto& tabPage = openPage();
    const auto file = writeTab("reloaded", 8, { 0, 1, 0 });
    loadThroughPage(prompter, file);
    // Id 3 is track index 2. The synchronous notification runs the page's handler before this call
    // returns, so the player can be checked at once.
    tabPage.trackList->setSelectedId(3, juce::sendNotificationSync);
    ASSERT_EQ(player().chosenTrack(), 2);
    ASSERT_TRUE(player().jumpToBeat(5, 2));
    // Holding the old song also keeps its address in use, so a freshly read song cannot land there
    // and look unchanged in the comparison after the reload.
    const auto before = player().shareSong();

    click(*tabPage.reloadButton);
    EXPECT_NE(player().shareSong(), before) << "the file was read again";
    EXPECT_EQ(player().chosenTrack(), 2);
    EXPECT_EQ(player().getTrackIndex(), 2);
    EXPECT_EQ(player().measureIndex, 5);
    // The measure survives the reload but the beat does not: the jump went to beat 2, and the
    // reload returns to the start of that measure.
    EXPECT_EQ(player().beatIndex, 0);
    EXPECT_EQ(player().shownPosition().measure, 5);
    EXPECT_TRUE(prompter.open.empty());
    EXPECT_EQ(tabPage.trackList->getNumItems(), 3);

    // A measure the file no longer has starts the song over.
    writeTab("reloaded", 3, { 0, 1, 0 });
    // Measure 6 still exists in the loaded eight-bar song, so the jump succeeds; the file on disk
    // now ends at measure 2.
    ASSERT_TRUE(player().jumpToBeat(6, 0));
    click(*tabPage.reloadButton);
    EXPECT_EQ(player().measureIndex, 0);
}

TEST_F(TabPageTest, TransportButtonsQueueTheirCommandsAndPlayQueuesStartAndStop)
{
    ASSERT_TRUE(player().setSong(spacedSong(4)));
    auto& tabPage = openPage();
    // The order matters for the last two rows: the play button is one toggle, whose first click
    // queues 18 to start and whose second queues 19 to stop.
    const std::pair<juce::Button*, int> table[] = {
        { tabPage.firstMeasureButton.get(), 21 },
        { tabPage.previousMarkerButton.get(), 22 },
        { tabPage.previousMeasureButton.get(), 23 },
        { tabPage.nextMeasureButton.get(), 24 },
        { tabPage.nextMarkerButton.get(), 25 },
        { tabPage.lastMeasureButton.get(), 26 },
        { tabPage.playButton.get(), 18 },
        { tabPage.playButton.get(), 19 },
    };
    for (const auto& [button, code] : table)
    {
        click(*button);
        const auto queued = commands.drained();
        ASSERT_EQ(queued.size(), 1u) << code;
        EXPECT_EQ(queued[0].type, code);
        // A default-made message supplies the value of an unused field, which shows that these
        // commands carry no argument, unlike the strip's jump.
        const NXCtrlMsg fresh;
        EXPECT_EQ(queued[0].ext.auxValue1, fresh.ext.auxValue1);
    }
}

TEST_F(TabPageTest, ThePlayerStartingAndStoppingElsewhereOnlyRefreshesThePage)
{
    ASSERT_TRUE(player().setSong(spacedSong(4)));
    auto& tabPage = openPage();
    // Plays a change that did not come from the page: the parameter is set, marked as an echo and
    // delivered, and the pump lets the page react. The mark is what separates a report of the
    // player's state from a wish to start or stop it.
    const auto changeElsewhere = [this](float value)
    {
        list().setParameter(pid::tabPlay, value);
        list().markEcho(pid::tabPlay);
        list().serveControlUpdates();
        pumpMessages();
    };
    // The player runs (the audio thread's clock list); parameter 409 follows it.
    player().on = true;
    changeElsewhere(1.0f);
    EXPECT_TRUE(tabPage.playButton->getToggleState());
    EXPECT_FALSE(tabPage.loadButton->isEnabled());
    EXPECT_FALSE(tabPage.reloadButton->isEnabled());
    EXPECT_FALSE(tabPage.trackList->isEnabled());
    EXPECT_FALSE(tabPage.patternButton->isEnabled());
    player().on = false;
    changeElsewhere(0.0f);
    EXPECT_FALSE(tabPage.playButton->getToggleState());
    EXPECT_TRUE(tabPage.loadButton->isEnabled());
    EXPECT_TRUE(tabPage.trackList->isEnabled());
    EXPECT_TRUE(tabPage.patternButton->isEnabled());
    // If the page answered the echo like a click, start and stop commands would be waiting here
    // and the player would be told to do what it had already done.
    EXPECT_TRUE(commands.drained().empty());
}

TEST_F(TabPageTest, HostPlaybackLocksSyncAndFixedStrumHidesTheStrumTime)
{
    auto& tabPage = openPage();
    EXPECT_TRUE(tabPage.syncButton->isEnabled());
    click(*tabPage.hostPlaybackButton);
    // The button works as a toggle on the parameter, and sync can be used again as soon as a
    // second click turns host playback off.
    EXPECT_TRUE(list().isOn(pid::tabFollowsHost));
    EXPECT_FALSE(tabPage.syncButton->isEnabled());
    click(*tabPage.hostPlaybackButton);
    EXPECT_TRUE(tabPage.syncButton->isEnabled());

    click(*tabPage.fixedStrumButton);
    EXPECT_TRUE(list().isOn(pid::tabFixedByStrum));
    EXPECT_EQ(tabPage.strumTimeSlider->displayText(), "--");
    click(*tabPage.fixedStrumButton);
    EXPECT_NE(tabPage.strumTimeSlider->displayText(), "--");
}

TEST_F(TabPageTest, UnderVst3SlidersReportOnlyInsideTheirGesture)
{
    NXHostKind vst3;
    vst3.format = juce::AudioProcessor::wrapperType_VST3;
    // The host kind has to be known before the page is built, as the page is created for that kind
    // here and not told of a later change.
    processor->setHostKind(vst3);
    HostLog host;
    // The qualified name selects JUCE's own listener list, the one that hears parameter values and
    // gestures on their way to a host.
    processor->juce::AudioProcessor::addListener(&host);
    page = std::make_unique<NXTabPanelV1>(player(), processor.get(), &list(), &commands, nullptr);
    auto& slider = *page->velocitySlider;

    slider.setValue(60.0, juce::sendNotificationSync);
    EXPECT_TRUE(host.events.isEmpty()) << "outside a gesture nothing is sent";
    // The drag callbacks are called by hand, because setValue alone moves the slider without
    // starting a drag.
    page->sliderDragStarted(&slider);
    slider.setValue(70.0, juce::sendNotificationSync);
    page->sliderDragEnded(&slider);
    // Exactly one value between one begin and one end: a second framing by the processor or a late
    // report of the 60 would lengthen this string.
    EXPECT_EQ(host.events.joinIntoString(", "), "begin 55, value 55, end 55");
    EXPECT_FLOAT_EQ(list().getParameter(pid::tabVelocityProportion), 70.0f);
    // The log is a local that dies before the processor, so it has to be unregistered or the
    // processor would keep a dangling pointer.
    processor->juce::AudioProcessor::removeListener(&host);
}

TEST_F(TabPageTest, OtherHostsGetEverySliderValueWithoutGesturesFromThePage)
{
    HostLog host;
    processor->juce::AudioProcessor::addListener(&host);
    auto& tabPage = openPage();
    // The same drag sequence as under VST3, but with the host kind left as SetUp made it.
    tabPage.sliderDragStarted(tabPage.swingSlider.get());
    tabPage.swingSlider->setValue(12.0, juce::sendNotificationSync);
    tabPage.sliderDragEnded(tabPage.swingSlider.get());
    // The processor frames each automatable value itself; the page opens no gesture around the drag.
    EXPECT_EQ(host.events.joinIntoString(", "), "begin 57, value 57, end 57");
    EXPECT_FLOAT_EQ(list().getParameter(pid::tabSwing), 12.0f);
    processor->juce::AudioProcessor::removeListener(&host);
}

TEST_F(TabPageTest, APatternMenuChoiceConvertsTheMeasureAndShowsTheStrumPage)
{
    auto song = spacedSong(2);
    // The measure needs at least one note so that there is something for the pattern conversion to
    // take.
    song.tracks[0].measures[0].beats[0].firstVoice().notes = { fretted(1, 0, 127) };
    ASSERT_TRUE(player().setSong(std::move(song)));
    ScriptedPrompter prompter;
    auto& tabPage = openPage();
    click(*tabPage.patternButton);
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().kind, "menu");
    EXPECT_EQ(prompter.open.front().menu.getNumItems(), 8);
    // JUCE menus report 0 when they are dismissed, so 0 is no item and must not switch pages.
    prompter.answer(0); // dismissed
    EXPECT_TRUE(shownPages.empty());
    click(*tabPage.patternButton);
    prompter.answer(3);
    // Comparing the whole list proves one switch in total: none from the dismissed menu and a
    // single one from the choice.
    EXPECT_EQ(shownPages, std::vector<int>({ NXTabPanelV1::strumPageIndex }));
}

// While the tab plays on after a strummed beat the strummer holds that beat's chord ("C", "User", the
// voicing built for the beat): the riff button gives every chord-track entry of the measure that
// chord, and the riff strums the beat's voicing with the chord type "User".
TEST(TabPageSound, TheRiffButtonGivesAStrummedMeasureTheStrummersChordAndTheRiffStrumsItsVoicing)
{
    // Declared before the processor so that it is destroyed after it.
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    Zorv3AudioProcessor processor;
    ASSERT_TRUE(loadedAndPrepared(processor, rate, blockSize));
    auto& list = processor.getParameterList();
    auto& control = processor.getControlModule();
    const auto render = [&](double seconds) { return renderMono(processor, seconds, rate, blockSize); };

    // One measure in standard tuning: an A major barre at the fifth fret strummed down on its first beat.
    auto song = makeGuitarSong(1, 4);
    auto& track = song.tracks[0];
    // Open strings as MIDI notes from string 1, the highest, down to string 6; the barre below is
    // written the other way round.
    const int standard[6] = { 64, 59, 55, 50, 45, 40 };
    for (size_t s = 0; s < 6; ++s)
        track.strings[s].value = standard[s];
    const NXChordFrets barre { 5, 7, 7, 6, 5, 5 }; // lowest string first
    auto& strummed = track.measures[0].beats[0];
    strummed.effect.strokeDirection = 2;
    // The index 6 - string turns the order around: string 6 takes barre[0] and string 3 takes
    // barre[3], fret 6, which gives note 55 + 6 = 61, the C sharp of A major.
    for (int string = 1; string <= 6; ++string)
        strummed.firstVoice().notes.push_back(fretted(string, barre[static_cast<size_t>(6 - string)], 95));
    ASSERT_TRUE(control.getTabPlayer().setSong(std::move(song)));

    std::vector<int> shownPages;
    // Unlike the fixture's pages this one queues to the processor's real controller, so its
    // commands take effect once audio is rendered.
    NXTabPanelV1 page(control.getTabPlayer(), &processor, &list, &processor.getController(),
                      [&](int index) { shownPages.push_back(index); });
    page.setBounds(0, 0, 1250, 290);
    const auto click = [](juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    };
    // The button is clicked while the tab plays on after its strummed beat.
    click(*page.playButton);
    // Rendering is what moves the tab on: the click has only queued the start, and the first beat
    // is strummed while these blocks are processed.
    render(0.3);
    NXChordV1 held;
    ASSERT_TRUE(control.strummer.publishedChord(held));
    ASSERT_EQ(held.type, "User") << "the tab's beat was strummed";
    // Clicked before the tab is stopped, while the strummer still holds the chord that the
    // conversion should take over.
    click(*page.riffButton);
    EXPECT_EQ(shownPages, std::vector<int>({ NXTabPanelV1::riffPageIndex }));
    click(*page.playButton);
    // The silence matters for the pitch check: strings still ringing from the tab could pass for
    // the riff's notes.
    render(1.5); // the tab stops and its chord dies away
    const auto& chordTrack = list.riff.rows[NXRiff::chordRow];
    ASSERT_EQ(chordTrack.size(), 1u);
    // The root is C although the barre sounds as A major: the entry repeats the strummer's chord
    // name, and the notes come from the voicing alone.
    EXPECT_EQ(chordTrack[0].chordRoot, 0) << "C";
    EXPECT_EQ(chordTrack[0].chordType, USER_CHORD_TYPE);
    EXPECT_EQ(chordTrack[0].chordPos, held.voicing);
    EXPECT_TRUE(chordTrack[0].strumDown);

    // The riff strums what the strings hold at the entry, and says its chord is the beat's own.
    processor.setParameterFromGUI(pid::detectedChordType, 0.0f);
    processor.setParameterFromGUI(pid::riffSync, 0.0f);
    processor.setParameterFromGUI(pid::riffPlay, 1.0f);
    const auto riff = render(0.5);
    processor.setParameterFromGUI(pid::riffPlay, 0.0f);
    EXPECT_EQ(list.getParameter(pid::detectedChordType), static_cast<float>(USER_CHORD_TYPE));
    // The window runs from 0.12 s to 0.37 s, past the attack and well inside the 0.5 s rendered.
    const size_t from = static_cast<size_t>(0.12 * rate), frames = static_cast<size_t>(0.25 * rate);
    ASSERT_GT(rmsDb(riff.data() + from, frames), -60.0) << "the riff sounds";
    // The two outer strings, both at fret 5. In standard tuning row 0 sounds note 45 at 110 Hz and
    // row 5 note 69 at 440 Hz.
    for (const size_t s : { size_t { 0 }, size_t { 5 } })
    {
        const double expected = noteHz(control.openStringNotes[s] + barre[s]);
        const double cents = centsBetween(partialHz(riff.data() + from, frames, rate, expected), expected);
        // One fret is 100 cents, so a tolerance of 8 allows for measuring error and slight
        // detuning but not for a neighbouring fret.
        EXPECT_NEAR(cents, 0.0, 8.0) << "string row " << s << " at fret " << barre[s];
    }
}
