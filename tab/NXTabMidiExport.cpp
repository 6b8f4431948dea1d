// The tab player's MIDI export: the played track, measure by measure without repeats, as the notes,
// key switches and controllers the player would send the guitar logic, in a Standard MIDI File the
// user drags into the host. Message thread; it reads a shared reference to the latest loaded song and
// draws its random values from a generator of its own, so it never races the audio thread.

#include "base/LocalAppInfo.h"
#include "base/NXSafeFile.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "tab/NXTabPlayer.h"
#include <algorithm>
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
namespace id = QOMParamId;

constexpr double ticksPerQuarter = 480.0;
// Indexed by slot, which is 6 minus the string number: slot 0 is string 6 at note 40, slot 5 is
// string 1 at note 64. slapKeys, stringChannels and letRing use the same order.
constexpr int openStringNotes[6] = { 40, 45, 50, 55, 59, 64 };
/** Semitones above the open string of the natural harmonic at frets 3..12 (0: none). */
constexpr int harmonicShift[10] = { 31, 0, 24, 0, 19, 0, 28, 0, 0, 12 };
constexpr int slapKeys[6] = { 102, 101, 103, 89, 92, 90 };
// exportBeat tests 25..27 as one range to find an articulation that must give way to sustain
// before a legato one, so these three have to stay consecutive.
constexpr int susKey = 24, naturalHarmonicKey = 25, palmMuteKey = 26, slideInOutKey = 27;
constexpr int legatoSlideKey = 28, hammerKey = 29;

/** The xorshf96 generator with a state of its own. */
struct ExportRandom
{
    // The seeds are fixed and generateFile makes a new writer for each export, so the random
    // sequence starts the same way every time.
    uint64_t x = 123456789, y = 362436069, z = 521288629;
    uint64_t next() noexcept
    {
        x ^= x << 16;
        x ^= x >> 5;
        x ^= x << 1;
        const uint64_t t = x ^ y ^ z;
        x = y;
        y = z;
        z = t;
        return t;
    }
    /** A uniform integer in -range..range. */
    int spread(int range) noexcept
    {
        // A negative range becomes 0, which keeps the modulus at 1 or more. With range 3, next() %
        // 7 gives 0..6, and taking 3 away gives -3..3.
        range = std::max(0, range);
        return static_cast<int>(next() % static_cast<uint64_t>(2 * range + 1)) - range;
    }
};

// Null counts as not stroked, so the missing neighbour of the first or last beat needs no check by
// the caller.
bool stroked(const NXTabBeat* b) noexcept
{
    return b != nullptr && b->effect.strokeDirection != 0;
}

bool isLegato(int art) noexcept
{
    return art == legatoSlideKey || art == hammerKey;
}

// Compresses the size and keeps the sign: 4 becomes ln 5, about 1.61, and -4 becomes -1.61. Adding
// 1 before the logarithm keeps values near zero finite.
double logScale(double v) noexcept
{
    return v == 0.0 ? 0.0 : std::copysign(std::log(std::abs(v) + 1.0), v);
}

// Walks one track and collects events in the order they are decided, not in time order: a beat may
// write its own end before the next beat's start. write sorts them at the end. The running state
// below is never reset, so an instance serves one export, and the song, track and parameters must
// outlive it because they are held by reference.
class TabMidiWriter
{
public:
    TabMidiWriter(const NXTabSong& s, const NXTabTrack& t, const QOMParameterList& p) : song(s), track(t), params(p) {}

    bool write(juce::MidiMessageSequence& out);

private:
    struct Event
    {
        double tick;
        juce::MidiMessage message;
    };

