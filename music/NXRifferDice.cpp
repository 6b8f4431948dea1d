// The riff dice: one measure of arpeggio or strums from a chord template in the chosen key, with
// rhythm from per-style step weights, repeated over the riff's measures.
//
// Threads: the controller runs it on the message thread with the riffer's lock held; the audio
// thread meanwhile only tries that lock. Every retry loop is bounded.

#include "base/NXPluginExtAPI.h"
#include "music/NXConstants.h"
#include "music/NXDiceStepWeights.h"
#include "music/NXRiffer.h"
#include "music/NXStrummer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include <algorithm>
#include <string_view>

namespace
{
// Entry i is the weight of i + 1 events, so six events is the likeliest count with 64 chances in
// 168. randomCountTotal must stay equal to the sum of this table when a weight changes.
constexpr int randomCountWeights[16] = { 1, 1, 4, 4, 16, 64, 32, 16, 8, 8, 4, 4, 2, 2, 1, 1 };
constexpr int randomCountTotal = 168;
/** Draws per event before the dice stops drawing and takes the first step or string that fits. */
constexpr int maxDraws = 64;

// Yields a number from 0 to count - 1. A count of zero gives 0 instead of a division by zero, so a
// caller that indexes with the result must make sure its list is not empty.
uint64_t draw(uint64_t count) noexcept
{
    return count == 0 ? 0 : NXUtility::xorshf96() % count;
}

// A note the arpeggio has already set, kept so that later notes can be compared with their
// neighbours in time.
struct Placed
{
    int32_t step;
    int32_t string;
};
} // namespace

// Moves the scale's semitone flags by the distance between the old and new key, so the same scale
// shape starts on the new root.
void NXRiffer::setDiceScaleKey(int32_t key)
{
    if (key == diceKey)
        return;
    const int d = key - diceKey;
    std::array<bool, 12> rotated {};
    // The double modulo keeps the index in 0 to 11 when the key goes down. From key 2 to key 0, d
    // is -2 and the flag at 1 lands on ((-1) + 12) % 12 = 11.
    for (int i = 0; i < 12; ++i)
        rotated[static_cast<size_t>(((i + d) % 12 + 12) % 12)] = diceScale.semitones[static_cast<size_t>(i)];
    diceScale.semitones = rotated;
    diceKey = key;
}

int32_t NXRiffer::diceEventCount() const
{
    // The value 17 asks for a random count. The draw is compared with a running sum of the
    // weights: for r = 30 the sums 1, 2, 6, 10 and 26 are passed over and 90 is the first above
    // it, which gives six events.
    if (diceNotesPerMeasure == 17)
    {
        const auto r = static_cast<int>(draw(randomCountTotal));
        int sum = 0;
        for (int i = 0; i < 16; ++i)
            if ((sum += randomCountWeights[i]) > r)
                return i + 1;
        return 16;
    }
    // The setting counts sixteenths of a measure and is scaled to the steps there are: 8 notes in
    // a 12-step measure give 12 * 0.5 = 6 events. The fraction is cut off, so the result is raised
    // to 1 where it would reach zero.
    const auto n =
        static_cast<int32_t>(static_cast<float>(stepsPerMeasure) * (static_cast<float>(diceNotesPerMeasure) * 0.0625f));
    return std::max(n, 1);
}

// Both indices are clamped to the table, so an out-of-range style or time signature uses the
// nearest entry.
const std::array<int32_t, DICE_MAX_STEPS>& NXRiffer::diceWeights() const noexcept
{
    return diceStepWeightsForGuitar[static_cast<size_t>(std::clamp(diceStyle, 0, DICE_STYLE_COUNT - 1))]
                                   [static_cast<size_t>(std::clamp(timeSignature, 0, 10))];
}

// Draws a free step of the first measure by weight, or returns -1 when each weighted step is
// taken. It does not mark the step: the caller must set it in used, or the same step can come
// again.
int32_t NXRiffer::dicePosition(const std::vector<bool>& used) const
{
    const auto& weights = diceWeights();
    const int steps = std::min(stepsPerMeasure, DICE_MAX_STEPS);
    int total = 0;
    for (int s = 0; s < steps; ++s)
        total += weights[static_cast<size_t>(s)];
    for (int attempt = 0; attempt < maxDraws && total > 0; ++attempt)
    {
        auto r = static_cast<int>(draw(static_cast<uint64_t>(total)));
        // Takes weights off the draw until it falls below zero. With weights 3, 0, 5 and r = 3,
        // the remainder is 0 after the first two steps and -5 at the third, so step 2 is chosen
        // and a step of weight zero cannot be.
        for (int s = 0; s < steps; ++s)
            if ((r -= weights[static_cast<size_t>(s)]) < 0)
            {
                if (!used[static_cast<size_t>(s)])
                    return s;
                break;
            }
    }
    // Unlucky draws: the first weighted step still free.
    for (int s = 0; s < steps; ++s)
        if (weights[static_cast<size_t>(s)] > 0 && !used[static_cast<size_t>(s)])
            return s;
    return -1;
}

