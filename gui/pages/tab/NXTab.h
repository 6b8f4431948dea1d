#pragma once
// The tablature strip of the tab page: the chosen track of the tab player's song as one horizontal
// row of measures (string lines, bar lines, repeats, endings, markers, time signatures, rests,
// stems, beams, tuplets, fret numbers and technique marks), scrolled sideways by the viewer's
// viewport. It highlights the player's current beat and follows it while the song plays, and a
// click on a beat asks the player (through the controller's command queue) to jump there.
//
// Threads: message thread only. The renderer holds a shared reference to the song it draws, so a
// load on any thread never frees it underneath, and keeps the track and current beat as indices
// into that song. The player's position comes from the measure and beat the audio thread publishes
// together in one atomic; indices that do not fit the held song (a song not adopted yet) are ignored.

#include "gui/toolkit/NXPalette.h"
#include "tab/NXTabSong.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXTabPlayer;
class NXPluginController;

class NXTab : public juce::Component
{
public:
    /** A beat of the held track by its measure and beat indices; -1 for none. */
    struct BeatRef
    {
        int measure = -1;
        int beat = -1;
        bool operator==(const BeatRef& o) const noexcept { return measure == o.measure && beat == o.beat; }
        bool isValid() const noexcept { return measure >= 0 && beat >= 0; }
    };

    /** Puts itself into the viewport, which owns it from then on. */
    NXTab(NXTabPlayer& player, juce::Viewport* viewport, NXPluginController* controller);
    ~NXTab() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    /** One beat of the held track; previous is the beat drawn just before it (none for the first). */
    void drawBeat(juce::Graphics& g, const NXTabBeat& beat, const NXTabBeat* previous);
    /** Follows the player's current beat: repaints the old and the new highlight, scrolls near an edge. */
    void updateTab();

    /** The viewer's track choice: draws track trackIndex of song, with the player's current beat. */
    void setTrack(std::shared_ptr<const NXTabSong> song, int trackIndex);
    const NXTabTrack* getTrack() const noexcept;
    const NXTabBeat* beatOf(BeatRef ref) const noexcept;
    BeatRef getCurrentBeat() const noexcept { return current; }
    /** The first beat in track order within 7 pixels of x, or none. */
    BeatRef beatNear(int x) const noexcept;

    /** The fret-number colour of a note velocity (transparent for all but the eight dynamics): grey
        levels from `softestGrey` at velocity 15 to black at 127. */
    static juce::Colour velocityColour(int velocity) noexcept;
    /** The marks of a bend or tremolo-bar depth in hundredths: the fraction glyph of the tab font
        (":", ";", "<" for a quarter, half, three quarters; "" for none) and the number ("Full" for a
        whole bend, the whole steps from 1 on, "" for none). */
    struct DepthMarks
    {
        juce::String fraction, number;
    };
    static DepthMarks bendMarks(int bendValue);
    /** A model text as shown: without its leading character. */
    static juce::String shownText(const juce::String& modelText);

    static constexpr juce::uint32 inkColour = NXPalette::Image::tabInk;
    static constexpr juce::uint32 greyColour = NXPalette::Image::tabGrey;
    static constexpr juce::uint32 redColour = NXPalette::Image::tabRed;
    static constexpr juce::uint32 currentBeatColour = NXPalette::Image::tabCurrentBeat;
    static constexpr juce::uint32 numberBoxColour = NXPalette::Image::tabNumberBox;
    /** The softest fret number's grey: over 4.5 times darker than the box behind it, as text must be to
        be read, with room for the thin strokes of small digits. */
    static constexpr int softestGrey = 0x50;
    /** y of the line of string s (1 = the highest). */
    static constexpr int stringY(int s) noexcept { return 10 * s + 33; }

    juce::Image eighthFeelImage, sixteenthFeelImage;

private:
    /** The player's published position as a beat of the held track, or none. */
    BeatRef playerBeat() const noexcept;
    /** Whether the held song and track are the ones the player published last. */
    bool showsLatest() const;
    void drawMeasureMarks(juce::Graphics& g, int index);
    void drawEffectRuns(juce::Graphics& g, const NXTabMeasure& measure);
    void drawBeams(juce::Graphics& g, const NXTabMeasure& measure);
    void drawNote(juce::Graphics& g, const NXTabNote& note, int x);
    void drawLinks(juce::Graphics& g, const NXTabBeat& beat, const NXTabBeat& previous);
    void repaintBeat(BeatRef ref);

    NXTabPlayer& player;
    juce::Viewport* viewport;
    NXPluginController* controller;
    std::shared_ptr<const NXTabSong> song;
    int trackIndex = -1;
    BeatRef current;
};
