#pragma once
#include <atomic>

// Process-wide helpers that every plug-in instance of a process shares: the instance counter,
// the pitch-ratio table, note labels and the random generator.
//
// Threads: instanceCount, hasInited and PowerOf2_ are written without locks, only by processor
// construction and destruction; hosts create and delete instances one at a time, and the table
// is filled before that instance does any audio or editor work. Afterwards PowerOf2_ is
// read-only and may be read from any thread. The random generator has no lock either: the audio
// thread and the message thread draw from the same state, and an interleaved draw only changes
// which numbers come out. Nothing here blocks; only getNoteName allocates.

#include <cstdint>
#include <string>

struct NXUtility
{
    /** Number of live processors: +1 at the end of construction, -1 during destruction. */
    static int instanceCount;
    /** Whether the pitch-ratio table has been filled in this process. */
    static bool hasInited;

    /** "C3(60)": the name, the octave (note 24 starts octave 0) and the note number. */
    static std::string getNoteName(int note);

    /** The xorshf96 state words, 64 bits wide as on the macOS build. Every instance's audio thread
        draws from them: relaxed atomics keep that free of data races, and two draws at the same
        moment may only repeat a number. */
    static std::atomic<uint64_t> mx_, my_, mz_;

    /** Advances the shared generator and returns its next value. */
    static uint64_t xorshf96() noexcept;
    /** A uniform integer in -range..+range. */
    static int32_t randomSpread(int32_t range) noexcept;
    /** A choice among count items: 0..count-1. */
    static int32_t randomChoice(int32_t count) noexcept;
};

/** Cents either side of the middle of PowerOf2_. */
inline constexpr int POWER_OF_2_CENTRE = 2400;

/** Pitch ratio per cent from -2400 to +2400, indexed by cents + 2400; zero until filled. */
extern float PowerOf2_[2 * POWER_OF_2_CENTRE + 1];

/** Fills PowerOf2_. */
void fillPowerOf2Table();

/** Pitch ratio of a shift of semitones: within two octaves through PowerOf2_, so that every voice
    and pitch module agrees to the cent; beyond that computed directly. */
float pitchRatio(float semitones) noexcept;
