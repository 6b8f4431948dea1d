// The riffer's MIDI export: what playback would send, as a standard MIDI file at 480 ticks per
// quarter note, with the key switches, bends, vibrato, strums and humanisation of the riff.

#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXUtility.h"
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

namespace
{
constexpr int keySwitchVelocity = 30;
// In ticks: at 480 to the quarter note this is a thirty-second note.
constexpr double keySwitchLength = 60.0;
constexpr int sustainPedal = 64;
constexpr int modWheel = 1;
constexpr int muteKey = 91;
// The first of four neighbouring keys, 93 to 96, which successive chord strokes use in turn.
constexpr int firstStrokeNoiseKey = 93;
constexpr int legatoSlideKey = 28;
constexpr int hammerOnKey = 29;
constexpr int slideOutKey = 27;
constexpr int centreBend = 8192;

bool contains(const char* text, const char* part) noexcept
{
    return std::string_view(text).find(part) != std::string_view::npos;
}

// Limits a value to the seven bits of a MIDI data byte, so velocities beyond the range stop at its
// ends and do not wrap.
juce::uint8 byte(int value) noexcept
{
    return static_cast<juce::uint8>(std::clamp(value, 0, 127));
}

// Keys are masked to seven bits while velocities are clamped, so a key of 128 would wrap to 0 but
// a velocity of 128 stays at 127.
void addMidiNote(juce::MidiMessageSequence& sequence, int channel, int key, int onVelocity, double on, int offVelocity,
                 double off)
{
    sequence.addEvent(juce::MidiMessage::noteOn(channel, key & 127, byte(onVelocity)), on);
    sequence.addEvent(juce::MidiMessage::noteOff(channel, key & 127, byte(offVelocity)), off);
}

void addKeySwitch(juce::MidiMessageSequence& sequence, int key, double on, double off, int velocity = keySwitchVelocity)
{
    addMidiNote(sequence, 1, key, velocity, on, velocity, off);
}

/** The bend, in quarter tones, at a fraction q of the note: heights grow on a logarithmic scale. */
double bendAt(const std::vector<NXBendPoint>& points, double q)
{
    // The list must not be empty and must be sorted by position; exportBend checks the first.
    // Before the first point and after the last, the curve holds their values.
    if (q <= points.front().position)
        return points.front().value;
    if (q >= points.back().position)
        return points.back().value;
    // Because q lies before the last position, a later point is always found. Its position is
    // above q and that of its predecessor is not, so the division below never has a zero divisor.
    const auto next =
        std::find_if(points.begin() + 1, points.end(), [q](const NXBendPoint& point) { return point.position > q; });
    const NXBendPoint& a = *(next - 1);
    const NXBendPoint& b = *next;
    if (q == a.position)
        return a.value; // exact, where the round trip through the scale could fall a hair short
    // The same scale mirrored below zero: a bend down (a negative value) keeps its depth instead of
    // taking the logarithm of a number below zero.
    const auto toScale = [](double y) { return std::copysign(std::log(std::abs(y) + 1.0), y); };
    const auto fromScale = [](double l) { return std::copysign(std::exp(std::abs(l)) - 1.0, l); };
    // Halfway between the values 0 and 3 the scale gives half of log 4, and converting back yields
    // exp(0.693) - 1 = 1, not the 1.5 of a straight line.
    const double l0 = toScale(a.value), l1 = toScale(b.value);
    return fromScale(l0 + (q - a.position) / (b.position - a.position) * (l1 - l0));
}
} // namespace

// What one step hands to the next while a file is written. exportStep must be called for the steps
// in rising order, since each call advances these times.
struct NXRiffer::ExportState
{
    // Where key switches and pedal events go, one tick ahead of noteTime so that they take effect
    // before the notes.
    double keyTime = 0.0;
    // Starts at 1 so that the first key switches can still come earlier, at tick 0.
    double noteTime = 1.0;
    // The offset added to the ends of the notes now being written, while swingApplied is the one
    // already contained in noteTime.
    int32_t swingNow = 0;
    int32_t swingApplied = 0;
    // The key switch last in force, which lets an unchanged articulation be left out.
    int32_t lastKeySwitch = 0;
    int32_t strokeIndex = 0;
};

int32_t NXRiffer::exportVelocity(int32_t velocity) const noexcept
{
    return on || exportHumanize ? humanisedVelocity(velocity) : std::min(velocity, 127);
}

