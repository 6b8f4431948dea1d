/*
 * Plays full-scale noise through a newly built amp and chain for each pair, posting control
 * changes before the block they precede is counted. Each run reports its own total, and the check
 * returns the sum.
 */
#include "MetalTrebleRealtime.h"
#include "AmpChainRealtime.h"
#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/framework/AmpChain.h"

namespace
{
using P = NXGuitarAmpTriple::ParamIndex;

long run(double rate, int blockSize)
{
    NXGuitarAmpTriple amp;
    AmpChain chain(amp);
    // This also divides the block count: varying sizes at 96000 Hz give 384000 / 1024 = 375
    // blocks, while 4096 at 48000 Hz gives 46, raised to 300.
    const int maximum = blockSize > 0 ? blockSize : 1024;
    chain.prepareToPlay(rate, maximum);
    juce::Random random(static_cast<juce::int64>(rate) + maximum);
    std::vector<float> left(static_cast<size_t>(maximum)), right(static_cast<size_t>(maximum));
    float* channels[2] = { left.data(), right.data() };
    // About four seconds of audio per run, at least a few hundred blocks.
    const int blocks = std::max(300, static_cast<int>(rate * 4) / maximum);
    AudioThreadCounts total;
    for (int block = 0; block < blocks; ++block)
    {
        const int n = blockSize > 0 ? blockSize : 1 + random.nextInt(maximum);
        for (int i = 0; i < n; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = random.nextFloat() * 2 - 1;
        if (block % 23 == 0)
            chain.post<&NXGuitarAmpTriple::Port::set>(amp.port(P::ChannelIndex), static_cast<float>(random.nextInt(3)));
        if (block % 31 == 0)
        {
            // Relies on the three mode indices lying 7 apart in ParamIndex: the draw adds 0, 7 or
            // 14 to Ch1Mode.
            const auto mode = static_cast<P>(P::Ch1Mode + 7 * random.nextInt(3));
            chain.post<&NXGuitarAmpTriple::Port::set>(amp.port(mode), static_cast<float>(random.nextInt(3)));
        }
        // Draws from 1 to numParams - 1, so index 0 is left out. If it hits the mode just posted,
        // this value is posted last.
        const auto knob = static_cast<P>(1 + random.nextInt(P::numParams - 1));
        chain.post<&NXGuitarAmpTriple::Port::set>(amp.port(knob), random.nextFloat() * 10);
        countBlock(chain, n, channels, block % 7 == 0 ? 1 : 2, total);
    }
    return reportRun(rate, blockSize, blocks, total, "Metal Treble: channel, voicing and knob changes");
}
} // namespace

long checkMetalTreble()
{
    long findings = 0;
    for (const auto& [rate, blockSize] : ratesAndBlocks({ 44100.0, 48000.0, 96000.0 }, { 1, 64, 512, 4096, 0 },
                                                        { { 44100.0, 1 }, { 48000.0, 4096 }, { 96000.0, 0 } }))
        findings += run(rate, blockSize);
    return findings;
}
