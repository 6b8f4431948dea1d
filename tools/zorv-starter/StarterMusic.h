#pragma once
// What the starter content plays: the eight strum patterns, the chord banks and the riffs, as plain
// values. Every note here is ours, written for the product's grids.

#include "music/NXRiff.h"
#include "music/NXSEQPattern.h"
#include <array>
#include <vector>

namespace starter
{
/** A chord of a bank slot: root (index into NOTE_NAMES), type (index into CHORD_TYPE_NAMES). */
struct BankChord
{
    int root;
    int type;
};

struct ChordBank
{
    const char* name;
    int category; // index into CATEGORIES
    int key;      // index into NOTE_NAMES
    std::array<BankChord, 24> chords;
};

/** A pattern with the name the browser shows and the slot file name it starts in. */
struct NamedPattern
{
    const char* name;
    NXSEQPattern pattern;
};

/** The eight patterns, slot 1 first. */
std::vector<NamedPattern> strumPatterns();

/** The banks; the first is the bank a new instance starts with. */
std::vector<ChordBank> chordBanks();

/** The riffs; each names itself. */
std::vector<NXRiff> riffs();
} // namespace starter
