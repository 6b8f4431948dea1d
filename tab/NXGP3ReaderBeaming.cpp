// Beaming and the beat summary: how the readers group a measure's beats for drawing (beams, tuplet
// brackets) and mark swung pairs for playback. Only the first voice of a beat takes part.
#include "tab/NXGP3Reader.h"

namespace
{
// Counted against real beat positions in beamByQuantize, while the tuplet pass in beamMeasure sums
// plainTicks instead.
int fullTicks(const NXTabBeat& beat)
{
    return beat.firstVoice().duration.ticks();
}
int plainTicks(const NXTabBeat& beat)
{
    return beat.firstVoice().duration.plainTicks();
}

// A beat that already ends a beam is refused, so repeated passes over the same beats never end two
// beams on one of them.
bool canEndBeam(const NXTabBeat& beat)
{
    return !beat.firstVoice().notes.empty() && !beat.beamedFromPrevious && fullTicks(beat) < tabTicksPerQuarter;
}

// Both halves of the ratio must match, so a 3:2 beat next to a 5:4 beat starts a new tuplet run.
bool sameTuplet(const NXTabBeat& a, const NXTabBeat& b)
{
    const auto& x = a.firstVoice().duration;
    const auto& y = b.firstVoice().duration;
    return x.tupletEnters == y.tupletEnters && x.tupletTimes == y.tupletTimes;
}
} // namespace

int NXGP3Reader::beatWidth(int ticks) noexcept
{
    struct Step
    {
        int above, width;
    };
    // The first match wins, so the steps must stay in descending order. The comparison is strict:
    // 960 ticks gives width 21, 961 gives 22, and 60 or less falls through to 13.
    static constexpr Step steps[] = { { 2880, 25 }, { 1960, 24 }, { 1440, 23 }, { 960, 22 }, { 720, 21 }, { 480, 20 },
                                      { 360, 19 },  { 240, 18 },  { 180, 17 },  { 120, 16 }, { 90, 15 },  { 60, 14 } };
    for (const auto& step : steps)
        if (ticks > step.above)
            return step.width;
    return 13;
}

// Links neighbouring short beats between first and last, inclusive, in pairs. Repeated calls over
// wider ranges only add missing links: with four sixteenths already beamed as {0,1} and {2,3}, a
// call over 0 to 3 adds just {1,2}.
void NXGP3Reader::beamBeats(NXTabMeasure& measure, int first, int last)
{
    auto& beats = measure.beats;
    last = juce::jmin(last, static_cast<int>(beats.size()) - 1);
    int a = first;
    while (a < last)
    {
        auto& from = beats[static_cast<size_t>(a)];
        if (from.firstVoice().notes.empty() || from.beamedToNext || fullTicks(from) >= tabTicksPerQuarter)
        {
            ++a;
            continue;
        }
        int to = a + 1;
        // Rests are passed over here, so eighth, rest, eighth gives one beam {0,2}.
        while (to <= last && !canEndBeam(beats[static_cast<size_t>(to)]))
            ++to;
        // If no beat after this one can end a beam, no later start would find an end either, so
        // the whole scan can stop.
        if (to > last)
            return;
        auto& end = beats[static_cast<size_t>(to)];
        from.beamedToNext = true;
        end.beamedFromPrevious = true;
        // A beat starts at most one beam, so one allocation holds all of a measure's beams.
        if (measure.beams.capacity() == 0)
            measure.beams.reserve(beats.size() - 1);
        measure.beams.push_back({ a, to });
        const int beam = static_cast<int>(measure.beams.size()) - 1;
        // The first beam to touch a beat keeps the index; in a chain the middle beat stays with
        // the beam that reached it first.
        if (from.beamIndex == -1)
            from.beamIndex = beam;
        if (end.beamIndex == -1)
            end.beamIndex = beam;
        // The end becomes the next start, which chains three eighths as {0,1} and {1,2}.
        a = to;
    }
}

