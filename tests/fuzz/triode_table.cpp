// A plate-current table file sits in a cache folder where anything may damage it: its reader must
// never trust a count or read past the data, and a grid it accepts must interpolate finitely.
#include "FuzzEnvironment.h"
#include "dsp/circuits/TriodeWdf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes(data, size);
    if (auto tree = interpolator3d_node::loadTable(bytes))
    {
        triodecc_d3_interpolator::Cell cell;
        for (double x : { -1e9, 0.0, 1.7, 250.0, 1e9 })
            if (const auto* grid = tree->findGrid(x, x, x))
                grid->interpolate(x, x, x, cell);
    }
    return 0;
}