std::string NXRiffer::generateFile()
{
    juce::MidiMessageSequence sequence;
    std::string name;
    {
        // Only the reading of the riff holds the lock: a playing riff skips its steps while the
        // lock is held, and must not wait for the disk.
        std::lock_guard<NXRecursiveMutex> guard(lock);
        if (riff == nullptr || totalSteps <= 0 || stepTicks <= 0)
            return {};
        ExportState state;
        // The first swing is drawn here; exportStep draws the following ones after steps where a
        // note begins.
        state.swingNow = NXUtility::randomSpread(std::max(swing, 0)) / 2;
        for (int32_t s = 0; s < totalSteps; ++s)
            exportStep(sequence, state, s);
        // Checked before the closing pedal event, which would make even an empty riff look filled.
        if (sequence.getNumEvents() == 0)
            return {};
        sequence.addEvent(juce::MidiMessage::controllerEvent(1, sustainPedal, 1), state.keyTime);
        name = riff->plainName();
    }
    return writeMidiExport(std::move(sequence), ticksPerQuarter, "Temp Mid Riff", name, "Riff");
}

// Writes what begins on step s: effects, bends and vibrato, chord controls, the articulation's key
// switch, plain notes and last legato notes. The order matters because the legato key switch must
// not come before the plain notes it does not apply to.
void NXRiffer::exportStep(juce::MidiMessageSequence& sequence, ExportState& state, int32_t s)
{
    // This entry may have begun earlier and only still be sounding; chordStarts tells whether a
    // stroke falls on this step.
    const NXRiffNote* entry = riff->noteCovering(NXRiff::chordRow, s);
    const auto& chordRow = riff->rows[NXRiff::chordRow];
    const bool chordStarts =
        std::any_of(chordRow.begin(), chordRow.end(), [s](const NXRiffNote& n) { return n.begin == s; });
    bool noteBegan = false;

    for (const auto& fx : riff->rows[NXRiff::fxRow])
        if (fx.begin == s)
        {
            noteBegan = true;
            addMidiNote(sequence, 1, getFxNote(fx.articulation), exportVelocity(fx.velocity), state.keyTime,
                        fx.velocity, std::min(fx.end + 1, totalSteps.load()) * stepTicks - 1 + state.swingNow);
        }

    std::vector<std::pair<const NXRiffNote*, int32_t>> plain, legato;
    const int strings = std::min(stringCount, maxStrings);
    // An up stroke walks the strings from the last row to the first. The position in the lists
    // sets each note's delay, so this order is what makes the strum sound upwards.
    const bool upwards = chordStarts && entry != nullptr && !entry->strumDown;
    for (int i = 0; i < strings; ++i)
    {
        const int r = upwards ? strings - 1 - i : i;
        for (const auto& note : riff->rows[static_cast<size_t>(r)])
        {
            if (note.begin != s)
                continue;
            noteBegan = true;
            if (note.legato >= 3)
            {
                // The slide-out key falls at a fraction of the note set by its legato value: 3
                // gives one half, 4 three quarters. A note on steps 4 to 7 with value 3 gets it at
                // step 0.5 * 4 + 4 = 6.
                const double at = ((1.0 - std::pow(2.0, -(note.legato - 2))) * (note.end - s + 1) + s) * stepTicks +
                                  state.swingApplied;
                addKeySwitch(sequence, slideOutKey, at, at + keySwitchLength, std::min(note.velocity, 127));
            }
            exportBend(sequence, note, state.noteTime);
            exportVibrato(sequence, note, state.noteTime);
            (note.legato == 1 || note.legato == 2 ? legato : plain).emplace_back(&note, r);
        }
    }

    double gap = 2.0;
    int32_t key = -1;
    if (chordStarts && entry != nullptr)
    {
        sequence.addEvent(juce::MidiMessage::controllerEvent(1, sustainPedal, 127), state.keyTime);
        const int32_t b = entry->begin;
        // A chord goes on from the one before when that entry reaches the previous step, the
        // strings hold the same notes and the articulation is not a PM one. The mute key is then
        // left out so the sound is not cut.
        const bool continuesChord = b != 0 && !plain.empty() &&
                                    !contains(articulationAcronym(entry->articulation), "PM") &&
                                    std::any_of(chordRow.begin(), chordRow.end(),
                                                [b](const NXRiffNote& n) { return n.begin < b && n.end >= b - 1; }) &&
                                    !hasDifferentNotes(b - 1, b);
        if (!continuesChord)
            addMidiNote(sequence, 1, muteKey, 1, state.keyTime, 1, state.keyTime + keySwitchLength);
        const int32_t e = entry->end;
        // The pedal stays down when another entry follows without a gap or still sounds past this
        // one's end.
        const bool heldOn = std::any_of(chordRow.begin(), chordRow.end(),
                                        [e](const NXRiffNote& n) { return n.begin <= e + 1 && n.end > e; });
        if (!heldOn)
            sequence.addEvent(juce::MidiMessage::controllerEvent(1, sustainPedal, 1),
                              std::min(e + 1, totalSteps.load()) * stepTicks - 1 + state.swingNow);
        addMidiNote(sequence, 1, firstStrokeNoiseKey + state.strokeIndex, std::min(entry->velocity, 127),
                    state.noteTime, std::min(entry->velocity, 127), state.noteTime + keySwitchLength);
        const auto n = static_cast<double>(plain.size() + legato.size());
        const double tempo = riff->tempo > 0 ? riff->tempo : 120.0;
        // Turns the strum time in milliseconds into ticks between two notes, never under 2. At
        // tempo 120, a strum time of 50 over six notes gives 50 / 6 / 1000 * 960 = 8 ticks.
        gap = n > 0 ? std::max(entry->strumTime / n / 1000.0 / ((60.0 / tempo) / ticksPerQuarter), 2.0) : 2.0;
        key = getArticulationKeyswitch(entry->articulation, true, true);
        state.strokeIndex = (state.strokeIndex + 1) % 4;
    }
    else if (!plain.empty() || !legato.empty())
        key = getArticulationKeyswitch((plain.empty() ? legato : plain).front().first->articulation, true, true);

    if (key != -1 && key != state.lastKeySwitch)
    {
        // After a legato note without a new stroke, an immediate switch would disturb the joined
        // sound, so after a hammer-on it comes 20 ticks into the note. Otherwise it goes one tick
        // before keyTime, except on step 0, where that would be a negative time.
        const bool afterLegato = state.lastKeySwitch == legatoSlideKey || state.lastKeySwitch == hammerOnKey;
        if (afterLegato && !chordStarts)
        {
            if (state.lastKeySwitch == hammerOnKey)
                addKeySwitch(sequence, key, state.noteTime + 20, state.noteTime + 80);
        }
        else if (s == 0)
            addKeySwitch(sequence, key, state.keyTime, state.keyTime + keySwitchLength);
        else
            addKeySwitch(sequence, key, state.keyTime - 1, state.keyTime + keySwitchLength - 1);
        state.lastKeySwitch = key;
    }

    for (size_t i = 0; i < plain.size(); ++i)
        exportNoteMidi(sequence, *plain[i].first, plain[i].second, state.keyTime, state.noteTime,
                       static_cast<double>(i) * gap, state.swingNow, chordStarts);
    if (!legato.empty())
    {
        // The legato notes take the places after the plain ones in the strum, and their key switch
        // is moved by the same distance so that the plain notes start before it.
        const double shift = static_cast<double>(plain.size()) * gap;
        key = legato.front().first->legato == 1 ? legatoSlideKey : hammerOnKey;
        addKeySwitch(sequence, key, state.keyTime + shift, state.keyTime + keySwitchLength + shift);
        // Remembering the legato key makes the next ordinary note send its own articulation again.
        state.lastKeySwitch = key;
        for (size_t j = 0; j < legato.size(); ++j)
            exportNoteMidi(sequence, *legato[j].first, legato[j].second, state.keyTime, state.noteTime,
                           static_cast<double>(plain.size() + j) * gap, state.swingNow, chordStarts);
    }

    // The swing that moved the ends of this step's notes becomes part of the next start times, so
    // starts and ends shift together. A new one is then drawn for the following notes.
    if (noteBegan && exportHumanize)
    {
        state.swingApplied = state.swingNow;
        state.swingNow = NXUtility::randomSpread(std::max(swing, 0)) / 2;
    }
    // With 120 ticks to a step and no swing, the starts run 1, 119, 240, 360.
    state.noteTime = state.swingApplied + (s + 1) * stepTicks - (s == 0 ? 1 : 0);
    state.keyTime = state.noteTime - 1;
}

