// Drawing of the tab strip: the staff and what lies above and between the beats (measure marks,
// effect runs, beams and tuplets), one beat with its notes and links, the click to jump and the
// follow step. Integer pixel arithmetic throughout: divisions truncate toward zero.

#include "gui/pages/tab/NXTab.h"
#include "base/NXCtrlMsg.h"
#include "base/NXPluginController.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "tab/NXTabPlayer.h"
#include <BinaryData.h>
#include <algorithm>

// A named namespace: the product library compiles several files as one unit.
namespace tabstrip
{
using juce::Justification;

juce::Font arial(float height)
{
    return juce::Font("Arial", height, juce::Font::plain);
}

/** Marker texts, chord names, beat texts and technique labels. */
juce::Font labelFont()
{
    return juce::Font(11.0f);
}

// Wraps the tab symbol typeface. Strings such as "s", "F", "m" or ":" passed to centred() with
// this font are glyph codes for repeat dots, rests, waves and fractions, so they must not be drawn
// with arial() or labelFont().
juce::Font tabFont(float height)
{
    return NXLookAndFeelV1::tabFontInfo().getFont().withHeight(height);
}

/** Beam levels of a duration value. */
int levels(int value) noexcept
{
    // Values other than 16, 32 and 64 fall through to 1, so whole, half and quarter notes also
    // report one level. A caller that draws flags has to rule those out first, as drawBeat does
    // with value >= 5.
    return value == 16 ? 2 : (value == 32 ? 3 : (value == 64 ? 4 : 1));
}

// Callers pass a box placed around the wanted centre: x - 12 with width 24, or x - 24 with width
// 48, both centre the text on x. The false turns off the ellipsis for text wider than its box.
void centred(juce::Graphics& g, const juce::String& text, int x, int y, int w, int h,
             Justification justification = Justification::centred)
{
    g.drawText(text, x, y, w, h, justification, false);
}

/** Half of the ellipse inscribed in (x0, top, x1 - x0, 8): the lower or the upper half. */
void arc(juce::Graphics& g, int x0, int x1, int top, bool lower)
{
    const float cx = static_cast<float>(x0 + x1) * 0.5f;
    const float rx = static_cast<float>(x1 - x0) * 0.5f;
    const float pi = juce::MathConstants<float>::pi;
    juce::Path path;
    // JUCE measures these angles clockwise from twelve o'clock. Going from 0.5 pi (right end) to
    // 1.5 pi (left end) passes through the bottom; starting at 1.5 pi passes over the top. The
    // ends lie at top + 4, and the curve reaches top + 8 or top.
    const float from = lower ? 0.5f * pi : 1.5f * pi;
    path.addCentredArc(cx, static_cast<float>(top) + 4.0f, rx, 4.0f, 0.0f, from, from + pi, true);
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

/** One effect run kind: where it starts, what continues it, and its mark. */
struct RunKind
{
    // Serves twice in drawEffectRuns: it opens a run at a beat, and it lets a following beat
    // extend that run.
    bool (*starts)(const NXTabBeat&);
    const char* label; // a text label, or null for waves
    const char* wave;  // the wave glyph when label is null
};

// Reads the flag in the beat's effect, which is separate from the beat's own vibrato flag. The two
// have their own rows in runKinds and their own wave glyphs, so one beat can show both.
bool beatVibrato(const NXTabBeat& b)
{
    return b.effect.vibrato;
}

// Rows are scanned independently, so one beat may belong to runs of several kinds. The two
// harmonic rows split on harmonicType: a change from 0 to another value ends an "NH" run and
// starts an "AH" run, unless the beat also holds a tied note, which extends the first.
const RunKind runKinds[] = {
    { [](const NXTabBeat& b) { return b.palmMute; }, "PM", nullptr },
    { [](const NXTabBeat& b) { return b.harmonic && b.harmonicType == 0; }, "NH", nullptr },
    { [](const NXTabBeat& b) { return b.harmonic && b.harmonicType != 0; }, "AH", nullptr },
    { [](const NXTabBeat& b) { return b.vibrato; }, nullptr, "m" },
    { beatVibrato, nullptr, "n" },
};
} // namespace tabstrip

using namespace tabstrip;
using juce::Justification;

// The player is held by reference and must outlive the strip. The viewport and the controller may
// be null: without a viewport updateTab does not scroll, and without a controller mouseDown does
// nothing.
NXTab::NXTab(NXTabPlayer& tabPlayer, juce::Viewport* view, NXPluginController* ctrl)
    : player(tabPlayer), viewport(view), controller(ctrl)
{
    eighthFeelImage =
        juce::ImageCache::getFromMemory(BinaryData::TabTripletFeelEighth_png, BinaryData::TabTripletFeelEighth_pngSize);
    sixteenthFeelImage = juce::ImageCache::getFromMemory(BinaryData::TabTripletFeelSixteenth_png,
                                                         BinaryData::TabTripletFeelSixteenth_pngSize);
    // The true hands ownership to the viewport, which deletes the strip when its content is
    // replaced or when it is destroyed itself. Nobody else may delete the strip then; without a
    // viewport it stays with its creator.
    if (viewport != nullptr)
        viewport->setViewedComponent(this, true);
}

NXTab::~NXTab() = default;

juce::Colour NXTab::velocityColour(int velocity) noexcept
{
    // The eight dynamics, ppp (15) to fff (127) in steps of 16, from a grey to black: a softer note
    // reads lighter, and the softest still stands out of the box behind its number.
    constexpr int softest = 15, loudest = 127, step = 16;
    // Accepts exact steps alone: 95 passes because 80 % 16 is 0, while 100 leaves 85 % 16 = 5 and
    // gives the transparent colour instead of the nearest step.
    if (velocity < softest || velocity > loudest || (velocity - softest) % step != 0)
        return juce::Colour(NXPalette::transparentBlack);
    // Multiplies before dividing so that integer division does not flatten the scale to 0.
    // Velocity 15 gives softestGrey itself, 95 gives 32/112 of it, and 127 gives 0, which is
    // black.
    const auto level = static_cast<juce::uint8>(softestGrey * (loudest - velocity) / (loudest - softest));
    return juce::Colour(level, level, level);
}

NXTab::DepthMarks NXTab::bendMarks(int bendValue)
{
    // Splits the value into whole hundreds and a remainder. 150 gives q = 1 and r = 50, so the
    // number "1" and the fraction glyph ";"; 25 gives ":" with no number; 100 gives "Full"; 0
    // leaves both marks empty. The fraction is a tab font code, while the number is ordinary text,
    // so drawNote has to switch fonts between them.
    const int r = bendValue % 100;
    const int q = bendValue / 100;
    DepthMarks marks;
    marks.fraction = r == 25 ? ":" : (r == 50 ? ";" : (r == 75 ? "<" : ""));
    if (bendValue == 100)
        marks.number = "Full";
    else if (q >= 1)
        marks.number = juce::String(q);
    return marks;
}

juce::String NXTab::shownText(const juce::String& modelText)
{
    // The model keeps its texts as valid Unicode: accented and other non-ASCII letters are shown.
    return displayText(modelText);
}

void NXTab::setTrack(std::shared_ptr<const NXTabSong> newSong, int newTrack)
{
    // Holding the shared pointer keeps the song alive, so the track and beat pointers that
    // getTrack and beatOf return stay good until the next setTrack.
    song = std::move(newSong);
    // A null song or an index outside its tracks is stored as -1, which getTrack turns into null.
    trackIndex = song != nullptr && newTrack >= 0 && newTrack < static_cast<int>(song->tracks.size()) ? newTrack : -1;
    // Must come after the two assignments above, because playerBeat checks the player's position
    // against the song and track stored here.
    current = playerBeat();
}

const NXTabTrack* NXTab::getTrack() const noexcept
{
    return song != nullptr && trackIndex >= 0 ? &song->tracks[static_cast<size_t>(trackIndex)] : nullptr;
}

const NXTabBeat* NXTab::beatOf(BeatRef ref) const noexcept
{
    // Bounds-checks both indices, so a position from the player or from a tie that does not exist
    // in the shown track yields null instead of reading past a vector.
    const NXTabTrack* track = getTrack();
    if (track == nullptr || ref.measure < 0 || ref.measure >= static_cast<int>(track->measures.size()))
        return nullptr;
    const auto& beats = track->measures[static_cast<size_t>(ref.measure)].beats;
    return ref.beat >= 0 && ref.beat < static_cast<int>(beats.size()) ? &beats[static_cast<size_t>(ref.beat)] : nullptr;
}

NXTab::BeatRef NXTab::playerBeat() const noexcept
{
    if (!player.hasLoadedSong())
        return {};
    const auto position = player.shownPosition();
    const BeatRef ref { position.measure, position.beat };
    // The player's position is kept only if the shown track has such a beat. A valid result can
    // therefore be passed to beatOf and dereferenced, which updateTab relies on.
    return beatOf(ref) != nullptr ? ref : BeatRef {};
}

bool NXTab::showsLatest() const
{
    // Without this test, no song here and no song in the player would compare equal, and paint
    // would dereference a null track.
    if (getTrack() == nullptr)
        return false;
    int latestTrack = -1;
    const auto latest = player.shareSong(&latestTrack);
    // Compares the pointer, not the content: a newly loaded copy of the same song counts as
    // different. Until setTrack receives the latest song and track, paint leaves the strip blank
    // and mouseDown ignores clicks.
    return latest == song && latestTrack == trackIndex;
}

NXTab::BeatRef NXTab::beatNear(int x) const noexcept
{
    if (const NXTabTrack* track = getTrack())
        for (size_t m = 0; m < track->measures.size(); ++m)
        {
            const auto& beats = track->measures[m].beats;
            for (size_t b = 0; b < beats.size(); ++b)
                if (std::abs(x - beats[b].x) <= 7)
                    return { static_cast<int>(m), static_cast<int>(b) };
        }
    return {};
}

// ---- the strip ------------------------------------------------------------------------------------

void NXTab::paint(juce::Graphics& g)
{
    // Also guarantees a non-null track for the dereference below and for the drawing methods
    // called from here.
    if (!showsLatest())
        return;
    const NXTabTrack& track = *getTrack();
    const auto& measures = track.measures;
    if (measures.empty())
        return;
    const int width = track.width;
    const int x0 = measures.front().x;

    g.setColour(juce::Colour(greyColour));
    if (width - 8 > x0)
        for (int s = 1; s <= 6; ++s)
            g.fillRect(x0, stringY(s), width - 8 - x0, 1);

    // Measures wholly outside the dirty region draw nothing there; the margins hold what reaches
    // beyond a measure (beat texts 200 pixels to the right; ties and slurs that a later measure draws
    // back to an earlier beat).
    const auto clip = g.getClipBounds();
    // The beat before the one being drawn, carried across measure borders so that drawLinks can
    // join a measure's first beat to the last beat of an earlier one. A measure without beats
    // leaves it unchanged.
    const NXTabBeat* previous = nullptr;
    for (size_t i = 0; i < measures.size(); ++i)
    {
        const auto& measure = measures[i];
        const int right = i + 1 < measures.size() ? measures[i + 1].x : width;
        // With a dirty region from 1000 to 1500, a measure starting at 1900 is still drawn (1900 -
        // 400 = 1500), and so is one ending at 790 (790 + 210 = 1000).
        const bool visible = measure.x - 400 <= clip.getRight() && right + 210 >= clip.getX();
        if (visible)
        {
            drawMeasureMarks(g, static_cast<int>(i));
            for (const auto& beat : measure.beats)
            {
                drawBeat(g, beat, previous);
                previous = &beat;
            }
            drawEffectRuns(g, measure);
            // A skipped measure still has to update the previous beat; otherwise the first visible
            // beat would be linked to a beat much further back.
            drawBeams(g, measure);
        }
        else if (!measure.beats.empty())
            previous = &measure.beats.back();
    }

    g.setColour(juce::Colour(greyColour));
    // The closing bar: a thin line at width - 12 and a two-pixel line at width - 10 and width - 9.
    // drawMeasureMarks places the last measure's repeat dots and ending bracket to the left of it.
    for (int dx : { 12, 10, 9 })
        g.fillRect(width - dx, 43, 1, 50);

    // Groups neighbouring measures with the same triplet feel so that the picture appears once, at
    // the start of the group. Feels 0, 1, 1, 2 draw one picture at the second measure and another
    // at the fourth; feel 0 draws none.
    for (size_t i = 0; i < measures.size();)
    {
        const int feel = measures[i].header.tripletFeel;
        size_t end = i + 1;
        while (end < measures.size() && measures[end].header.tripletFeel == feel)
            ++end;
        if (feel != 0)
            g.drawImageAt(feel == 1 ? eighthFeelImage : sixteenthFeelImage, measures[i].x, 17);
        i = end;
    }
}

void NXTab::drawMeasureMarks(juce::Graphics& g, int index)
{
    const NXTabTrack& track = *getTrack();
    const auto& measures = track.measures;
    const auto& measure = measures[static_cast<size_t>(index)];
    const auto& h = measure.header;
    const int x = measure.x;
    const bool last = index + 1 >= static_cast<int>(measures.size());
    const NXTabMeasure* next = last ? nullptr : &measures[static_cast<size_t>(index + 1)];

    if (h.markerName.isNotEmpty())
    {
        g.setColour(juce::Colour(redColour));
        juce::Path flag;
        flag.addTriangle(static_cast<float>(x), 4.0f, static_cast<float>(x + 4), 7.0f, static_cast<float>(x), 10.0f);
        g.fillPath(flag);
        g.setFont(labelFont());
        centred(g, shownText(h.markerName), x + 6, 0, 200, 12, Justification::left);
        // The extra line at x - 2 turns the bar line at x into a double bar. The first measure is
        // left out, as it gets its own extra lines to the right of x further down.
        if (index > 0)
        {
            g.setColour(juce::Colour(greyColour));
            g.fillRect(x - 2, 43, 1, 50);
        }
    }

    // Set outside the branch because the measure number below uses this font too.
    g.setFont(arial(9.0f));
    if (h.alternateEndings != 0)
    {
        g.setColour(juce::Colour(inkColour));
        g.fillRect(x, 11, 1, 9);
        // The bracket stops short of the next bar line, or of the closing bar at width - 12 in the
        // last measure.
        const int e = next != nullptr ? next->x - 3 : track.width - 13;
        if (e > x)
            g.fillRect(x, 11, e - x, 1);
        // alternateEndings is a bit mask in which bit 0 stands for ending 1. k counts the set
        // bits, so the numbers close up: mask 5 writes "1." at x - 2 and "3." at x + 6, with no
        // gap for the missing second ending.
        int k = 0;
        for (int b = 0; b < 8; ++b)
            if ((h.alternateEndings >> b) & 1)
                centred(g, juce::String(b + 1) + ".", x - 2 + 8 * k++, 9, 14, 14);
    }

    g.setColour(juce::Colour(redColour));
    centred(g, juce::String(h.number), x - 12, 32, 24, 12);

    g.setColour(juce::Colour(greyColour));
    g.fillRect(x, 43, 1, 50);
    // Together with the line at x these form a two-pixel bar and a thin one, used for the start of
    // the track and for an opening repeat.
    if (index == 0 || h.repeatOpen)
    {
        g.fillRect(x + 1, 43, 1, 50);
        g.fillRect(x + 3, 43, 1, 50);
    }

    g.setColour(juce::Colour(inkColour));
    if (h.repeatOpen)
    {
        g.setFont(tabFont(50.0f));
        centred(g, "s", x + 5, 31, 50, 50, Justification::centredLeft);
        centred(g, "s", x + 5, 41, 50, 50, Justification::centredLeft);
    }
    if (h.repeatClose > 0)
    {
        const int d = next != nullptr ? next->x : track.width - 9;
        // The next measure draws its own line at d, so d - 1 and d - 3 complete a thin and a thick
        // bar. The last measure needs neither, since the closing bar drawn by paint takes their
        // place.
        if (next != nullptr)
        {
            g.setColour(juce::Colour(greyColour));
            g.fillRect(d - 1, 43, 1, 50);
            g.fillRect(d - 3, 43, 1, 50);
            g.setColour(juce::Colour(inkColour));
        }
        g.setFont(tabFont(50.0f));
        centred(g, "s", d - 11, 31, 50, 50, Justification::centredLeft);
        centred(g, "s", d - 11, 41, 50, 50, Justification::centredLeft);
        // A count of 1 shows the repeat dots without a number; 2 adds "2x" above the bar.
        if (h.repeatClose > 1)
        {
            g.setFont(arial(12.0f));
            centred(g, juce::String(h.repeatClose) + "x", d - 12, 18, 24, 12);
        }
    }

    const auto& signature = h.timeSignature;
    const bool changed = index == 0 || !signature.sameAs(measures[static_cast<size_t>(index - 1)].header.timeSignature);
    if (changed)
    {
        // Moves the signature clear of the lines and dots at the measure's start: 0 after a plain
        // bar line, 3 in the first measure, and 8 after an opening repeat, whether or not that is
        // the first measure.
        const int o = (index == 0 || h.repeatOpen ? 3 : 0) + (h.repeatOpen ? 5 : 0);
        g.setFont(tabFont(30.0f));
        centred(g, juce::String(signature.numerator), x + o, 51, 30, 15, Justification::centredBottom);
        centred(g, juce::String(signature.denominator.value), x + o, 70, 30, 15, Justification::centredBottom);
    }
}

void NXTab::drawEffectRuns(juce::Graphics& g, const NXTabMeasure& measure)
{
    const auto& beats = measure.beats;
    const size_t n = beats.size();
    g.setColour(juce::Colour(inkColour));
    for (const auto& kind : runKinds)
        for (size_t i = 0; i < n;)
        {
            if (!kind.starts(beats[i]))
            {
                ++i;
                continue;
            }
            // Extends the run over following beats that have the effect or hold a tied note. Palm
            // mute, tied, palm mute therefore makes one run of three beats. A tied note can
            // continue a run but not open one, and a run ends with its measure because only this
            // measure's beats are scanned.
            size_t l = i;
            while (l + 1 < n && (kind.starts(beats[l + 1]) || beats[l + 1].hasTiedNote != 0))
                ++l;
            const int xf = beats[i].x;
            const int xl = beats[l].x;
            if (kind.label != nullptr)
            {
                g.setFont(labelFont());
                centred(g, kind.label, xf - 24, 22, 48, 12);
                // A run of several beats gets a dashed line from behind the label to its last
                // beat, closed by a small tick. A single beat shows the label alone.
                if (l > i)
                {
                    const float dashes[] = { 5.0f, 3.0f };
                    g.drawDashedLine(
                        juce::Line<float>(static_cast<float>(xf + 13), 28.0f, static_cast<float>(xl), 28.0f), dashes, 2,
                        0.25f);
                    g.fillRect(xl, 25, 1, 7);
                }
            }
            else
            {
                g.setFont(tabFont(20.0f));
                // Three waves centred on xf, xf + 5 and xf + 10, drawn even for a single beat.
                for (int dx : { 24, 19, 14 })
                    centred(g, kind.wave, xf - dx, 9, 48, 12);
                const int d = xl - xf;
                if (l > i && d > 9)
                    for (int j = 1; j <= d / 5 - 1; ++j)
                        centred(g, kind.wave, xf - 9 + 5 * (j - 1), 9, 48, 12);
            }
            // Continues behind the run, so its beats do not open further runs of the same kind.
            i = l + 1;
        }
}

void NXTab::drawBeams(juce::Graphics& g, const NXTabMeasure& measure)
{
    const auto& beats = measure.beats;
    const int count = static_cast<int>(beats.size());
    const int strings = static_cast<int>(getTrack()->strings.size());
    // Beams and tuplet groups hold beat indices into this measure. A pair that points outside it
    // is skipped rather than used to index the vector.
    const auto valid = [count](const NXTabBeam& pair)
    { return pair.first >= 0 && pair.last >= 0 && pair.first < count && pair.last < count; };
    g.setColour(juce::Colour(inkColour));
    for (size_t k = 0; k < measure.beams.size(); ++k)
    {
        const auto& beam = measure.beams[k];
        if (!valid(beam))
            continue;
        const auto& bf = beats[static_cast<size_t>(beam.first)];
        const auto& bl = beats[static_cast<size_t>(beam.last)];
        const int vf = bf.firstVoice().duration.value;
        const int vl = bl.firstVoice().duration.value;
        const int xf = bf.x;
        const int xl = bl.x;
        // Picks the levels that span the whole beam. Two beats share those of the longer note: 16
        // with 32 gives min = 16, so two full lines. A beam over three or more beats gets one full
        // line.
        const int e = beam.last - beam.first >= 2 ? 8 : std::min(vf, vl);
        const int m = levels(e);
        for (int j = 0; j < m; ++j)
        {
            // Each level is two pixels thick and lies three above the one before: rows 119 and
            // 120, then 116 and 117. The flags of unbeamed notes in drawBeat use the same rows.
            g.fillRect(xf, 119 - 3 * j, xl + 1 - xf, 1);
            g.fillRect(xf, 120 - 3 * j, xl + 1 - xf, 1);
        }
        const int ki = static_cast<int>(k);
        const int o = levels(vf);
        // A note shorter than the shared levels adds short stubs for the rest. In a pair of 8 and
        // 16, m is 1 and the sixteenth's level is 2, so it gets one stub at row 116. The beamIndex
        // test ties the stubs to the beam the beat names as its own, so a beat listed in two beams
        // does not draw them twice.
        if (e < vf && bf.beamIndex == ki && o > m)
            for (int j = 0; j < o - m; ++j)
            {
                g.fillRect(xf, 10 * strings + 62 - 3 * o + 3 * j, 6, 1);
                g.fillRect(xf, 10 * strings + 63 - 3 * o + 3 * j, 6, 1);
            }
        const int t = levels(vl);
        // The same for the last beat, with the stubs pointing left, back into the beam.
        if (e < vl && bl.beamIndex == ki && t > m)
            for (int j = 0; j < t - m; ++j)
            {
                g.fillRect(xl - 5, 122 - 3 * t + 3 * j, 6, 1);
                g.fillRect(xl - 5, 123 - 3 * t + 3 * j, 6, 1);
            }
    }
    for (const auto& group : measure.tupletGroups)
    {
        if (!valid(group))
            continue;
        const auto& bf = beats[static_cast<size_t>(group.first)];
        const int xf = bf.x;
        const int xl = beats[static_cast<size_t>(group.last)].x;
        const int n = bf.firstVoice().duration.tupletEnters;
        // With six strings this is 128, so the end strokes run from 123 down to the bracket line.
        const int b = 10 * strings + 68;
        g.setColour(juce::Colour(inkColour));
        if (b > 123)
        {
            g.fillRect(xf, 123, 1, b - 123);
            g.fillRect(xl, 123, 1, b - 123);
        }
        g.fillRect(xf, 128, xl + 1 - xf, 1);
        const int mid = (xf + xl) / 2;
        // Blanks the middle of the bracket line for the number, 8 pixels wide for one digit and 16
        // for two. It has to follow the line and precede the text.
        g.setColour(juce::Colour(numberBoxColour));
        g.fillRect(mid - (n < 10 ? 4 : 8), 10 * strings + 62, n < 10 ? 8 : 16, 12);
        g.setColour(juce::Colour(inkColour));
        g.setFont(arial(12.0f));
        centred(g, juce::String(n), mid - 12, 122, 24, 12);
    }
}

// ---- one beat -------------------------------------------------------------------------------------

void NXTab::drawBeat(juce::Graphics& g, const NXTabBeat& beat, const NXTabBeat* previous)
{
    const int x = beat.x;
    const auto& voice = beat.firstVoice();
    const int value = voice.duration.value;
    const int strings = getTrack() != nullptr ? static_cast<int>(getTrack()->strings.size()) : 6;

    // Compares addresses, which works because paint passes references into the same song that
    // beatOf reads. The box is filled first so that the stem, the numbers and the marks lie on top
    // of it.
    if (beatOf(current) == &beat)
    {
        g.setColour(juce::Colour(currentBeatColour));
        g.fillRect(x - 7, 37, 15, 62);
        g.setColour(juce::Colour(inkColour));
        g.drawRect(x - 7, 37, 15, 62, 1);
    }

    g.setColour(juce::Colour(inkColour));
    if (beat.effect.strokeDirection != 0)
    {
        g.fillRect(x + 8, 45, 1, 47);
        const auto line = [&g](int x1, int y1, int x2, int y2) {
            g.drawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                       1.0f);
        };
        // Direction 2 puts the arrow head at the top of the line; other non-zero directions put it
        // at the bottom.
        if (beat.effect.strokeDirection == 2)
        {
            line(x + 9, 45, x + 6, 48);
            line(x + 8, 45, x + 11, 48);
        }
        else
        {
            line(x + 9, 92, x + 6, 89);
            line(x + 8, 92, x + 11, 89);
        }
    }

