#pragma once
// What a generated sample library holds: for each set, its groups with their zones (one note each:
// the voice module finds a zone only by its lowest note), velocity layers and cycles, and the
// recorded sound ("take") behind every sample.
//
// The common set ("ZORVCm") holds the slide-guitar groups 0-5; every selected set ("ZORVNk",
// "ZORVBt", "ZORVBg") holds all groups from 6 up that the guitar logic plays. A group of a string
// block is base - string (string 0 = low E); its zones cover frets 0-22 of that string in standard
// tuning (detuned strings and the capo still ask for these notes), the natural harmonics only their
// node notes (open string + 0, 7, 12, 16, 19). The effect and noise groups have one zone at note 0.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class ZorvSound
{
    Sustain,
    PalmMute,
    NaturalHarmonic,
    ArtificialHarmonic,
    Pop,
    Legato,
    SlideUp,
    SlideDown,
    SlideIn,
    SlideOut,
    SlideGuitar,
    ReleaseNoise,
    FretNoise,
    SilentPress,
    Scratch,
    HitTop,
    Slap,
    StrokeDown,
    StrokeUp,
    SilentStroke
};

struct ZorvFormat
{
    int channels = 1;
    int bytesPerSample = 2;
    bool looped = false;
    uint64_t cueFrames = 0;
};

struct ZorvGroupPlan
{
    int id = 0;
    std::string name;
    ZorvSound sound = ZorvSound::Sustain;
    int string = -1; // -1 for the groups played at note 0
    int variant = 0; // tells apart groups of one sound (scratch 1 and 2, stroke noise 1 and 2)
    std::vector<int> notes;
    int layers = 1;
    int cycles = 1;
    ZorvFormat format;
    bool hasPickAttack = false; // listed in the attack table
    bool tuningEnabled = false;
};

/** One sound to synthesise; samples that would sound alike share a take. */
struct ZorvTake
{
    ZorvSound sound = ZorvSound::Sustain;
    int variant = 0;
    int string = -1;
    int pitch = 0;  // the MIDI note the take sounds at its sample note (harmonics sound an octave up)
    int timbre = 0; // 0 hard, 1 soft
    int cycle = 0;
    int group = 0;
    int layer = 0;
    ZorvFormat format;

    std::string key(bool tagged) const;
};

class ZorvLibraryPlan
{
public:
    static const std::vector<std::string>& allSetNames();
    static bool isSetName(const std::string& name);

    /** The groups of a set; only the listed group ids when onlyGroups is not empty. */
    static std::vector<ZorvGroupPlan> groupsFor(const std::string& setName, const std::vector<int>& onlyGroups);

    /** The velocity range of a layer among layers, by the product's thresholds 95, 63 and 31. */
    static std::pair<int, int> velocityRange(int layers, int layer);

    /** The take of one sample and its detune in cents. Musical takes are shared by neighbouring
        notes (within two semitones) and by strings, the detune making up the difference; tagged takes
        are shared by all notes of a group, layer and cycle. */
    static std::pair<ZorvTake, int> takeFor(const ZorvGroupPlan& group, int note, int layer, int cycle, bool tagged);
};