// Looks for runs that start on a multiple of span within the measure and last exactly span ticks.
// For span 960, beats of 480, 240 and 240 ticks form a run; 480 followed by 960 overshoots to 1440
// and is rejected.
void NXGP3Reader::beamByQuantize(NXTabMeasure& measure, int span)
{
    auto& beats = measure.beats;
    const int n = static_cast<int>(beats.size());
    const auto& header = measure.header;
    int b = 0;
    while (b < n - 1)
    {
        if ((beats[static_cast<size_t>(b)].start - header.start) % span != 0)
        {
            ++b;
            continue;
        }
        int sum = 0;
        int u = b;
        for (; u < n; ++u)
        {
            sum += fullTicks(beats[static_cast<size_t>(u)]);
            if (sum >= span)
                break;
        }
        // When the beats run out, u equals n and is no valid index, so this test has to come
        // before beats[u] is used.
        if (u == n || sum != span)
        {
            ++b;
            continue;
        }
        auto& first = beats[static_cast<size_t>(b)];
        auto& second = beats[static_cast<size_t>(u)];
        // The run lasts exactly span, so a first and last beat of half that length each leave no
        // room for others: the run is a plain pair.
        const bool eighths =
            span == 960 && header.tripletFeel == 1 && fullTicks(first) == 480 && fullTicks(second) == 480;
        const bool sixteenths =
            span == 480 && header.tripletFeel == 2 && fullTicks(first) == 240 && fullTicks(second) == 240;
        if (eighths || sixteenths)
        {
            first.swing = 1;
            second.swing = 2;
        }
        // With a 480-tick denominator the 960 pass only marks swing; beaming across it would join
        // beats over the three-eighth groups.
        if (!(span == 960 && header.timeSignature.denominator.ticks() == 480))
            beamBeats(measure, b, u);
        b = u + 1;
    }
}

// Tuplet runs are beamed first in plain ticks, then the time signature passes work on full ticks
// and fill in links still open. Three tuplet beats of 480 plain and 320 full ticks get {0,1} from
// the first stage and {1,2} from the 960 pass.
void NXGP3Reader::beamMeasure(NXTabMeasure& measure)
{
    auto& beats = measure.beats;
    const int n = static_cast<int>(beats.size());
    for (int i = 0; i < n - 1;)
    {
        if (beats[static_cast<size_t>(i)].firstVoice().duration.tupletEnters == 1)
        {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && sameTuplet(beats[static_cast<size_t>(i)], beats[static_cast<size_t>(j + 1)]))
            ++j;
        // Small spans go first so that short notes pair up before wider spans join the pairs.
        for (int span : { 120, 240, 480, 960 })
        {
            int before = 0; // plain ticks of beats i to l − 1
            for (int l = i; l < j;)
            {
                if (before % span != 0)
                {
                    before += plainTicks(beats[static_cast<size_t>(l++)]);
                    continue;
                }
                int sum = 0;
                int m = l;
                for (; m <= j; ++m)
                {
                    sum += plainTicks(beats[static_cast<size_t>(m)]);
                    if (sum >= span)
                        break;
                }
                if (m <= j && sum == span)
                {
                    beamBeats(measure, l, m);
                    before += sum;
                    l = m + 1;
                }
                else
                    before += plainTicks(beats[static_cast<size_t>(l++)]);
            }
        }
        // The group covers the whole run of equal ratios, so six such beats in a row make one
        // group {0,5}.
        measure.tupletGroups.push_back({ i, j });
        i = j + 1;
    }

    const auto& signature = measure.header.timeSignature;
    const int denominatorTicks = signature.denominator.ticks();
    if (denominatorTicks >= 120)
    {
        // Spans double from 120 up to the denominator's length: 960 ticks gives 120, 240, 480 and
        // 960, while 480 stops at 480.
        int span = 60;
        int e = 2;
        do
        {
            span *= 2;
            beamByQuantize(measure, span);
            e *= 2;
        } while (e <= denominatorTicks / 60);
    }
    if (signature.denominator.value == 8 && (signature.numerator == 12 || signature.numerator == 6))
    {
        beamByQuantize(measure, 1440);
        if (measure.header.tripletFeel == 1)
            beamByQuantize(measure, 960);
    }
}

// Called per note, it accumulates into the beat. Flags are only ever raised, so a later note
// cannot clear them, but types, durations and the dead-note velocity come from the last note that
// carries them.
void NXGP3Reader::sumBeatEffect(const NXTabNote& note, NXTabBeat& beat)
{
    const auto& e = note.effect;
    if (e.tremoloPicking)
    {
        beat.tremoloPicking = true;
        beat.tremoloPickingDuration = e.tremoloPickingDuration;
    }
    if (e.harmonic)
    {
        beat.harmonic = true;
        beat.harmonicType = e.harmonicType;
    }
    if (e.slide)
    {
        beat.slide = true;
        beat.slideType = e.slideType;
    }
    if (e.deadNote)
    {
        beat.deadNote = true;
        beat.deadNoteVelocity = note.velocity;
    }
    if (note.tied)
        beat.hasTiedNote = 1;
    beat.palmMute |= e.palmMute;
    beat.staccato |= e.staccato;
    beat.vibrato |= e.vibrato;
    beat.hammer |= e.hammer;
    beat.bend |= e.bend;
    beat.ghostNote |= e.ghostNote;
    beat.trill |= e.trill;
    beat.accent |= e.accentuated || e.heavyAccentuated;
}
