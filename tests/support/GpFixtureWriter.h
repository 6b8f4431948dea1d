#pragma once
// Writes small Guitar Pro 3, 4 and 5 files and GPX containers for the edge cases real files do not
// show (forged counts, odd durations, frets out of range, ties, repeats). Only what the cases need:
// no effects beyond ties, plain tracks with a chosen flag byte, one or two voices.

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
};

struct Track
{
    int flags = 0; // bit 0 drums, bit 1 twelve-string, bit 2 banjo
    std::vector<int> tuning { 64, 59, 55, 50, 45, 40 };
    int channel = 1;
};

struct Song
{
    juce::String version = "FICHIER GUITAR PRO v3.00";
    juce::String title;
    int tempo = 120;
    std::vector<Track> tracks { Track {} };
    std::vector<Measure> measures;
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