void NXRiffer::dice()
{
    if (riff == nullptr || stepsPerMeasure <= 0)
        return;
    riff->clear();
    riff->key = diceKey;
    const int32_t n = diceEventCount();
    const auto& weights = diceWeights();
    const int steps = std::min(stepsPerMeasure, DICE_MAX_STEPS);
    // dicePosition gives out only steps with a weight, so asking for more events than there are
    // such steps could not succeed.
    const auto available =
        static_cast<int32_t>(std::count_if(weights.begin(), weights.begin() + steps, [](int32_t w) { return w != 0; }));
    const int32_t events = std::min(n, available);

    NXChordV1 chord;
    const auto voicing = draw(100);
    chord.root = nameAt(NOTE_NAMES, diceKey);
    chord.type = nameAt(CHORD_TYPE_NAMES, diceScale.id);
    // Of 100 draws, 0 to 59 choose voicing 0, 60 to 79 voicing 1 and the remaining 20 voicing 2.
    chord.voicing = voicing < 60 ? 0 : voicing < 80 ? 1 : 2;
    // Has to follow the root, type and voicing, since the arpeggio reads its strings and frets
    // from chord.frets.
    chord.updatePresetIndexAndFrets();

    std::vector<bool> used(static_cast<size_t>(stepsPerMeasure), false);
    if (diceStyle >= 2)
        diceStrums(chord, events, used);
    else
        diceArpeggio(chord.frets, events, used);
    // Must run before the measure is repeated. It ends notes at the first measure's last step, so
    // in 16-step measures a copy starting at step 20 would be given the end 15.
    diceExtendNotes();
    diceRepeatMeasure();
    riffModified();
    if (on && pluginApi != nullptr)
        pluginApi->setParameterFromAudio(QOMParamId::riffPlay, 1.0f);
    raiseFlag(riffChangedFlag);
}

// Spreads evenly around the new-note velocity: 90 with a variation of 10 gives 80 to 100. The
// result is not limited to the MIDI range, so callers clamp it after applying their own accent.
int32_t NXRiffer::diceVelocity() const noexcept
{
    const int32_t spread = std::max(diceVelocityVariation, 0);
    return newNoteVelocity - spread + static_cast<int32_t>(draw(static_cast<uint64_t>(2 * spread + 1)));
}

// One velocity is drawn for the whole measure and scaled by each step's accent, so the strums
// differ by their place in the beat and not at random.
void NXRiffer::diceStrums(const NXChordV1& chord, int32_t events, std::vector<bool>& used)
{
    NXStrummer strumming(nullptr);
    strumming.chord = &chord;
    const int32_t v = diceVelocity();
    const bool triplet = std::string_view(nameAt(TIME_SIGNATURES, timeSignature)).find("Tri") != std::string_view::npos;
    std::vector<NXCtrlExt> notes;
    std::vector<int32_t> strumSteps;
    for (int32_t i = 0; i < events; ++i)
    {
        // The first strum is set on step 0 whatever its weight, so the measure opens on the beat.
        const int32_t p = i == 0 ? 0 : dicePosition(used);
        if (p < 0)
            break;
        double accent = 1.0;
        int type = 0;
        if (triplet)
        {
            accent = p % 3 == 0 ? 1.0 : 0.7;
            type = p % 3 == 1 ? NXStrummer::StrumUp : static_cast<int>(NXUtility::xorshf96() & 1);
        }
        else
        {
            // Beats are loudest, half beats get 0.8 and the steps between 0.7: a base of 90
            // becomes 72 on step 2. Odd steps go up, while even ones take their type from a random
            // bit.
            accent = p % 4 == 0 ? 1.0 : p % 4 == 2 ? 0.8 : 0.7;
            type = p % 2 == 1 ? NXStrummer::StrumUp : static_cast<int>(NXUtility::xorshf96() & 1);
        }
        const int32_t velocity = std::clamp(static_cast<int32_t>(v * accent), 1, 127);
        int first = 0, end = 0;
        NXCtrlExt noise;
        strumming.setStrumNotes(static_cast<NXStrummer::Strum_Type>(type), notes, velocity, first, end, noise, true);
        if (NXRiffNote* entry = addNote(p, NXRiff::chordRow, 0, velocity, false))
        {
            entry->strumDown = type != NXStrummer::StrumUp;
            entry->chordRoot = diceKey;
            entry->chordType = diceScale.id;
            entry->chordPos = 0;
        }
        // The strummer reports the strings it used as the range from first up to but not including
        // end. Strings the instrument lacks are skipped.
        for (int k = first; k < end; ++k)
        {
            const auto& string = notes[static_cast<size_t>(k)];
            if (string.string >= 0 && string.string < stringCount)
                addNote(p, string.string, string.fret, velocity, true);
        }
        used[static_cast<size_t>(p)] = true;
        strumSteps.push_back(p);
    }
    // Two strums in one beat, apart by more than a step: the second goes up, as a hand swings.
    const int group = triplet ? 3 : 4;
    // With groups of four, strums on steps 4 and 6 turn the entry at 6 upwards. Steps 4 and 5 are
    // left alone, as is a group with one strum or more than two.
    for (int g = 0; g < stepsPerMeasure / group; ++g)
    {
        std::vector<int32_t> inGroup;
        for (int32_t s : strumSteps)
            if (s / group == g)
                inGroup.push_back(s);
        if (inGroup.size() != 2)
            continue;
        std::sort(inGroup.begin(), inGroup.end());
        if (inGroup[1] - inGroup[0] < 2)
            continue;
        for (auto& entry : riff->rows[NXRiff::chordRow])
            if (entry.begin == inGroup[1])
                entry.strumDown = false;
    }
}

