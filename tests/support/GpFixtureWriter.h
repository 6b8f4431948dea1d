#pragma once
// Writes small Guitar Pro 3, 4 and 5 files and GPX containers for the edge cases real files do not
// show (forged counts, odd durations, frets out of range, ties, repeats). Only what the cases need:
// no note effects beyond ties, tracks with a chosen flag byte, one or two voices; version 5 files may
// also carry what songs of many instruments hold (lyrics, directions, markers, key changes, beat
// texts, mix table changes with their sound blocks, empty second-voice beats, tracks of their own).

#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>

namespace gpfixture
{
struct Note
{
    int string = 1; // 1 = highest
    int fret = 0;
    bool tied = false;
};

struct Beat
{
    int durationByte = 0; // −2 whole ... 0 quarter, 1 eighth ...
    bool dotted = false;
    int tuplet = 0; // 0: none
    std::vector<Note> notes;
    int status = -1;     // the status byte (0 empty, 2 rest); −1: none
    juce::String text;   // a beat text when not empty
    int mixTempo = -1;   // version 5: a mix table change to this tempo, with its sound blocks; −1: none
    int bareStrings = 0; // string-mask bits written with no note after them (bit 6 = string 1)
};

struct Measure
{
    int numerator = 0;   // 0: keep the running one
    int denominator = 0; // 0: keep the running one
    bool repeatOpen = false;
    int repeatClose = -1; // the byte written, −1: none
    int ending = -1;      // the byte written, −1: none
    std::vector<Beat> beats;
    std::vector<Beat> secondVoice; // version 5 only
    int beatCount = -1;            // the count written; −1: beats.size()
    juce::String marker;           // a marker when not empty
    int keySignature = -100;       // a key change to this many sharps (negative: flats); −100: none
};

struct Track
{
    int flags = 0; // bit 0 drums, bit 1 twelve-string, bit 2 banjo
    std::vector<int> tuning { 64, 59, 55, 50, 45, 40 };
    int channel = 1;
    juce::String name; // empty: "Track n"
    /** Per measure, this track's beats and second voice; empty: every track plays the measures' own. */
    std::vector<std::pair<std::vector<Beat>, std::vector<Beat>>> measures;
};

struct LyricLine
{
    int startingMeasure = 1;
    juce::String text;
};

struct Song
{
    juce::String version = "FICHIER GUITAR PRO v3.00";
    juce::String title;
    int tempo = 120;
    std::vector<Track> tracks { Track {} };
    std::vector<Measure> measures;
    int lyricTrack = 0;            // versions 4 and 5
    std::vector<LyricLine> lyrics; // up to five
    std::vector<int> directions;   // version 5: the 19 bar numbers of the signs and jumps (−1: none)
};

/** The bytes of a version 3, 4 or 5 file (by the version text's major number). */
std::vector<uint8_t> write(const Song& song);

/** A file-system image (without magic) holding the named files, each in its own sectors. */
std::vector<uint8_t> gpxImage(const std::vector<std::pair<juce::String, std::vector<uint8_t>>>& files);
/** A stored ("BCFS") container around an image. */
std::vector<uint8_t> storedContainer(const std::vector<uint8_t>& image);
/** A compressed ("BCFZ") container around an image, in literal blocks only. */
std::vector<uint8_t> compressedContainer(const std::vector<uint8_t>& image);

/** Writes bits most significant first, as the GPX bit stream reads them. */
class BitWriter
{
public:
    void bits(int value, int count, bool highFirst);
    void byte(uint8_t value) { bits(value, 8, true); }
    std::vector<uint8_t> finish() const { return out; }

private:
    std::vector<uint8_t> out;
    int used = 8;
};
} // namespace gpfixture