    if (voice.notes.empty())
    {
        g.setFont(tabFont(26.0f));
        // The rest symbols differ in shape, so each case also records where the dot of a dotted
        // rest belongs.
        juce::Point<int> dot(x, 0);
        switch (value)
        {
        case 1:
            g.fillRect(x - 5, 53, 9, 5);
            dot = { x + 5, 56 };
            break;
        case 2:
            g.fillRect(x - 5, 59, 9, 5);
            dot = { x + 5, 62 };
            break;
        case 4:
            centred(g, "F", x - 13, 35, 26, 26);
            dot = { x + 3, 68 };
            break;
        case 8:
            centred(g, "G", x - 13, 32, 26, 26);
            dot = { x + 2, 63 };
            break;
        case 16:
            centred(g, "H", x - 13, 32, 26, 26);
            dot = { x + 3, 69 };
            break;
        case 32:
            centred(g, "I", x - 13, 32, 26, 26);
            dot = { x + 4, 75 };
            break;
        case 64:
            centred(g, "J", x - 13, 32, 26, 26);
            dot = { x + 5, 81 };
            break;
        default:
            break;
        }
        if (voice.duration.dotted)
            g.fillRect(dot.x, dot.y, 2, 2);
        if (previous != nullptr)
            drawLinks(g, beat, *previous);
        // A rest ends here: the chord name, beat text, technique label and tremolo bar below are
        // drawn for beats with notes.
        return;
    }