    void add(double tick, const juce::MidiMessage& message) { events.push_back({ tick, message }); }
    // Presses a key switch on channel 1. A negative offAt means the default hold of 60 ticks, an
    // eighth of a quarter note.
    void key(int note, double at, double offAt = -1.0)
    {
        add(at, juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(30)));
        add(offAt >= 0.0 ? offAt : at + 60.0, juce::MidiMessage::noteOff(1, note, static_cast<juce::uint8>(30)));
    }
    void controller(int number, int value, double at)
    {
        add(at, juce::MidiMessage::controllerEvent(1, number, std::clamp(value, 0, 127)));
    }
    void pitchBend(int value, double at) { add(at, juce::MidiMessage::pitchWheel(1, std::clamp(value, 0, 16383))); }

    static double length(const NXTabBeat& b) noexcept { return NXTabPlayer::beatQuarters(b) * ticksPerQuarter; }
    int channelOf(const NXTabNote& n) const noexcept;
    int pitchOf(const NXTabBeat& b, const NXTabNote& n) const noexcept;
    int velocityOf(const NXTabBeat& b, const NXTabNote& n);
    void noteOff(const NXTabNote& n, int pitch, double at)
    {
        add(at, juce::MidiMessage::noteOff(channelOf(n), pitch, static_cast<juce::uint8>(80)));
    }
    void releaseLetRing(int slot);
    void releaseAllLetRing();
    /** A curve over a length: every 8th unit of 1200 one pitch bend, centre at its end. */
    void curve(const std::vector<NXTabBendPoint>& points, double span, bool logarithmic);
    /** Controller 1 as a triangle over a length. */
    void vibrato(double span, int period, int divisor);
    void exportBeat(const NXTabBeat& b, const NXTabBeat* previous, const NXTabBeat* next, int indexInMeasure,
                    bool lastOfMeasure);
    void exportNotes(const NXTabBeat& b, double span);

    const NXTabSong& song;
    const NXTabTrack& track;
    const QOMParameterList& params;
    ExportRandom random;
    std::vector<Event> events;

    // Tick at which the current beat's notes start. It begins at 1 so that k, one tick earlier, is
    // not negative.
    double t = 1.0;
    // Tick for key switches and pedal changes, one before t, so that they arrive ahead of the
    // notes they affect.
    double k = 0.0;
    // Articulation of the last beat without a tied note; -1 before there is one, which makes the
    // first comparison differ.
    int articulation = -1;
    // True while a changed articulation still waits for its key switch, as it does on the beat
    // that follows a legato one.
    bool articulationPending = false;
    // Set by the first stroked beat and kept from then on; until then later unstroked beats with
    // notes send no pedal value.
    bool pedal = false;
    bool firstBeat = true;
    struct Ringing
    {
        NXTabNote note;
        int pitch;
    };
    // Notes left sounding, by slot, with the pitch already worked out so that the note-off matches
    // the note-on.
    std::array<std::vector<Ringing>, 6> letRing;
};

// Without per-string export all notes share channel 1. Otherwise the stored setting counts from 0,
// so 0 gives channel 1, 15 gives 16, and a negative setting falls back to channel 1.
int TabMidiWriter::channelOf(const NXTabNote& n) const noexcept
{
    if (!params.exportByChannel)
        return 1;
    const int slot = std::clamp(6 - n.string, 0, 5);
    const int setting = params.stringChannels[static_cast<size_t>(slot)];
    return setting < 0 ? 1 : std::min(setting + 1, 16);
}

// Returns -1 when the note cannot be played, and callers skip it. Natural harmonics are worked out
// from openStringNotes: fret 5 on string 6 gives 40 + 24 = 64 and returns 52, an octave lower.
// Other notes use the track's own tuning plus fret and capo.
int TabMidiWriter::pitchOf(const NXTabBeat& b, const NXTabNote& n) const noexcept
{
    if (b.harmonic && b.harmonicType == 0)
    {
        const int slot = std::clamp(6 - n.string, 0, 5);
        const int shift = n.value >= 3 && n.value <= 12 ? harmonicShift[n.value - 3] : 0;
        const int h = openStringNotes[slot] + shift;
        return h >= 52 && h <= 95 ? h - 12 : -1;
    }
    for (const auto& s : track.strings)
        if (s.number == n.string)
        {
            const int pitch = s.value + n.value + track.capo;
            return pitch >= 0 && pitch <= 127 ? pitch : -1;
        }
    return -1;
}

// Ordinary notes stay within 1..126: a note-on with velocity 0 would count as a note-off, and 127
// is kept for popping and for harmonics of a type other than 0. Those are tested last, so they win
// over an accent. Each call draws one random value, so the call order affects the later ones.
int TabMidiWriter::velocityOf(const NXTabBeat& b, const NXTabNote& n)
{
    int v = NXTabPlayer::humanise(n.velocity, params.getParameter(id::tabVelocityProportion),
                                  params.getParameter(id::tabVelocityHuman), random.next());
    v = std::clamp(v, 1, 126);
    if (n.effect.accentuated || n.effect.heavyAccentuated)
        v = 126;
    if (b.effect.popping || (n.effect.harmonic && n.effect.harmonicType != 0))
        v = 127;
    return v;
}

// Ends the string's ringing note two ticks before t, so the off precedes a new note on the same
// string.
void TabMidiWriter::releaseLetRing(int slot)
{
    auto& ringing = letRing[static_cast<size_t>(slot)];
    if (!ringing.empty())
        noteOff(ringing.front().note, ringing.front().pitch, t - 2.0);
    ringing.clear();
}

