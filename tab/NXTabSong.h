#pragma once
// The in-memory form of one tablature song: a tree of plain value records that the Guitar Pro readers
// fill and the tab player, renderer and page read.
//
//   NXTabSong ─┬─ measureHeaders   (one per measure, shared by all tracks)
//              └─ tracks ─┬─ strings  (tuning, string 1 = highest)
//                         └─ measures (one per header) ─ beats ─ voices (2) ─ notes
//
// Every record owns its children by value, so copying a record copies its whole subtree and nothing
// refers back to its owner. Threads: the loading thread fills a fresh song that no other thread sees
// until the player installs it; after that the song is only read.
//
// The records that a song holds by the thousand (beats, notes) keep the members that own memory first and
// the plain numbers packed after them: building and dropping a long song then touches fewer cache lines.
//
// Time is counted in ticks, 960 to a quarter note; the first measure of a song starts at tick 960.
//
// Texts that the system shows (title, tab author, marker names, beat texts, chord names) carry one
// extra leading character that is not part of the text (the Guitar Pro 3-5 files' length byte, or "t"
// from the version 6 reader): whatever shows them drops it first, see displayText().

#include <array>
#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>

constexpr int tabTicksPerQuarter = 960;
constexpr int tabFirstMeasureStart = 960;

/** The length of a beat or an ornament. */
struct NXTabDuration
{
    int value = 1; // note value: 1 whole, 2 half, 4 quarter, 8 eighth ... 256
    bool dotted = false;
    bool doubleDotted = false;
    int tuplet = 1;       // tuplet number as the file gave it
    int tupletEnters = 1; // notes played ...
    int tupletTimes = 1;  // ... in the time of this many

    /** Whether ticks() can be computed (the readers never hand on a duration that cannot). */
    bool isTimeable() const noexcept { return value > 0 && tupletEnters > 0; }
    // Both are defined here: the readers and the player ask for them for every beat, many times over.
    /** Length in ticks, truncating at each step: 3840 / value, dots, then × times / enters. */
    int ticks() const noexcept { return plainTicks() * tupletTimes / tupletEnters; }
    /** Length without the tuplet (3840 / value with its dots). */
    int plainTicks() const noexcept
    {
        const int base = 3840 / value;
        if (dotted)
            return base + base / 2;
        if (doubleDotted)
            return base + (base * 3) / 4;
        return base;
    }
};

struct NXTabTimeSignature
{
    NXTabDuration denominator; // its value is the lower number of the signature
    int numerator = 4;

    /** numerator × ticks of the denominator. */
    int measureTicks() const noexcept { return numerator * denominator.ticks(); }
    bool sameAs(const NXTabTimeSignature& other) const noexcept
    {
        return numerator == other.numerator && denominator.value == other.denominator.value;
    }
};

/** What all tracks share for one measure. */
struct NXTabMeasureHeader
{
    int number = 0; // 1-based
    bool doubleBar = false;
    int keySignature = 0; // 0 none, 1..7 sharps, 8..14 one to seven flats
    int keySignatureType = 0;
    int start = tabFirstMeasureStart; // start tick
    NXTabTimeSignature timeSignature;
    int tempo = 0; // beats per minute in force
    juce::String markerName;
    int markerColor = 0; // 0xAARRGGBB
    bool repeatOpen = false;
    int alternateEndings = 0; // bit n set: the measure belongs to ending n + 1
    int repeatClose = 0;      // extra passes of the repeat that ends here; > 0 closes a repeat
    int tripletFeel = 0;      // 0 none, 1 eighths, 2 sixteenths
};

struct NXTabLyricLine
{
    int startingMeasure = 0;
    juce::String lyrics;
};

struct NXTabPageSetup
{
    int pageWidth = 210, pageHeight = 297;
    int marginLeft = 10, marginRight = 15, marginTop = 10, marginBottom = 10;
    float scoreSizeProportion = 1.0f;
    int headerFooterFlags = 0;
    juce::String headerTitle = "%TITLE%";
    juce::String headerSubtitle = "%SUBTITLE%";
    juce::String headerArtist = "%ARTIST%";
    juce::String headerAlbum = "%ALBUM%";
    juce::String headerWords = "Words by %WORDS%";
    juce::String headerMusic = "Music by %MUSIC%";
    juce::String headerWordsAndMusic = "Words & Music by %WORDSMUSIC%";
    juce::String headerCopyright = "Copyright %COPYRIGHT%\nAll Rights Reserved - International Copyright Secured";
    juce::String headerPageNumber = "Page %N%/%P%";