void NXRiffer::exportBend(juce::MidiMessageSequence& sequence, const NXRiffNote& note, double noteTime) const
{
    // A note without a bend still centres the wheel, so it does not inherit a bend from an earlier
    // note.
    if (note.bendType == 0 || note.bendPoints.empty())
    {
        sequence.addEvent(juce::MidiMessage::pitchWheel(1, centreBend), noteTime);
        return;
    }
    const double span = static_cast<double>(note.length()) * stepTicks;
    // Samples the curve at 150 evenly spaced points whatever the note's length, so longer notes
    // have their wheel events further apart.
    for (int i = 0; i < 1200; i += 8)
    {
        const double q = i / 1200.0;
        // Each unit of bend is 2047 wheel steps: a value of 2 gives 8192 + 4094 = 12286. The clamp
        // keeps steep bends within the wheel's 14 bits.
        const int value = std::clamp(static_cast<int>(centreBend + bendAt(note.bendPoints, q) * 2047.0), 0, 16383);
        sequence.addEvent(juce::MidiMessage::pitchWheel(1, value), q * span + noteTime);
    }
    sequence.addEvent(juce::MidiMessage::pitchWheel(1, centreBend), span + noteTime - 1);
}

void NXRiffer::exportVibrato(juce::MidiMessageSequence& sequence, const NXRiffNote& note, double noteTime) const
{
    if (note.vibratoType == 0)
        return;
    // The wave takes 200 units, so type 1 makes one wave per quarter note and each higher type
    // doubles the speed.
    const double rate = 200.0 * std::pow(2.0, note.vibratoType - 1);
    // A note longer than the riff (from a file) waves only as long as the riff lasts.
    const auto count = static_cast<int>(std::min(note.length(), totalSteps.load()) * gridMultiplier() * rate);
    for (int j = 0; j < count; j += 8)
    {
        // A triangle that rises from 0 to 100 and falls back. At its peak, a percentage of 50
        // gives a depth of 100 * 50 * 127 / 10000 = 63.
        const int phase = j % 200;
        const int64_t t = phase <= 100 ? phase : 200 - phase;
        // A file may hold any depth: the product is taken wide enough for every one of them.
        const auto depth = static_cast<int>((t * note.vibratoPercentage * 127 / 10000) & 127);
        sequence.addEvent(juce::MidiMessage::controllerEvent(1, modWheel, depth),
                          j * ticksPerQuarter / rate + noteTime);
    }
    // Sets the wheel back to zero just before the note ends, so the next note does not start with
    // vibrato.
    sequence.addEvent(juce::MidiMessage::controllerEvent(1, modWheel, 0),
                      static_cast<double>(note.length()) * stepTicks + noteTime - 1);
}