    // The largest string number is the lowest line on the strip. The stem starts there and runs
    // down, and the tremolo picking mark is placed relative to it.
    int highest = 1;
    for (const auto& note : voice.notes)
        highest = std::max(highest, note.string);
    if (value >= 4)
    {
        const int y0 = stringY(highest);
        if (y0 < 120)
            g.fillRect(x, y0, 1, 120 - y0);
        // Beamed beats get their lines from drawBeams instead. The test for 5 or more keeps
        // quarter notes without a flag, as levels() returns 1 for them too.
        if (!beat.beamedFromPrevious && !beat.beamedToNext && value >= 5)
            for (int k = 0; k < levels(value); ++k)
            {
                g.fillRect(x, 119 - 3 * k, 6, 1);
                g.fillRect(x, 120 - 3 * k, 6, 1);
            }
    }
    else if (value == 2 && 10 * strings + 60 > 112)
        g.fillRect(x, 112, 1, 10 * strings + 60 - 112);
    // Sits just above the topmost flag or beam: row 116 for an eighth, 113 for a sixteenth.
    if (voice.duration.dotted)
        g.fillRect(x + 4, 119 - 3 * levels(value), 2, 2);

    // Has to follow the stem: the box filled behind a number covers the part of the stem that
    // would run through it.
    for (const auto& note : voice.notes)
        drawNote(g, note, x);

