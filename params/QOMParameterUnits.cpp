#include "params/QOMParameterUnits.h"

namespace
{
struct UnitRun
{
    int firstId;
    int lastId;
    const char* unit;
};

constexpr UnitRun runs[] = {
    { 8, 8, "ms" },            // doubling width
    { 15, 15, "frets" },       // capo
    { 20, 20, "ms" },          // strum time
    { 23, 23, "ms" },          // mute depth
    { 25, 25, "ms" },          // strum time humanisation (all)
    { 26, 26, "%" },           // strum time humanisation (each)
    { 29, 29, "semitones" },   // chord bank transposition
    { 55, 55, "%" },           // tab velocity proportion
    { 58, 58, "%" },           // tab strum time proportion
    { 62, 63, "ms" },          // compressor attack and release
    { 65, 65, "dB" },          // compressor threshold
    { 70, 70, "dB" },          // compressor makeup
    { 71, 72, "ms" },          // compressor level detection
    { 74, 74, "dB" },          // EQ makeup
    { 83, 90, "Hz" },          // EQ band frequencies
    { 99, 106, "dB" },         // EQ band gains
    { 133, 134, "dB" },        // delay sends
    { 153, 158, "%" },         // delay feedback
    { 165, 170, "dB" },        // delay core volumes
    { 183, 194, "Hz" },        // delay high and low cuts
    { 200, 200, "ms" },        // reverb pre-delay
    { 201, 204, "dB" },        // reverb bass, treble, volume and send
    { 287, 287, "ms" },        // DI delay
    { 300, 305, "semitones" }, // string tuners
    { 311, 311, "semitones" }, // bend range
    { 320, 322, "ms" },        // sample start, attack and decay
    { 323, 323, "dB" },        // sustain level
    { 324, 324, "ms" },        // release
};
} // namespace

const char* QOMParameterUnits::unitOf(int id) noexcept
{
    for (const auto& run : runs)
        if (id >= run.firstId && id <= run.lastId)
            return run.unit;
    return "";
}
