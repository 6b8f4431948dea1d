#include "music/NXUtility.h"

#include "music/NXConstants.h"

#include <algorithm>
#include <cmath>

int NXUtility::instanceCount = 0;
bool NXUtility::hasInited = false;
float PowerOf2_[2 * POWER_OF_2_CENTRE + 1];

// Marsaglia's xorshf96 starting values.
std::atomic<uint64_t> NXUtility::mx_ { 123456789 };
std::atomic<uint64_t> NXUtility::my_ { 362436069 };
std::atomic<uint64_t> NXUtility::mz_ { 521288629 };

void fillPowerOf2Table()
{
    constexpr int last = 2 * POWER_OF_2_CENTRE;
    for (int i = 0; i < last; ++i)
        PowerOf2_[i] = std::pow(2.0f, static_cast<float>(i - POWER_OF_2_CENTRE) / 1200.0f);
    // Two octaves up is stored exactly; single precision would leave it a hair off 4.
    PowerOf2_[last] = 4.0f;
}

float pitchRatio(float semitones) noexcept
{
    // Written so that NaN takes the direct path instead of indexing the table.
    if (!(semitones >= -24.0f && semitones <= 24.0f))
        return std::pow(2.0f, semitones / 12.0f);
    // The cast truncates toward zero, so +-0.019 semitones give +-1 cent.
    return PowerOf2_[static_cast<int>(semitones * 100.0f) + POWER_OF_2_CENTRE];
}

std::string NXUtility::getNoteName(int note)
{
    constexpr int firstNoteOfOctaveZero = 24;
    const int fromOctaveZero = note - firstNoteOfOctaveZero;
    const int pitchClass = ((fromOctaveZero % 12) + 12) % 12;
    const int octave = (fromOctaveZero - pitchClass) / 12;
    return NOTE_NAMES[static_cast<std::size_t>(pitchClass)] + std::to_string(octave) + "(" + std::to_string(note) + ")";
}

uint64_t NXUtility::xorshf96() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    uint64_t x = mx_.load(relaxed);
    const uint64_t y = my_.load(relaxed);
    const uint64_t z = mz_.load(relaxed);
    x ^= x << 16;
    x ^= x >> 5;
    x ^= x << 1;
    const uint64_t next = x ^ y ^ z;
    mx_.store(y, relaxed);
    my_.store(z, relaxed);
    mz_.store(next, relaxed);
    return next;
}

// Both draw even for an empty range, so every call advances the shared state by one step.
int32_t NXUtility::randomSpread(int32_t range) noexcept
{
    const int64_t r = std::max<int64_t>(range, 0);
    return static_cast<int32_t>(static_cast<int64_t>(xorshf96() % static_cast<uint64_t>(2 * r + 1)) - r);
}

int32_t NXUtility::randomChoice(int32_t count) noexcept
{
    const uint64_t value = xorshf96();
    return count > 0 ? static_cast<int32_t>(value % static_cast<uint64_t>(count)) : 0;
}