    g.setColour(juce::Colour(inkColour));
    if (beat.tremoloPicking)
    {
        const int v = beat.tremoloPickingDuration.value;
        const char* glyph = v == 8 ? "p" : (v == 16 ? "q" : (v == 32 ? "r" : nullptr));
        if (glyph != nullptr)
        {
            g.setFont(tabFont(30.0f));
            centred(g, glyph, x - 15, 10 * highest + 23, 30, 30, Justification::centredTop);
        }
    }

    g.setFont(arial(12.0f));
    // The three marks share one place above the staff, so the first that applies wins: staccato,
    // then accent, then fade-in.
    if (beat.staccato)
        g.fillRect(x - 1, 36, 2, 2);
    else if (beat.accent)
        centred(g, ">", x - 12, 30, 24, 12);
    else if (beat.effect.fadeIn)
        centred(g, "<", x - 12, 30, 24, 12);

    if (beat.effect.hasTremoloBar)
    {
        g.setFont(tabFont(10.0f));
        switch (beat.effect.tremoloBarType)
        {
        case 6:
            centred(g, "t", x - 27, 27, 48, 12);
            break;
        case 7:
            centred(g, "u", x - 27, 27, 48, 12);
            break;
        case 8:
            centred(g, "v", x - 27, 27, 48, 12);
            break;
        case 9:
            centred(g, "w", x - 28, 27, 48, 12);
            break;
        case 10:
            centred(g, "x", x - 27, 27, 48, 12);
            break;
        case 11:
            centred(g, "y", x - 27, 27, 48, 12);
            break;
        default:
            break;
        }
        // Split as in bendMarks, but 100 shows as "1" rather than "Full". For 150 the number is
        // centred on x - 5 and the fraction on x + 3; either one alone is centred on x.
        const int v = beat.effect.tremoloBarValue;
        const int r = v % 100;
        const int q = v / 100;
        const char* fraction = r == 25 ? ":" : (r == 50 ? ";" : (r == 75 ? "<" : nullptr));
        if (fraction != nullptr)
        {
            g.setFont(tabFont(12.0f));
            centred(g, fraction, x + (q >= 1 ? 3 : 0) - 20, 19, 40, 10);
        }
        if (q > 0)
        {
            g.setFont(arial(9.0f));
            centred(g, juce::String(q), x - 25 + (r < 1 ? 5 : 0), 19, 40, 10);
        }
    }