void TabMidiWriter::releaseAllLetRing()
{
    for (int slot = 0; slot < 6; ++slot)
        releaseLetRing(slot);
}

void TabMidiWriter::curve(const std::vector<NXTabBendPoint>& points, double span, bool logarithmic)
{
    // The loop includes the last point's position, because reaching that point is what sends the
    // closing centre bend.
    const int end = points.empty() ? 0 : std::max(0, points.back().position);
    for (int j = 0; j <= end; ++j)
    {
        size_t i = 0;
        bool inSegment = false;
        for (; i < points.size(); ++i)
        {
            if (j < points[i].position)
                continue;
            if (i + 1 == points.size())
            {
                // The bend returns to centre at the end of the span, wherever the last point lies.
                pitchBend(8192, t + span);
                return;
            }
            if (j < points[i + 1].position)
            {
                inSegment = true;
                break;
            }
        }
        if (!inSegment)
            return;
        if (j % 8 != 0)
            continue;
        const auto& a = points[i];
        const auto& b = points[i + 1];
        const double along = (j - a.position) / static_cast<double>(b.position - a.position);
        double quarterTones = a.value + (b.value - a.value) * along;
        if (logarithmic)
        {
            // Interpolates between the logarithms of the two values and converts back. Halfway
            // from 0 to 4 this gives the square root of 5 minus 1, about 1.24, where the linear
            // form gives 2.
            const double y = logScale(a.value) + (logScale(b.value) - logScale(a.value)) * along;
            quarterTones = std::copysign(std::exp(std::abs(y)) - 1.0, y);
        }
        // A value of 4 gives 4 * 2047 + 8192 = 16380, almost the top of the 14-bit range;
        // pitchBend clamps anything beyond it.
        pitchBend(static_cast<int>(quarterTones * 2047) + 8192, t + span * j / 1200.0);
    }
}

void TabMidiWriter::vibrato(double span, int period, int divisor)
{
    // period is the number of steps in a quarter note, and one swing takes 200 steps: 400 gives
    // two swings a quarter, 200 gives one. Every 8th step is written, so the highest d is 96,
    // which makes 89 with divisor 136 and 121 with divisor 100.
    const int m = static_cast<int>(span / ticksPerQuarter * period);
    for (int j = 0; j < m; j += 8)
    {
        const int r = j % 200;
        const int d = r <= 100 ? r : 200 - r;
        controller(1, d * 127 / divisor, t + j * ticksPerQuarter / period);
    }
    // Without this closing zero the controller would stay at the last value of the triangle.
    controller(1, 0, t + span);
}

void TabMidiWriter::exportNotes(const NXTabBeat& b, double span)
{
    // Sorts a copy, since the song is shared and must not change. Ascending string numbers are the
    // default order; stroke direction 2 walks the copy backwards.
    auto ordered = b.firstVoice().notes;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const NXTabNote& x, const NXTabNote& y) { return x.string < y.string; });
    const int n = static_cast<int>(ordered.size());
    const bool byString = !params.exportByChannel;
    for (int i = 0; i < n; ++i)
    {
        const auto& note = ordered[static_cast<size_t>(b.effect.strokeDirection == 2 ? n - 1 - i : i)];
        const int pitch = pitchOf(b, note);
        if (note.tied || note.effect.deadNote || pitch < 0)
            continue;
        // Comes after the skip above, so a tied note leaves its string ringing.
        releaseLetRing(std::clamp(6 - note.string, 0, 5));
        // Delay of this note within the stroke. It grows with tempo, so the stroke takes the same
        // real time at any speed. At tempo 120, six notes and stroke value 16, the step is 1920 /
        // 96 = 20 ticks.
        const double strum = stroked(&b) && b.effect.strokeValue > 0
                                 ? song.tempo * 1920.0 / (n * b.effect.strokeValue) / 120.0 * i
                                 : 0.0;
        // With everything on one channel, a key names the string: 36 for string 1 down to 31 for
        // string 6. The two-tick spacing, repeated in the note-on below, puts each key just ahead
        // of its own note even in an unstroked chord.
        if (byString)
            key(37 - note.string, k + 2 * i + strum, k + 60 + strum);
        const double on = t + strum + (byString ? 2 * i : 0);
        add(on, juce::MidiMessage::noteOn(channelOf(note), pitch, static_cast<juce::uint8>(velocityOf(b, note))));
        if (note.effect.vibrato)
            vibrato(span, 400, 136);
        if (note.effect.bend && !note.effect.bendPoints.empty())
            curve(note.effect.bendPoints, span, true);
    }
}

