#include "dsp/convolution/ConvolutionSpectra.h"
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

bool ConvolutionSpectra::Key::operator<(const Key& other) const noexcept
{
    return std::tie(hash, length, channels, headSize, largestPartition, growth) <
           std::tie(other.hash, other.length, other.channels, other.headSize, other.largestPartition, other.growth);
}

std::shared_ptr<const ConvolutionSpectra>
ConvolutionSpectra::obtain(const Key& key, const std::function<std::unique_ptr<ConvolutionSpectra>()>& build)
{
    static std::mutex lock;
    static std::map<Key, std::weak_ptr<const ConvolutionSpectra>> held;
    const std::lock_guard<std::mutex> guard(lock);
    auto& entry = held[key];
    if (auto spectra = entry.lock())
        return spectra;
    // Entries of responses nobody holds any more are dropped on the way.
    for (auto it = held.begin(); it != held.end();)
        it = it->second.expired() && &it->second != &entry ? held.erase(it) : std::next(it);
    std::shared_ptr<const ConvolutionSpectra> made = build();
    entry = made;
    return made;
}

std::uint64_t ConvolutionSpectra::hashSamples(const float* samples, int n, std::uint64_t hash) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return hash;
}
