#pragma once
// The read-only half of a loaded convolution: each level's partition spectra and its transform.
// Every instance that loads the same response at the same rate (the reverb's halls, the cabinets'
// microphones and the room) gets the same one, held once per process: the process-wide table
// hands it out by the response's content and the engine's sizes, and it goes with its last holder.
//
//   instance A ─┐
//   instance B ─┼─▶ shared_ptr<const ConvolutionSpectra> ─▶ spectra, transforms (read only)
//   instance C ─┘   per instance: input spectra, ring, sums, outputs
//
// Threads: obtain runs where engines load (never the audio thread) and may run on several threads
// at once; what it returns is only read, so audio threads of several instances share it freely.

#include "dsp/convolution/StagedFft.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct ConvolutionSpectra
{
    /** Per level: its transform and its partitions' spectra, in the engine's layout. */
    std::vector<std::unique_ptr<const StagedFft>> transforms;
    std::vector<std::vector<float>> partitions;

    /** What identifies a response: its samples and length, and the engine's partitioning. */
    struct Key
    {
        std::uint64_t hash = 0;
        int length = 0, channels = 0, headSize = 0, largestPartition = 0, growth = 0;
        bool operator<(const Key& other) const noexcept;
    };

    /** The spectra for the key: the ones held already, or those build makes (under the table's
        lock, so that instances loading the same response at once compute it once). */
    static std::shared_ptr<const ConvolutionSpectra>
    obtain(const Key& key, const std::function<std::unique_ptr<ConvolutionSpectra>()>& build);
    /** A 64-bit hash of samples (FNV-1a over their bits), to be chained across channels. */
    static std::uint64_t hashSamples(const float* samples, int n, std::uint64_t hash) noexcept;
};