// Sets single notes on the strings the chord uses, where a fret of -1 means the string is not
// played. Step and string are drawn together and redrawn until they fit, with a search in order as
// the last resort.
void NXRiffer::diceArpeggio(const NXChordFrets& frets, int32_t events, std::vector<bool>& used)
{
    std::vector<int32_t> candidates;
    for (int r = 0; r < std::min(stringCount, maxStrings); ++r)
        if (frets[static_cast<size_t>(r)] != -1)
            candidates.push_back(r);
    if (candidates.empty())
        return;
    const int32_t low = candidates.front(), high = candidates.back();
    std::vector<Placed> placed; // ordered by step

    // Time neighbours never share a string: the riff sounds as picked across the strings.
    auto fits = [&placed](int32_t p, int32_t s)
    {
        // The list is sorted by step, so the entry before next is the neighbour on the left. It
        // may be read only when next is not the first entry.
        const auto next = std::find_if(placed.begin(), placed.end(), [p](const Placed& e) { return e.step > p; });
        const bool beforeFree = next == placed.begin() || (next - 1)->string != s;
        const bool afterFree = next == placed.end() || next->string != s;
        return beforeFree && afterFree;
    };
    auto place = [&](int32_t p, int32_t s)
    {
        int32_t velocity = diceVelocity();
        // The chord's inner strings sound at 0.7 of the drawn velocity, so its lowest and highest
        // strings stand out.
        if (s != low && s != high)
            velocity = static_cast<int32_t>(velocity * 0.7);
        addNote(p, s, frets[static_cast<size_t>(s)], std::clamp(velocity, 1, 127), true);
        used[static_cast<size_t>(p)] = true;
        const auto at = std::find_if(placed.begin(), placed.end(), [p](const Placed& e) { return e.step > p; });
        placed.insert(at, { p, s });
    };

    draw(candidates.size());
    place(0, low);
    for (int32_t i = 1; i < events; ++i)
    {
        bool done = false;
        for (int attempt = 0; attempt < maxDraws && !done; ++attempt)
        {
            const int32_t s = candidates[static_cast<size_t>(draw(candidates.size()))];
            const int32_t p = dicePosition(used);
            if (p < 0)
                return;
            if (fits(p, s))
            {
                place(p, s);
                done = true;
            }
        }
        if (done)
            continue;
        // Unlucky draws: a free step and the first string that fits there.
        const int32_t p = dicePosition(used);
        if (p < 0)
            return;
        // If no string fits, the event is dropped and the riff gets fewer notes than asked for. A
        // chord with one playable string therefore ends with the single note on step 0.
        const auto s = std::find_if(candidates.begin(), candidates.end(), [&](int32_t c) { return fits(p, c); });
        if (s != candidates.end())
            place(p, *s);
    }
}

// Lengthens each note up to the step before the next one in its row, or to the end of the measure.
// In 16 steps, notes at 0 and 6 end at 5 and 15.
void NXRiffer::diceExtendNotes()
{
    for (auto& row : riff->rows)
        for (auto& note : row)
        {
            int32_t next = stepsPerMeasure;
            for (const auto& other : row)
                if (other.begin > note.begin)
                    next = std::min(next, other.begin);
            note.end = next - 1;
        }
}

void NXRiffer::diceRepeatMeasure()
{
    std::vector<int32_t> rows;
    for (int r = 0; r < std::min(stringCount, maxStrings); ++r)
        rows.push_back(r);
    // The effect and chord lines lie outside the string rows, so they are added by hand to be
    // repeated too.
    rows.push_back(NXRiff::fxRow);
    rows.push_back(NXRiff::chordRow);
    for (int32_t m = 1; m < riff->measures; ++m)
    {
        const int32_t offset = m * stepsPerMeasure;
        for (int32_t row : rows)
            cutInterMeasureNote(m, row, true);
        // The target measure is emptied first, because the copy below skips steps that are already
        // covered.
        for (int32_t s = offset; s < offset + stepsPerMeasure; ++s)
            for (int32_t row : rows)
                removeNote(s, row, row != NXRiff::chordRow);
        // A step is copied only while its target is uncovered, so the later steps of a long note
        // do not copy it again once the first copy reaches them.
        for (int32_t q = 0; q < stepsPerMeasure; ++q)
            for (int32_t row : rows)
                if (riff->noteCovering(row, q + offset) == nullptr && riff->noteCovering(row, q) != nullptr)
                    copyNoteOnString(q, row, offset);
        for (int32_t row : rows)
            cutInterMeasureNote(m, row, false);
    }
}