    g.setFont(labelFont());
    centred(g, shownText(beat.effect.chord.name), x - 24, 7, 48, 12);
    centred(g, shownText(beat.text), x, 0, 200, 12, Justification::left);
    // One label per beat, with slide taking precedence over the others. Slide types 0 and 1 get no
    // text here, because drawLinks draws the line and the "LS" label between the two beats.
    if (beat.slide)
    {
        const int t = beat.slideType;
        if (t == 2 || t == 3)
            centred(g, "SO", x - 24, 22, 48, 12);
        else if (t == 4 || t == 5)
            centred(g, "SI", x - 24, 22, 48, 12);
    }
    else if (beat.effect.slapping)
        centred(g, "FX", x - 24, 22, 48, 12);
    else if (beat.effect.popping)
        centred(g, "Pop", x - 24, 22, 48, 12);
    else if (beat.effect.tapping)
        centred(g, "T", x - 24, 22, 48, 12);
    else if (beat.trill)
    {
        g.setFont(tabFont(20.0f));
        centred(g, "o", x - 24, 19, 48, 12);
    }

    if (previous != nullptr)
        drawLinks(g, beat, *previous);
}

// The hammer and slide flags sit on the earlier note, but the link is drawn along with the later
// beat, back towards the earlier one. Notes are paired by string, and a pair with equal frets is
// skipped.
void NXTab::drawLinks(juce::Graphics& g, const NXTabBeat& beat, const NXTabBeat& previous)
{
    const int x = beat.x;
    const int px = previous.x;
    bool hammerOn = false, pullOff = false, slide = false;
    g.setColour(juce::Colour(inkColour));
    for (const auto& p : previous.firstVoice().notes)
        for (const auto& q : beat.firstVoice().notes)
        {
            if (p.string != q.string || p.value == q.value)
                continue;
            const int s = p.string;
            if (p.effect.hammer)
            {
                // Arcs bulge away from the middle of the staff: above the number on strings 1 to
                // 3, below it on the others.
                if (s <= 3)
                    arc(g, px, x, 10 * s + 24, false);
                else
                    arc(g, px, x, 10 * s + 34, true);
                (p.value <= q.value ? hammerOn : pullOff) = true;
            }
            if (p.effect.slide && (p.effect.slideType == 0 || p.effect.slideType == 1))
            {
                const int base = 10 * s - 10;
                const auto line = [&g](int x1, int y1, int x2, int y2) {
                    g.drawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                               static_cast<float>(y2), 1.0f);
                };
                // The line falls towards a lower fret and rises towards a higher one: 7 to 5 runs
                // from base + 40 down to base + 46. A slide from or to fret 0 draws nothing.
                if (q.value < p.value && q.value > 0)
                {
                    line(px + 4, base + 40, x - 4, base + 46);
                    slide = true;
                }
                else if (p.value > 0 && p.value < q.value)
                {
                    line(px + 4, base + 46, x - 4, base + 40);
                    slide = true;
                }
            }
        }
    // One label serves the whole pair of beats even when strings differ: "H" wins over "P", and
    // "P" over "LS".
    const char* label = hammerOn ? "H" : (pullOff ? "P" : (slide ? "LS" : nullptr));
    if (label != nullptr)
    {
        g.setFont(labelFont());
        centred(g, label, (x + px) / 2 - 24, 22, 48, 12);
    }
}

