#pragma once
// The gain tables of the amps' clippers (AmpUtilities::ClipperCurve) at the thresholds their heads
// are built with, solved when the product is built (tools/zorv-clippertables writes the source):
// a host's first instance in a process would otherwise spend most of its creation finding roots.

#include <cstddef>

namespace SolvedClipperTables
{
/** One table, as LKTable holds it. */
struct Table
{
    float thresholdDb;
    double firstX, step, invStep;
    const double* values;
    size_t size;
};

/** The table solved for this threshold, or null when the build solved none for it. */
const Table* find(float thresholdDb);
} // namespace SolvedClipperTables