    /** A setup as above, made once: every song starts from a copy, which shares its texts instead of
        making each again from its letters. */
    static const NXTabPageSetup& defaults();
};

/** One of the 64 channel records of a file, and the copy a track keeps. */
struct NXTabMidiChannel
{
    int channel = 0; // 0-based; 9 is the percussion channel
    int effectChannel = 0;
    int instrument = 25;
    int volume = 127;
    int balance = 64;
    int chorus = 0, reverb = 0, phaser = 0, tremolo = 0;
};

struct NXTabString
{
    int number = 1; // 1 is the first, highest string
    int value = 0;  // MIDI note of the open string
};

/** A pair of beat indices into a measure's beats. */
struct NXTabBeam
{
    int first = 0;
    int last = 0;
    bool operator==(const NXTabBeam& o) const noexcept { return first == o.first && last == o.last; }
};

/** One changing item of a mix table change; value −1 means "no change". */
struct NXTabMixItem
{
    int value = 0;
    int duration = 0;
    bool allTracks = false;
};

struct NXTabMixTableChange
{
    juce::String tempoName;
    NXTabMixItem volume, balance, chorus, reverb, phaser, tremolo, instrument;
    NXTabMixItem tempo;
    bool hideTempo = true;
};

/** A chord diagram: one fret per string of the track, −1 = not played. */
struct NXTabChord
{
    NXTabChord() = default;
    explicit NXTabChord(int stringCount) : frets(static_cast<size_t>(juce::jmax(0, stringCount)), -1) {}

    bool hasPlayedString() const noexcept;

    std::vector<int> frets;
    juce::String name;
    int firstFret = 0;
};

/** A point of a bend or tremolo-bar curve. */
struct NXTabBendPoint
{
    int position = 0; // 0..1200 over the note
    int value = 0;    // quarter tones
    bool vibrato = false;
    bool operator==(const NXTabBendPoint& o) const noexcept
    {
        return position == o.position && value == o.value && vibrato == o.vibrato;
    }
};

/** What a beat does as a whole. */
struct NXTabBeatEffect
{
    NXTabChord chord; // kept only when at least one string is played
    std::vector<NXTabBendPoint> tremoloBarPoints;
    int strokeDirection = 0; // 0 none, 1 up, 2 down
    int strokeValue = 0;
    int pickStroke = 0;
    int tremoloBarType = 6;
    int tremoloBarValue = 0;
    bool rasgueado = false;
    bool hasPickStroke = false;
    bool fadeIn = false;
    bool vibrato = false;
    bool hasTremoloBar = false;
    bool tapping = false, slapping = false, popping = false;
};

/** What a note does. */
struct NXTabNoteEffect
{
    std::vector<NXTabBendPoint> bendPoints;
    NXTabDuration trillDuration;
    NXTabDuration tremoloPickingDuration;
    int bendType = 0;
    int bendValue = 0;
    int harmonicType = 0; // 0 natural, 1 artificial, 2 tapped, 3 pinch, 4 semi
    int harmonicData = 0; // artificial: frets above the fretted note (5, 7 or 12)
    int graceDuration = 1;
    int graceVelocity = 95;
    int graceFret = 0;
    int graceTransition = 0; // 0 none, 1 slide, 2 bend, 3 hammer
    int trillFret = 0;
    int leftHandFinger = 0, rightHandFinger = 0;
    int slideType = 6; // 0 shift, 1 legato, 2 out down, 3 out up, 4 in from below, 5 in from above, 6 none
    int sourceId = -1; // the note's id in a version 6 score
    bool bend = false;
    bool harmonic = false;
    bool grace = false;
    bool graceOnBeat = true;
    bool graceDead = false;
    bool trill = false;
    bool tremoloPicking = false;
    bool fingering = false;
    bool vibrato = false;
    bool deadNote = false;
    bool slide = false;
    bool hammer = false;
    bool ghostNote = false;
    bool accentuated = false;
    bool heavyAccentuated = false;
    bool palmMute = false;
    bool staccato = false;
    bool letRing = false;
    bool tapped = false;
};