// Writes one beat in a fixed order: pedal, dead-note sound, articulation, curves and notes at the
// current t, then t moves on and the note-offs are placed relative to the next beat. previous is
// null only while firstBeat is true, and the tests of firstBeat come first to protect its use.
void TabMidiWriter::exportBeat(const NXTabBeat& b, const NXTabBeat* previous, const NXTabBeat* next, int indexInMeasure,
                               bool lastOfMeasure)
{
    const auto& notes = b.firstVoice().notes;
    const double len = length(b);
    // Bends and vibrato run on through a following beat that holds a tied note, while t still
    // advances by this beat alone.
    const double span = len + (next != nullptr && next->hasTiedNote != 0 ? length(*next) : 0.0);
    if (notes.empty())
    {
        releaseAllLetRing();
        if (firstBeat || stroked(previous))
            controller(64, 1, k);
    }
    else
    {
        // Controller 64 is 127 for stroked beats and 1 for others. In a run of stroked beats it is
        // sent at the first one, and again across a bar line by the code at the end of this
        // method.
        if (stroked(&b))
        {
            if (firstBeat || !stroked(previous))
                controller(64, 127, k);
            pedal = true;
        }
        else if (firstBeat ||
                 (pedal && b.hasTiedNote == 0 &&
                  (stroked(previous) || previous->hasTiedNote != 0 || previous->firstVoice().notes.empty())))
            controller(64, 1, k);

        if (b.deadNote)
        {
            // Plain dead notes rotate through keys 93..96 by position in the measure, so
            // neighbouring ones differ. Slapping picks a key by string instead, and a string
            // outside 1..6 gives none.
            int fx = 93 + indexInMeasure % 4;
            if (b.effect.slapping)
            {
                const int slot = 6 - notes.front().string;
                fx = slot >= 0 && slot <= 5 ? slapKeys[slot] : -1;
            }
            else if (b.ghostNote)
                fx = 91;
            if (fx >= 0)
            {
                const int v =
                    std::clamp(NXTabPlayer::humanise(b.deadNoteVelocity, params.getParameter(id::tabVelocityProportion),
                                                     params.getParameter(id::tabVelocityHuman), random.next()),
                               1, 127);
                add(t, juce::MidiMessage::noteOn(1, fx, static_cast<juce::uint8>(v)));
                add(t + len - 2.0, juce::MidiMessage::noteOff(1, fx, static_cast<juce::uint8>(80)));
            }
        }

        if (b.hasTiedNote == 0)
        {
            // The first match wins: a slide of type 4 or 5 outranks a natural harmonic, which
            // outranks palm mute, then legato slide and hammer.
            int art = susKey;
            if (b.slide && (b.slideType == 4 || b.slideType == 5))
                art = slideInOutKey;
            else if (b.harmonic && b.harmonicType == 0)
                art = naturalHarmonicKey;
            else if (b.palmMute)
                art = palmMuteKey;
            else if (b.slide && (b.slideType == 0 || b.slideType == 1))
                art = legatoSlideKey;
            else if (b.hammer)
                art = hammerKey;
            if (isLegato(art))
            {
                // Within a legato run the key is pressed again at the end of this beat, just ahead
                // of the next one. Coming from keys 25..27, sustain is pressed one tick earlier so
                // the legato key follows it.
                if (isLegato(articulation))
                    key(art, k + len);
                else if (articulation >= naturalHarmonicKey && articulation <= slideInOutKey)
                    key(susKey, k - 1.0, k + 59.0);
            }
            if (articulationPending || articulation != art)
            {
                articulationPending = true;
                // The beat after a legato one is still its target, so a change waits one beat.
                // With hammer, sustain, sustain, key 24 is held back on the second beat and sent
                // on the third.
                if (!isLegato(articulation) && (!isLegato(art) || !stroked(&b)))
                {
                    key(art, k);
                    articulationPending = false;
                }
            }
            articulation = art;
        }
        if (b.slide && (b.slideType == 2 || b.slideType == 3))
            key(slideInOutKey, t + len / 2.0);
        if (b.effect.hasTremoloBar && !b.effect.tremoloBarPoints.empty())
            curve(b.effect.tremoloBarPoints, span, false);
        if (b.effect.vibrato)
            vibrato(span, 200, 100);
        exportNotes(b, span);
    }

    // The swing offset is added to t itself, so it shifts all later beats too. A setting of 10
    // moves the next beat by up to 5 ticks either way.
    t += len + random.spread(static_cast<int>(params.getParameter(id::tabSwing))) * 0.5;
    // Takes back the starting offset of 1: without swing, a first quarter note puts the second
    // beat at 480 and k at 479.
    if (firstBeat)
        t -= 1.0;
    firstBeat = false;

    for (const auto& note : notes)
    {
        const int pitch = pitchOf(b, note);
        if (note.tieOrigin || note.tied || note.effect.deadNote || pitch < 0)
            continue;
        // t is now the next beat's start. Let ring outranks staccato, which ends about 60 ticks
        // after the note began. Hammers and slides of type 0 or 1 overlap the next beat by 20
        // ticks, and other notes stop 2 ticks before it.
        if (note.effect.letRing)
            letRing[static_cast<size_t>(std::clamp(6 - note.string, 0, 5))].push_back({ note, pitch });
        else if (note.effect.staccato)
            noteOff(note, pitch, t - len + 60.0);
        else if (note.effect.hammer ||
                 (note.effect.slide && (note.effect.slideType == 0 || note.effect.slideType == 1)))
            noteOff(note, pitch, t + 20.0);
        else
            noteOff(note, pitch, t - 2.0);
    }
    k = t - 1.0;
    if (lastOfMeasure)
    {
        releaseAllLetRing();
        if (stroked(&b))
        {
            // Lifts the pedal for 60 ticks at the bar line. It must be pressed again here, because
            // the next beat will see a stroked predecessor and send nothing.
            controller(64, 1, k - 60.0);
            if (stroked(next))
                controller(64, 127, k);
        }
    }
}