void NXTab::drawNote(juce::Graphics& g, const NXTabNote& note, int a)
{
    const int s = note.string;
    const int base = 10 * s - 10;
    const auto& fx = note.effect;
    // A tied note shows no number of its own, nor trill or grace frets. Its bend, slide, let-ring
    // dots and tie arc are still drawn below.
    if (!note.tied)
    {
        g.setFont(arial(12.0f));
        // The box hides the string line behind the number: 8 pixels for one digit or the "x" of a
        // dead note, 13 for two digits, plus 6 for ghost note brackets. A ghost note on fret 12
        // gets 19.
        const int w = (note.value < 10 || fx.deadNote ? 8 : 13) + (fx.ghostNote ? 6 : 0);
        g.setColour(juce::Colour(numberBoxColour));
        g.fillRect(a - w / 2, 10 * s + 28, w, 10);
        g.setColour(velocityColour(note.velocity));
        juce::String text = fx.deadNote ? juce::String("x") : juce::String(note.value);
        if (fx.ghostNote)
            text = "(" + text + ")";
        centred(g, text, a - 12, 10 * s + 27, 24, 12);
        if (fx.trill)
        {
            const int tw = fx.trillFret < 10 ? 14 : 19;
            g.setColour(juce::Colour(numberBoxColour));
            g.fillRect(a + 15 - tw / 2, 10 * s + 28, tw, 10);
            g.setColour(velocityColour(note.velocity));
            centred(g, "(" + juce::String(fx.trillFret) + ")", a + 3, 10 * s + 27, 24, 12);
        }
        if (fx.grace)
        {
            const int gw = fx.graceFret < 10 || fx.graceDead ? 6 : 9;
            g.setColour(juce::Colour(numberBoxColour));
            g.fillRect(a - gw / 2 - 9, 10 * s + 27, gw, 10);
            g.setColour(velocityColour(note.velocity));
            g.setFont(arial(9.0f));
            centred(g, fx.graceDead ? juce::String("x") : juce::String(fx.graceFret), a - 21, 10 * s + 27, 24, 12);
        }
    }

    g.setColour(juce::Colour(inkColour));
    if (fx.bend)
    {
        static const char* const shapes[] = { "e", "e", "f", "g", "h", "i" };
        g.setFont(tabFont(12.0f));
        // Bend types outside 1 to 5 use the first shape, which keeps the index inside the table.
        centred(g, shapes[fx.bendType >= 1 && fx.bendType <= 5 ? fx.bendType : 0], a + 5, 10 * s + 21, 12, 12);
        const int b = fx.bendValue;
        const int q = b / 100;
        const auto marks = bendMarks(b);
        if (marks.fraction.isNotEmpty())
            centred(g, marks.fraction, a + (q >= 1 ? 3 : 0) - 8, 10 * s + 12, 40, 10);
        // The fraction above needs the tab font that is still set from the bend shape; the number
        // needs ordinary digits, so the switch happens between the two.
        g.setFont(arial(9.0f));
        if (b == 100)
            centred(g, marks.number, a - 8, 10 * s + 12, 40, 10);
        else if (marks.number.isNotEmpty())
            centred(g, marks.number, a - 12 + (b % 100 < 1 ? 5 : 0), 10 * s + 12, 40, 10);
    }

    if (fx.slide)
    {
        const auto line = [&g](int x1, int y1, int x2, int y2) {
            g.drawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                       1.0f);
        };
        // Types 2 and 3 leave the note, falling and rising; types 4 and 5 lead into it, rising and
        // falling. Types 0 and 1 connect two beats and belong to drawLinks.
        switch (fx.slideType)
        {
        case 2:
            line(a + 4, base + 40, a + 12, base + 47);
            break;
        case 3:
            line(a + 4, base + 47, a + 12, base + 40);
            break;
        case 4:
            line(a - 12, base + 47, a - 4, base + 40);
            break;
        case 5:
            line(a - 12, base + 40, a - 4, base + 47);
            break;
        default:
            break;
        }
    }

    if (fx.letRing)
    {
        g.setColour(juce::Colour(greyColour));
        g.fillRect(a + 4, 10 * s + 35, 2, 2);
        g.fillRect(a + 7, 10 * s + 35, 2, 2);
        // Back to ink for the tie arc that may follow.
        g.setColour(juce::Colour(inkColour));
    }

    // A tie names the beat it continues; one that names no beat of this track draws nothing.
    if (note.tied && note.tiedMeasure != -1)
        if (const NXTabBeat* from = beatOf({ note.tiedMeasure, note.tiedBeat }))
            arc(g, from->x, a, base + 44, true);
}

