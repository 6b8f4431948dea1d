#pragma once
// Hands one chord slot's value from the threads that edit the bank (pages, file loads, the host's
// parameter calls) to the audio thread, which plays its own copy; and the other way, the chord the
// audio thread strums to the pages, which read it without taking it. The value travels packed in one
// atomic word: posting never waits, taking neither waits nor allocates (the names come back from
// the constant name tables, short enough for the string's own room), and a later post replaces one
// not yet taken, since only the newest chord matters.

#include "music/NXChordV1.h"
#include "music/NXConstants.h"
#include <algorithm>
#include <atomic>
#include <cstdint>

class NXChordMailbox
{
public:
    /** Any thread: leaves the chord for the next take. */
    void post(const NXChordV1& chord) noexcept { word.store(pack(chord), std::memory_order_release); }

    /** Drops a chord posted and not taken yet (its slot was written since by the taker itself). */
    void clear() noexcept { word.store(0, std::memory_order_relaxed); }

    /** Audio thread: copies the chord posted since the last take into chord; false when none. */
    bool take(NXChordV1& chord) noexcept
    {
        if (word.load(std::memory_order_relaxed) == 0)
            return false;
        const auto packed = word.exchange(0, std::memory_order_acquire);
        if (packed == 0)
            return false;
        unpack(packed, chord);
        return true;
    }

    /** Copies the chord posted last and leaves it there; false when none is posted. */
    bool peek(NXChordV1& chord) const noexcept
    {
        const auto packed = word.load(std::memory_order_acquire);
        if (packed == 0)
            return false;
        unpack(packed, chord);
        return true;
    }

private:
    // Bits: 0 posted, 1-4 root + 1, 5-9 type + 1, 10-11 voicing, 12-22 preset index + 64,
    // then six frets + 1 of 6 bits each (a fret is -1..24).
    static constexpr int fretShift = 23, fretBits = 6;

    static uint64_t field(int value, int offset, int bits, int shift) noexcept
    {
        const int limit = (1 << bits) - 1;
        return static_cast<uint64_t>(std::clamp(value + offset, 0, limit)) << shift;
    }
    static int read(uint64_t packed, int bits, int shift, int offset) noexcept
    {
        return static_cast<int>((packed >> shift) & ((uint64_t { 1 } << bits) - 1)) - offset;
    }

    static uint64_t pack(const NXChordV1& chord) noexcept
    {
        uint64_t packed = 1;
        packed |= field(indexOfName(NOTE_NAMES, chord.root), 1, 4, 1);
        packed |= field(indexOfName(CHORD_TYPE_NAMES, chord.type), 1, 5, 5);
        packed |= field(chord.voicing, 0, 2, 10);
        packed |= field(chord.presetIndex, 64, 11, 12);
        for (size_t s = 0; s < chord.frets.size(); ++s)
            packed |= field(chord.frets[s], 1, fretBits, fretShift + static_cast<int>(s) * fretBits);
        return packed;
    }

    static void unpack(uint64_t packed, NXChordV1& chord) noexcept
    {
        chord.root = nameAt(NOTE_NAMES, read(packed, 4, 1, 1));
        chord.type = nameAt(CHORD_TYPE_NAMES, read(packed, 5, 5, 1));
        chord.voicing = read(packed, 2, 10, 0);
        chord.presetIndex = read(packed, 11, 12, 64);
        for (size_t s = 0; s < chord.frets.size(); ++s)
            chord.frets[s] = read(packed, fretBits, fretShift + static_cast<int>(s) * fretBits, 1);
    }

    std::atomic<uint64_t> word { 0 };
};