struct NXTabNote
{
    NXTabNoteEffect effect;
    int durationOverride = 0, tupletOverride = 0;
    int value = -1; // fret
    int velocity = 95;
    int string = 1;                                     // the number of an NXTabString
    int tiedMeasure = -1, tiedBeat = -1, tiedNote = -1; // where the note it continues lies
    bool tied = false;
    bool tieOrigin = false;
};

struct NXTabVoice
{
    std::vector<NXTabNote> notes;
    NXTabDuration duration;
    int index = 0;
    bool sounding = true; // false when the file marks the voice as a rest, or the file gave it nothing
};

/** One point in time of one measure of one track. */
struct NXTabBeat
{
    NXTabBeat() { voices[1].index = 1; } // inline: a reader makes one for every beat of a song

    std::array<NXTabVoice, 2> voices; // index 0 and 1 (held in place: a beat is made often while reading)
    juce::String text;
    NXTabBeatEffect effect;
    NXTabMixTableChange mixTableChange;
    int start = tabFirstMeasureStart; // start tick; the key by which voices share a beat
    int swing = 0;                    // 1 first, 2 second beat of a swung pair
    int x = 0;
    int beamIndex = -1;
    int sourceId = -1;
    int dynamicVelocity = 0;
    bool beamedFromPrevious = false;
    bool beamedToNext = false;
    bool graceBeat = false;

    // Summary of the notes read into the beat: set when at least one note has it, never cleared.
    NXTabDuration tremoloPickingDuration;
    int hasTiedNote = 0;
    int harmonicType = 0;
    int slideType = 6;
    int deadNoteVelocity = 0;
    bool palmMute = false;
    bool harmonic = false;
    bool staccato = false;
    bool vibrato = false;
    bool tremoloPicking = false;
    bool slide = false;
    bool hammer = false;
    bool bend = false;
    bool ghostNote = false;
    bool deadNote = false;
    bool trill = false;
    bool accent = false;

    NXTabVoice& firstVoice() noexcept { return voices[0]; }
    const NXTabVoice& firstVoice() const noexcept { return voices[0]; }
};

/** One measure of one track. */
struct NXTabMeasure
{
    std::vector<NXTabBeat> beats; // first voice's beats in file order, then beats only the second voice starts
    std::vector<NXTabBeam> beams;
    std::vector<NXTabBeam> tupletGroups;
    NXTabMeasureHeader header; // copy of the song's header for this measure
    int x = 0;
    int sourceId = -1;
};

struct NXTabTrack
{
    int fretCount = 0;
    int number = 0;
    int capo = 0;
    bool percussion = false;
    bool twelveString = false;
    bool banjo = false;
    bool otherInstrument = false;
    juce::String name;
    std::vector<NXTabMeasure> measures;
    std::vector<NXTabString> strings;
    int port = 0;
    NXTabMidiChannel channel;
    int color = static_cast<int>(0xFFFF0000u);
    int width = 0;

    /** A track the player can play as a six-string guitar. */
    bool isPlayableGuitar() const noexcept
    {
        return !percussion && !twelveString && !banjo && !otherInstrument && !measures.empty() && strings.size() == 6;
    }
    /** Whether the instrument allows frets of 25 and more (drums, twelve-string, banjo). */
    bool allowsHighFrets() const noexcept { return percussion || twelveString || banjo; }
};

struct NXTabSong
{
    juce::String title, subtitle, artist, album, words, music, copyright, tabAuthor, instructions;
    int lyricTrack = 0;
    std::vector<NXTabLyricLine> lyrics;
    NXTabPageSetup pageSetup = NXTabPageSetup::defaults();
    juce::String tempoName;
    int tempo = 0;
    bool hideTempo = true;
    int key = 0;
    int octave = 0;
    std::vector<NXTabMeasureHeader> measureHeaders;
    int tripletFeel = 0;
    std::vector<NXTabTrack> tracks;

    /** Index of the first track the player can play, or −1. */
    int firstPlayableTrack() const noexcept;
};

/** A shown text without the model's one leading character (empty stays empty). */
juce::String displayText(const juce::String& modelText);
