/*
 * Turns compact literal tables into the strum patterns, chord banks and riffs that the starter
 * writer saves. patternOf, stringNote, chordStrum and riffOf expand short rows into the product's
 * own structures, and the three public functions return a fresh list on each call, so nothing is
 * shared between callers and they may be called in any order. Times are zero-based sixteenth
 * steps, 0 to 15 in a four-four bar, and the end step of a note is inclusive. The order of the
 * lists matters to the caller: a pattern's position becomes its slot number, and the first bank is
 * treated as the default.
 */
#include "tools/zorv-starter/StarterMusic.h"
#include "music/NXConstants.h"

namespace starter
{
namespace
{
// Grid rows of a strum pattern (the strum page's rows): strums, mutes and single strings.
constexpr int down = 72;
constexpr int downShort = 74;
constexpr int up = 76;
constexpr int mute = 77;
constexpr int palmMute = 78;
// The rows of the single strings are unevenly spaced (62, 64, 65, 67, 69, 71), so a string's row
// can't be computed by counting up from lowString; use the names.
constexpr int lowString = 62;
constexpr int fifthString = 64;
constexpr int fourthString = 65;
constexpr int thirdString = 67;
constexpr int secondString = 69;
constexpr int firstString = 71;

// Indices into CATEGORIES. The gaps at 7, 9 and 10 are categories that no entry in this file uses.
constexpr int rock = 0, pop = 1, metal = 2, jazz = 3, blues = 4, funk = 5, folk = 6, country = 8, reggae = 11,
              other = 12;
// Codes for the time signature, not beat counts: four-four is 2 and three-four is 1.
constexpr int fourFour = 2, threeFour = 1;
constexpr int sixteenths = 2;

// One row of a pattern table. The order is step, note, velocity, length, which differs from the
// note, velocity, begin, end order that the pattern itself stores; patternOf converts between
// them.
struct Hit
{
    int step;
    int note;
    int velocity;
    // Counted in steps and at least 1, since patternOf subtracts one to get the inclusive end.
    int length = 1;
};

// Expands the hits in the order given, without sorting them or checking them against the bar, so
// the tables list them by rising step and keep within the time signature.
NXSEQPattern patternOf(int category, int timeSignature, int bpm, std::initializer_list<Hit> hits)
{
    NXSEQPattern pattern;
    pattern.author = "Kestro";
    pattern.category = category;
    pattern.timeSignature = timeSignature;
    pattern.quantize = sixteenths;
    pattern.bpm = bpm;
    // The end is the last step that sounds: a hit at step 4 with length 1 is stored as 4 to 4, and
    // one at step 0 with length 2 as 0 to 1.
    for (const auto& hit : hits)
        pattern.notes.push_back({ hit.note, hit.velocity, hit.step, hit.step + hit.length - 1 });
    return pattern;
}

// Chord types by their index in CHORD_TYPE_NAMES.
constexpr int maj = 0, mi = 1, dom7 = 2, maj7 = 3, min7 = 4, sus2 = 5, sus4 = 6, power = 8, add9 = 11, min9 = 13,
              maj9 = 15, dom7sharp9 = 17, dom7flat9 = 19, dom9 = 21, dom13 = 22, dim7 = 23, min6 = 24, min7flat5 = 25,
              sixNine = 29;
// Roots by their index in NOTE_NAMES.
constexpr int C = 0, Cs = 1, D = 2, Eb = 3, E = 4, F = 5, Fs = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11;

// A fretted note on one string. The row counts from the lowest string: in standard tuning row 0
// with fret 3 is the low G that Country Walk starts on, and row 5 with fret 0 is the high E of
// Minor Arpeggio. Begin and end are both inclusive steps.
NXRiffNote stringNote(int row, int fret, int begin, int end, int velocity, int articulation = 0)
{
    NXRiffNote note;
    note.kind = NXRiffNote::StringNote;
    note.row = row;
    note.fret = fret;
    note.begin = begin;
    note.end = end;
    note.velocity = velocity;
    note.articulation = articulation;
    return note;
}

// A whole chord as a single entry. It has no string of its own, so it gets the chord row, which
// makes riffOf file it apart from the string notes. Fret and articulation keep the defaults of
// NXRiffNote.
NXRiffNote chordStrum(int root, int type, int begin, int end, int velocity, bool strumDown)
{
    NXRiffNote note;
    note.kind = NXRiffNote::ChordEntry;
    note.row = NXRiff::chordRow;
    note.chordRoot = root;
    note.chordType = type;
    note.begin = begin;
    note.end = end;
    note.velocity = velocity;
    note.strumDown = strumDown;
    return note;
}

// Builds a riff of one four-four bar; a longer riff or another time signature needs more than new
// notes, because both are fixed here. The notes are taken by value so that they can be moved into
// their rows.
NXRiff riffOf(const char* name, int category, int key, const char* chord, int tempo, std::vector<NXRiffNote> notes)
{
    NXRiff riff;
    riff.name = name;
    riff.author = "Kestro";
    riff.category = category;
    riff.key = key;
    riff.chord = chord;
    riff.tempo = tempo;
    riff.timeSignature = fourFour;
    riff.quantize = sixteenths;
    riff.measures = 1;
    // The note's row is used directly as the index of its list and is not checked here, so callers
    // must pass a valid one. Country Walk ends up with notes starting at 0, 8 and 14 in row 0, at
    // 4, 12 and 13 in row 1, and its strums at 2, 6 and 10 in the chord row.
    for (auto& note : notes)
        riff.rows[static_cast<size_t>(note.row)].push_back(std::move(note));
    // Leaves each row ordered by start step however the caller listed the notes; the stable sort
    // keeps the listed order for notes that start together.
    for (auto& row : riff.rows)
        std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
    return riff;
}

// Articulation codes for stringNote. Its default argument is 0, so a note listed without an
// articulation is a sustained one.
constexpr int sustained = 0, palmMuted = 2;
} // namespace

// The position in this list decides the slot: the first pattern is written as "Default1", the last
// as "Default8". Reordering changes what each slot plays, and the list must keep eight entries to
// fill all slots.
std::vector<NamedPattern> strumPatterns()
{
    // Velocities carry the accents: Straight Eighths plays 112 on the first beat, 100 to 108 on
    // the other beats and 84 between them. The waltz has twelve steps, so its hits stop at step
    // 10. The arpeggio uses length 2 throughout, each string lasting until the next; its last hit
    // at 14 ends on 15.
    return {
        { "Straight Eighths", patternOf(rock, fourFour, 110,
                                        { { 0, down, 112 },
                                          { 2, down, 84 },
                                          { 4, down, 100 },
                                          { 6, down, 84 },
                                          { 8, down, 108 },
                                          { 10, down, 84 },
                                          { 12, down, 100 },
                                          { 14, down, 84 } }) },
        { "Folk Down Up", patternOf(folk, fourFour, 96,
                                    { { 0, down, 108, 2 },
                                      { 4, down, 96 },
                                      { 6, up, 78 },
                                      { 10, up, 80 },
                                      { 12, down, 96 },
                                      { 14, up, 78 } }) },
        { "Pop Chuck", patternOf(pop, fourFour, 104,
                                 { { 0, down, 110, 2 },
                                   { 4, mute, 100 },
                                   { 6, up, 80 },
                                   { 8, down, 100 },
                                   { 10, up, 82 },
                                   { 12, mute, 100 },
                                   { 14, up, 80 } }) },
        { "Funk Sixteenths", patternOf(funk, fourFour, 100,
                                       { { 0, down, 112 },
                                         { 1, palmMute, 56 },
                                         { 2, palmMute, 60 },
                                         { 3, up, 100 },
                                         { 4, palmMute, 60 },
                                         { 5, palmMute, 56 },
                                         { 6, down, 106 },
                                         { 7, palmMute, 56 },
                                         { 8, palmMute, 60 },
                                         { 9, palmMute, 56 },
                                         { 10, up, 100 },
                                         { 11, palmMute, 56 },
                                         { 12, down, 108 },
                                         { 13, palmMute, 56 },
                                         { 14, palmMute, 60 },
                                         { 15, up, 90 } }) },
        { "Offbeat Skank", patternOf(reggae, fourFour, 80,
                                     { { 2, downShort, 104 },
                                       { 3, mute, 50 },
                                       { 6, downShort, 100 },
                                       { 7, mute, 50 },
                                       { 10, downShort, 104 },
                                       { 11, mute, 50 },
                                       { 14, downShort, 100 },
                                       { 15, mute, 50 } }) },
        { "Palm-Muted Gallop", patternOf(metal, fourFour, 140,
                                         { { 0, down, 116 },
                                           { 2, palmMute, 96 },
                                           { 3, palmMute, 90 },
                                           { 4, down, 110 },
                                           { 6, palmMute, 96 },
                                           { 7, palmMute, 90 },
                                           { 8, down, 114 },
                                           { 10, palmMute, 96 },
                                           { 11, palmMute, 90 },
                                           { 12, down, 110 },
                                           { 14, palmMute, 96 },
                                           { 15, palmMute, 90 } }) },
        { "Country Waltz",
          patternOf(country, threeFour, 120,
                    { { 0, lowString, 104, 2 }, { 4, down, 92 }, { 6, up, 76 }, { 8, down, 92 }, { 10, up, 76 } }) },
        { "Ballad Arpeggio", patternOf(other, fourFour, 72,
                                       { { 0, fifthString, 100, 2 },
                                         { 2, thirdString, 84, 2 },
                                         { 4, secondString, 88, 2 },
                                         { 6, firstString, 84, 2 },
                                         { 8, fourthString, 92, 2 },
                                         { 10, secondString, 84, 2 },
                                         { 12, firstString, 88, 2 },
                                         { 14, thirdString, 80, 2 } }) },
    };
}

// Each bank must list exactly 24 chords. More won't compile, but fewer will: the rest of the array
// is filled with zeros, which reads as root C and type major. The Default bank has to stay first,
// because the writer takes the front of this list as the bank of the presets.
std::vector<ChordBank> chordBanks()
{
    // The themed banks put their basic progression in the first slots: G, D, E minor, C for pop;
    // the sevenths on A, D and E for blues; D minor 7, G7, C major 7 for jazz.
    return {
        // The keys C1 to B2 pick slots 1 to 24: a major chord on each key of the lower octave and the
        // minor chord of the same root an octave up.
        { "Default", other, C, { { { C, maj },  { Cs, maj }, { D, maj },  { Eb, maj }, { E, maj },  { F, maj },
                                   { Fs, maj }, { G, maj },  { Ab, maj }, { A, maj },  { Bb, maj }, { B, maj },
                                   { C, mi },   { Cs, mi },  { D, mi },   { Eb, mi },  { E, mi },   { F, mi },
                                   { Fs, mi },  { G, mi },   { Ab, mi },  { A, mi },   { Bb, mi },  { B, mi } } } },
        { "Pop in G", pop, G, { { { G, maj },  { D, maj },  { E, mi },   { C, maj },  { A, mi },   { B, mi },
                                  { G, sus4 }, { D, sus4 }, { E, min7 }, { C, add9 }, { A, min7 }, { B, min7 },
                                  { G, add9 }, { D, sus2 }, { E, sus4 }, { C, maj7 }, { A, sus2 }, { F, maj },
                                  { G, dom7 }, { D, dom7 }, { E, dom7 }, { C, maj9 }, { A, dom7 }, { B, dom7 } } } },
        { "Blues in A", blues, A, { { { A, dom7 },       { D, dom7 },  { E, dom7 },  { A, dom9 }, { D, dom9 },
                                      { E, dom9 },       { A, maj },   { D, maj },   { E, maj },  { A, power },
                                      { D, power },      { E, power }, { A, min7 },  { D, min7 }, { E, min7 },
                                      { F, dom7 },       { G, dom7 },  { C, dom7 },  { B, dom7 }, { A, dom7sharp9 },
                                      { E, dom7sharp9 }, { A, dom13 }, { D, dom13 }, { E, dom13 } } } },
        { "Jazz Turnarounds",
          jazz,
          C,
          { { { D, min7 },      { G, dom7 },  { C, maj7 }, { A, min7 },    { E, min7flat5 }, { A, dom7flat9 },
              { D, min9 },      { G, dom13 }, { C, maj9 }, { C, sixNine }, { F, maj7 },      { B, min7flat5 },
              { E, dom7flat9 }, { A, min7 },  { D, dom7 }, { G, maj7 },    { G, min7 },      { C, dom7 },
              { Bb, maj7 },     { C, min7 },  { F, dom7 }, { F, min6 },    { Eb, dim7 },     { B, dom7 } } } },
    };
}

// Each riff is one bar long. Within a row the notes don't overlap, since a string can sound only
// one note at a time; notes on different rows may.
std::vector<NXRiff> riffs()
{
    // Power Drive pairs rows 0 and 1 with equal times to form power chords: frets 3 and 5 from
    // step 8 to 10, then 5 and 7 from 12 to 15. In Minor Arpeggio a note starts every two steps
    // and lasts four, so neighbouring strings ring into each other.
    return {
        riffOf("Power Drive", rock, E, "E5", 120,
               { stringNote(0, 0, 0, 0, 110, palmMuted), stringNote(0, 0, 2, 2, 96, palmMuted),
                 stringNote(0, 0, 4, 4, 104, palmMuted), stringNote(0, 0, 6, 6, 96, palmMuted),
                 stringNote(0, 3, 8, 10, 112), stringNote(1, 5, 8, 10, 112), stringNote(0, 5, 12, 15, 112),
                 stringNote(1, 7, 12, 15, 112) }),
        riffOf("Country Walk", country, G, "G", 112,
               { stringNote(0, 3, 0, 1, 104), chordStrum(G, maj, 2, 3, 88, true), stringNote(1, 2, 4, 5, 100),
                 chordStrum(G, maj, 6, 7, 88, true), stringNote(0, 3, 8, 9, 104), chordStrum(G, maj, 10, 11, 88, true),
                 stringNote(1, 0, 12, 12, 96), stringNote(1, 2, 13, 13, 96), stringNote(0, 3, 14, 15, 100) }),
        riffOf("Funk Chops", funk, E, "E9", 100,
               { chordStrum(E, dom9, 0, 0, 112, true), chordStrum(E, dom9, 3, 3, 96, false),
                 chordStrum(E, dom9, 6, 6, 108, true), chordStrum(E, dom9, 10, 10, 100, false),
                 chordStrum(E, dom9, 12, 12, 108, true), chordStrum(A, dom9, 14, 15, 100, true) }),
        riffOf("Minor Arpeggio", pop, A, "Am", 84,
               { stringNote(1, 0, 0, 3, 100), stringNote(3, 2, 2, 5, 86), stringNote(4, 1, 4, 7, 90),
                 stringNote(5, 0, 6, 9, 84), stringNote(4, 1, 8, 11, 88), stringNote(3, 2, 10, 13, 82),
                 stringNote(2, 2, 12, 15, 86) }),
    };
}
} // namespace starter
