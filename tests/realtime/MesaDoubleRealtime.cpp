/*
 * Feeds noise through one amp model per pair of rate and block size and sums what the counting
 * reports. The check first sets up the table cache, then each run builds and prepares a fresh amp
 * and chain, posts changes ahead of a block and has that block counted into the run's total.
 */
#include "MesaDoubleRealtime.h"
#include "AmpChainRealtime.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/circuits/TriodeTableCache.h"
#include "dsp/framework/AmpChain.h"

namespace
{
constexpr int blocksPerRun = 1500;

long run(double rate, int blockSize)
{
    NXGuitarAmpDouble amp;
    AmpChain chain(amp);
    // A block size of 0 means 1 to 1024 frames drawn per block, so 1024 is what the chain is
    // prepared for and the buffers hold.
    const int maximum = blockSize > 0 ? blockSize : 1024;
    chain.prepareToPlay(rate, maximum);
    juce::Random random(static_cast<juce::int64>(rate) + maximum);
    std::vector<float> left(static_cast<size_t>(maximum)), right(static_cast<size_t>(maximum));
    float* channels[2] = { left.data(), right.data() };
    // The knob draw in the loop uses nextInt(7), which must match the number of entries here.
    SingleValueControl* knobs[] = { &amp.channel1->gain,    &amp.channel1->treble, &amp.channel1->master,
                                    &amp.channel2->gain,    &amp.channel2->mid,    &amp.channel3->gain,
                                    &amp.channel3->presence };
    AudioThreadCounts total;
    for (int block = 0; block < blocksPerRun; ++block)
    {
        const int n = blockSize > 0 ? blockSize : 1 + random.nextInt(maximum);
        for (int i = 0; i < n; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = 0.3f * (random.nextFloat() * 2 - 1);
        chain.post<&SingleValueControl::setValue>(*knobs[random.nextInt(7)], random.nextFloat() * 10);
        if (block % 40 == 0)
            chain.post<&NXGuitarAmpDouble::selectChannel>(amp, static_cast<float>(random.nextInt(3)));
        // Channel 1 draws mode 0 or 1, the others 0 to 2. Every 200th block posts a channel
        // selection as well, ahead of the modes.
        if (block % 25 == 0)
        {
            chain.post<&MesaDouble3CH::DualRectifierCh1::setMode>(*amp.channel1, static_cast<float>(random.nextInt(2)));
            chain.post<&MesaDouble3CH::DualRectifierCh2::setMode>(*amp.channel2, static_cast<float>(random.nextInt(3)));
            chain.post<&MesaDouble3CH::DualRectifierCh3::setMode>(*amp.channel3, static_cast<float>(random.nextInt(3)));
        }
        countBlock(chain, n, channels, block % 7 == 0 ? 1 : 2, total);
    }
    return reportRun(rate, blockSize, blocksPerRun, total, "Mesa Double: channels, modes, knobs");
}
} // namespace

long checkMesaDouble()
{
    // Tables are not computed here (a few seconds of background work per rate): the stages solve
    // every sample, the costlier path.
    const auto folder = juce::File::createTempFile("realtime-tables");
    // Both settings are static and are not restored, so they stay in force for checks that run
    // later in the process.
    TriodeTableCache::cacheDirPath = folder.getFullPathName();
    TriodeTableCache::computeMissingTables = false;
    long findings = 0;
    for (const auto& [rate, blockSize] :
         ratesAndBlocks({ 44100.0, 96000.0 }, { 1, 512, 0 }, { { 44100.0, 1 }, { 96000.0, 0 } }))
        findings += run(rate, blockSize);
    return findings;
}