// ---- click and follow -----------------------------------------------------------------------------

void NXTab::mouseDown(const juce::MouseEvent& e)
{
    // While the player holds another song or track, the indices found here would point to the
    // wrong beat there, so the click is dropped.
    if (!showsLatest() || controller == nullptr)
        return;
    const BeatRef hit = beatNear(e.x);
    if (!hit.isValid())
        return;
    NXCtrlMsg jump;
    jump.type = NXTabPlayer::jumpCommand;
    jump.ext.auxValue1 = hit.measure;
    jump.ext.auxValue2 = hit.beat;
    // The jump is only queued. The highlight stays where it is until updateTab sees the player at
    // the new position.
    controller->queueCommand(jump);
}

void NXTab::repaintBeat(BeatRef ref)
{
    if (const NXTabBeat* beat = beatOf(ref))
    {
        // Covers the 15 columns of the highlight box, x - 7 to x + 7, cut to the strip: a beat at
        // x = 3 repaints columns 0 to 10. Widening the box in drawBeat means widening this too.
        const int left = std::max(beat->x - 7, 0);
        const int right = std::min(beat->x + 8, getWidth());
        if (right > left)
            repaint(left, 0, right - left, getHeight());
    }
}

void NXTab::updateTab()
{
    const BeatRef next = playerBeat();
    if (!current.isValid() || !next.isValid())
    {
        // A first position (after a load the audio thread adopted later) is taken without following.
        if (next.isValid())
        {
            current = next;
            repaintBeat(current);
        }
        return;
    }
    // The old beat has to be marked before current changes, or its highlight would stay on screen.
    repaintBeat(current);
    current = next;
    repaintBeat(current);

    if (viewport == nullptr)
        return;
    const int w = viewport->getWidth();
    const int v = viewport->getViewPositionX();
    const int b = beatOf(current)->x;
    const int half = w / 2;
    int target = v;
    // Scrolls when the beat is within 40 pixels of the right edge or beyond it. With w = 600, v =
    // 0 and b = 570, the target is 570 - 300 = 270, which centres the beat. If less than half + 40
    // pixels of the strip remain behind the beat, it goes near the left edge instead.
    if (w + v - b < 40)
        target = getTrack()->width - b < half + 40 ? b - 40 : b - half;
    else if (b - v < 40)
        target = b < half + 40 ? 0 : b - half;
    else
        return;
    viewport->setViewPosition(target, viewport->getViewPositionY());
}