bool TabMidiWriter::write(juce::MidiMessageSequence& out)
{
    const NXTabBeat* previous = nullptr;
    const auto& measures = track.measures;
    for (size_t m = 0; m < measures.size(); ++m)
    {
        const auto& beats = measures[m].beats;
        for (size_t i = 0; i < beats.size(); ++i)
        {
            // Looks across the bar line so that ties and strokes carry over; an empty following
            // measure gives null.
            const NXTabBeat* next = i + 1 < beats.size() ? &beats[i + 1]
                                    : m + 1 < measures.size() && !measures[m + 1].beats.empty()
                                        ? &measures[m + 1].beats.front()
                                        : nullptr;
            exportBeat(beats[i], previous, next, static_cast<int>(i), i + 1 == beats.size());
            previous = &beats[i];
        }
    }
    // The first beat sends a pedal value whatever it holds, so this is reached when the track has
    // no beats.
    if (events.empty())
        return false;
    // Compares rounded ticks, the ones that are written, and keeps insertion order among equals.
    // Events at 479.6 and 480.4 both land on 480, and a key switch added before its note stays
    // before it.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return std::round(a.tick) < std::round(b.tick); });
    for (auto& event : events)
    {
        event.message.setTimeStamp(std::max(0.0, std::round(event.tick)));
        out.addEvent(event.message);
    }
    return true;
}
} // namespace

// Returns the full path of the written file, or an empty string when any step fails. The shared
// reference is held to the end, so the song stays alive if another is loaded meanwhile.
std::string NXTabPlayer::generateFile()
{
    int trackNumber = -1;
    const auto shared = shareSong(&trackNumber);
    if (shared == nullptr || parameterList == nullptr || trackNumber < 0 ||
        trackNumber >= static_cast<int>(shared->tracks.size()))
        return {};
    juce::MidiMessageSequence sequence;
    TabMidiWriter writer(*shared, shared->tracks[static_cast<size_t>(trackNumber)], *parameterList);
    if (!writer.write(sequence))
        return {};
    setParameter(id::strumToggle, 0.0f);

    const juce::File folder(LocalAppInfo::getInstance().getNXPath() + "/Temp Mid Tab");
    if (!folder.isDirectory() && !folder.createDirectory())
        return {};
    // The title comes from the file: only a plain name inside the export folder is used.
    auto name = juce::File::createLegalFileName(displayText(shared->title)).removeCharacters("/\\").trim();
    if (!NXSafeFile::isPlainFileName(name))
        name = "Tab";
    const auto file = folder.getChildFile(name + ".mid");
    // FileOutputStream appends to an existing file, so an earlier export of the same name has to
    // go first.
    if (file.existsAsFile() && !file.deleteFile())
        return {};

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(static_cast<int>(ticksPerQuarter));
    midi.addTrack(sequence);
    juce::FileOutputStream stream(file);
    if (!stream.openedOk() || !midi.writeTo(stream, 1))
        return {};
    // Buffered data may reach the disk only now, so the status is checked after the flush.
    stream.flush();
    if (stream.getStatus().failed())
        return {};
    return file.getFullPathName().toStdString();
}