void NXRiffer::exportNoteMidi(juce::MidiMessageSequence& sequence, const NXRiffNote& note, int32_t row, double keyTime,
                              double noteTime, double strumOffset, double swingTicks, bool chordStarts)
{
    const bool harmonic = contains(articulationAcronym(note.articulation), "NH");
    // In this mode a key switch names the string: the last row gets manualKeyBase and each lower
    // row one key less. Harmonics go without it.
    if (exportMode == 1 && !harmonic)
        addKeySwitch(sequence, (manualKeyBase + row + 1 - stringCount) & 127, keyTime + strumOffset,
                     keyTime + strumOffset + keySwitchLength);
    // Frets and percentages come from files unchecked: sums and products are taken in 64 bits.
    const int64_t pitch =
        harmonic ? getHarmonicNote(row, note.fret, note.velocity) : int64_t { openStrings[row] } + note.fret;
    int channel = 1;
    if (exportMode == 0 && stringChannels != nullptr)
        channel = std::clamp(stringChannels[row] + 1, 1, 16);
    const bool legatoNote = note.legato == 1 || note.legato == 2;
    // The delay within the strum moves only the start of the note; its end is worked out from the
    // grid below.
    const double offset = exportMode == 1 || chordStarts || legatoNote ? strumOffset : 0.0;
    const int32_t e = std::min(note.end + 1, totalSteps.load());
    // The duration is a share of the note counted in whole steps: 50 percent of steps 4 to 7 ends
    // at the start of step 6.
    int64_t b = int64_t { stepTicks } * (note.begin + int64_t { e - note.begin } * note.durationPercentage / 100);
    // Full-length notes stop 2 ticks early to leave room for the next attack, while slides and
    // hammer-ons run 10 ticks over so that they overlap the note that follows.
    if (note.durationPercentage > 99 || note.legato != 0)
        b = int64_t { e } * stepTicks + (legatoNote ? 10 : -2);
    addMidiNote(sequence, channel, static_cast<int>(((pitch % 128) + 128) % 128), exportVelocity(note.velocity),
                noteTime + offset, note.offVelocity, static_cast<double>(b) + swingTicks);
}
