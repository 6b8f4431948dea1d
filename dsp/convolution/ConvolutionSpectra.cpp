/*
 * Lets engines that load equal responses share one set of spectra, looked up in a function-static
 * table by content hash and sizes.
 */
#include "dsp/convolution/ConvolutionSpectra.h"
#include "dsp/framework/SharedTable.h"
#include <cstring>
#include <tuple>

bool ConvolutionSpectra::Key::operator<(const Key& other) const noexcept
{
    // Every field takes part: two keys that differ in an omitted one would compare as equal and
    // share spectra of the wrong layout.
    return std::tie(hash, length, channels, headSize, largestPartition, growth) <
           std::tie(other.hash, other.length, other.channels, other.headSize, other.largestPartition, other.growth);
}

std::shared_ptr<const ConvolutionSpectra>
ConvolutionSpectra::obtain(const Key& key, const std::function<std::unique_ptr<ConvolutionSpectra>()>& build)
{
    static SharedTable<Key, ConvolutionSpectra> table;
    return table.obtain(key, build);
}

std::uint64_t ConvolutionSpectra::hashSamples(const float* samples, int n, std::uint64_t hash) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        // Bits are hashed, so 0.0 and -0.0 differ.
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return hash;
}
