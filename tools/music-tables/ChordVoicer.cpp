/*
 * Finds guitar fingerings for a chord by trying the combinations of muted strings and chord-tone
 * frets on six strings and keeping the playable ones. collectShapes builds the candidates string
 * by string, costOf rejects or prices a finished one with the help of fingersNeeded, and voicings
 * sorts the survivors and picks from the cheap end, comparing candidates with the shapes already
 * taken. arpeggioVariant is separate: it works on a finished chord row. No state outlives a call,
 * so equal arguments give equal rows.
 */
#include "ChordVoicer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace ChordVoicer
{
namespace
{
constexpr int MUTED = -1;
constexpr int OPEN_POSITION_MAX_FRET = 4;
constexpr int FIRST_POSITION_LOWEST_FRET = 4;
constexpr int MAX_STRETCH = 3;
constexpr int MAX_FINGERS = 4;
constexpr int FIFTH = 7;
constexpr int MIN_STRINGS_CHANGED = 3;

struct Shape
{
    NXChordFrets frets;
    int cost = 0;
    int lowestFret = 0; // lowest fretted fret, 0 when every string is open
    int highestFret = 0;

    bool operator<(const Shape& other) const
    {
        // Comparing the frets last leaves no two different shapes equal, so the sorted order, and
        // with it the tables, does not depend on how std::sort treats ties.
        return std::tie(cost, lowestFret, frets) < std::tie(other.cost, other.lowestFret, other.frets);
    }
};

int stringsChanged(const NXChordFrets& a, const NXChordFrets& b)
{
    int changed = 0;
    for (std::size_t s = 0; s < a.size(); ++s)
        changed += a[s] != b[s] ? 1 : 0;
    return changed;
}

bool isChordTone(int note, int root, int mask)
{
    const int interval = ((note - root) % 12 + 12) % 12;
    // The root passes even when bit 0 is not set in the mask. Fret 3 on the lowest string is note
    // 43, 7 above root 0, so it needs bit 7.
    return interval == 0 || (mask >> interval & 1) != 0;
}

int toneCount(int mask)
{
    int count = 1;
    for (int bit = 1; bit < 12; ++bit)
        count += mask >> bit & 1;
    return count;
}

// One finger per fretted note, except that the notes of one fret may share a finger laid flat
// across them (a barre) when no string between the first and the last of them sounds lower.
int fingersNeeded(const NXChordFrets& frets)
{
    // Open E, { 0, 2, 2, 1, 0, 0 }, needs two: one finger on fret 1 and one laid across the two
    // neighbouring strings on fret 2.
    int fingers = 0;
    for (int fret = 1; fret <= MAX_FRET; ++fret)
    {
        int first = -1, last = -1, count = 0;
        for (int s = 0; s < 6; ++s)
            if (frets[s] == fret)
            {
                first = first < 0 ? s : first;
                last = s;
                ++count;
            }
        bool flat = count >= 2;
        for (int s = first; flat && s <= last; ++s)
            flat = frets[s] == MUTED || frets[s] >= fret;
        fingers += flat ? 1 : count;
    }
    return fingers;
}

// The cost of a complete shape, or -1 when it is not playable.
int costOf(const NXChordFrets& frets, int root, int mask)
{
    int first = -1, last = -1, sounding = 0, lowestNote = std::numeric_limits<int>::max();
    int lowestFret = std::numeric_limits<int>::max(), highestFret = 0, present = 0;
    for (int s = 0; s < 6; ++s)
    {
        if (frets[s] == MUTED)
            continue;
        if (first < 0)
            first = s;
        last = s;
        ++sounding;
        const int note = STANDARD_TUNING[s] + frets[s];
        lowestNote = std::min(lowestNote, note);
        present |= 1 << ((note - root) % 12 + 12) % 12;
        highestFret = std::max(highestFret, frets[s]);
        if (frets[s] > 0)
            lowestFret = std::min(lowestFret, frets[s]);
    }
    // The sounding strings are adjacent exactly when the span from first to last equals their
    // number.
    if (sounding < 3 || last - first + 1 != sounding || (lowestNote - root) % 12 != 0)
        return -1;
    if (lowestFret == std::numeric_limits<int>::max())
        lowestFret = 0;
    const bool hasOpen = std::any_of(frets.begin(), frets.end(), [](int f) { return f == 0; });
    if (highestFret - std::max(lowestFret, 1) > MAX_STRETCH || (hasOpen && highestFret > OPEN_POSITION_MAX_FRET))
        return -1;

    const int wanted = mask | 1;
    const int missing = wanted & ~present;
    // The comparison is with the fifth's bit alone, so a shape that lacks a second tone as well is
    // rejected.
    const bool fifthLeftOut = missing == 1 << FIFTH && toneCount(mask) >= 5;
    if (missing != 0 && !fifthLeftOut)
        return -1;

    const int fingers = fingersNeeded(frets);
    if (fingers > MAX_FINGERS)
        return -1;
    const int stretch = lowestFret > 0 ? highestFret - lowestFret : 0;
    // Open E major has 2 fingers, 6 strings, a stretch of 2 - 1 and lowest fret 1: 6 + 0 + 0 + 3 +
    // 2 = 11.
    return 3 * fingers + 4 * (6 - sounding) + (fifthLeftOut ? 8 : 0) + 3 * stretch + 2 * lowestFret;
}

// Goes depth-first over the strings with one array shared by the whole recursion: each level
// overwrites its own entry, and what deeper levels left behind is overwritten before the next
// complete shape is judged.
void collectShapes(NXChordFrets& frets, int string, int root, int mask, std::vector<Shape>& shapes)
{
    if (string == 6)
    {
        const int cost = costOf(frets, root, mask);
        if (cost < 0)
            return;
        Shape shape { frets, cost, 0, 0 };
        for (const int f : frets)
        {
            shape.highestFret = std::max(shape.highestFret, f);
            if (f > 0 && (shape.lowestFret == 0 || f < shape.lowestFret))
                shape.lowestFret = f;
        }
        shapes.push_back(shape);
        return;
    }
    frets[string] = MUTED;
    collectShapes(frets, string + 1, root, mask, shapes);
    for (int f = 0; f <= MAX_FRET; ++f)
    {
        if (!isChordTone(STANDARD_TUNING[string] + f, root, mask))
            continue;
        frets[string] = f;
        collectShapes(frets, string + 1, root, mask, shapes);
    }
}
} // namespace

std::array<NXChordFrets, CHORD_VOICINGS> voicings(int root, int mask)
{
    std::vector<Shape> shapes;
    NXChordFrets frets {};
    collectShapes(frets, 0, root, mask, shapes);
    std::sort(shapes.begin(), shapes.end());

    // Points into shapes, which must not grow or be reordered from here on.
    std::vector<const Shape*> taken;
    const auto isNew = [&taken](const Shape& shape)
    {
        return std::all_of(taken.begin(), taken.end(),
                           [&shape](const Shape* earlier)
                           { return stringsChanged(earlier->frets, shape.frets) >= MIN_STRINGS_CHANGED; });
    };
    const auto isAbove = [&taken](const Shape& shape)
    {
        // Needs at least one taken shape, which the taken.empty() test in the loop below ensures.
        const Shape& below = *taken.back();
        const bool closed = std::find(shape.frets.begin(), shape.frets.end(), 0) == shape.frets.end();
        return closed && shape.lowestFret > below.lowestFret && shape.highestFret > below.highestFret;
    };
    const auto cheapest = [&shapes](auto&& wanted)
    {
        const auto found = std::find_if(shapes.begin(), shapes.end(), wanted);
        return found == shapes.end() ? nullptr : &*found;
    };

    std::array<NXChordFrets, CHORD_VOICINGS> result {};
    for (auto& voicing : result)
    {
        const Shape* shape = taken.empty()
                                 ? cheapest([](const Shape& s) { return s.lowestFret <= FIRST_POSITION_LOWEST_FRET; })
                                 : cheapest([&](const Shape& s) { return isNew(s) && isAbove(s); });
        // With nothing taken yet isNew accepts every shape, so this also serves voicing 0.
        if (shape == nullptr)
            shape = cheapest(isNew);
        if (shape == nullptr)
            throw std::runtime_error("too few playable shapes for root " + std::to_string(root) + ", mask " +
                                     std::to_string(mask));
        taken.push_back(shape);
        voicing = shape->frets;
    }
    return result;
}

NXChordFrets arpeggioVariant(const NXChordFrets& chord, int root, int mask)
{
    int low = MAX_FRET, high = 0;
    for (const int f : chord)
        if (f > 0)
        {
            low = std::min(low, f);
            high = std::max(high, f);
        }
    if (high == 0)
        low = 0;

    NXChordFrets arp = chord;
    for (int s = 0; s < 6; ++s)
    {
        if (arp[s] != MUTED)
            continue;
        int bestDistance = std::numeric_limits<int>::max();
        for (int f = 0; f <= MAX_FRET; ++f)
        {
            const int distance = f < low ? low - f : (f > high ? f - high : 0);
            // C major { -1, 3, 2, 0, 1, 0 } spans frets 1 to 3; on the lowest string fret 0 is 1
            // away and fret 3 is inside, so 3 wins. Sixteen frets contain the root at least once,
            // so no string stays muted.
            if (isChordTone(STANDARD_TUNING[s] + f, root, mask) && distance < bestDistance)
            {
                bestDistance = distance;
                arp[s] = f;
            }
        }
    }
    return arp;
}
} // namespace ChordVoicer
