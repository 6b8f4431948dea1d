/*
 * Runs a processor tree through an AmpChain and counts the allocations, frees and mutex locks made
 * while blocks are processed. For each pair of rate and block size, run() builds a new tree,
 * prepares the chain, then alternates between posting changes and calling countBlock(), which
 * turns counting on around process() alone. A second thread keeps changing one clipper's threshold
 * meanwhile. The tallies add up over the blocks, reportRun() prints them with the recorded stacks,
 * and checkAmpChains() returns the sum over the runs.
 */
#include "AmpChainRealtime.h"
#include "AudioThreadCounter.h"
#include "dsp/framework/AmpChain.h"
#include "dsp/framework/CircularBuffer.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"
#include "dsp/framework/SwitchableAmpProcessor.h"
#include "dsp/framework/SwitchableNodes.h"
#include "dsp/shapers/Clippers.h"
#include "dsp/shapers/MultiBandDist.h"
#include <atomic>
#include <iomanip>
#include <iostream>
#include <juce_core/juce_core.h>
#include <thread>

namespace
{
class StereoDelay : public AmpProcessor
{
public:
    void process(int n, float* const* x) noexcept override { line.process(n, x); }
    void process(int n, float* x) noexcept override
    {
        for (int i = 0; i < n; ++i)
            x[i] = monoLine.process(x[i]);
    }
    // Each process() overload has its own delay line, so a mono call leaves the stereo line's
    // contents as they were, and the other way round.
    CircularBufferStereo line { 44100.0f, 0.007f };
    CircularBufferMono monoLine { 44100.0f, 0.007f };
};

/** Every kind of node, knob-linked the way the models link them, behind a bypass. */
class EveryNodeAmp : public SwitchableAmpProcessor
{
public:
    EveryNodeAmp()
    {
        hp.createHPF(44100.0f, 80.0f, 0.0f, 2);
        hp.addFreqControl(&tone, GainHelperV2(0, 5, 10, 40, 80, 300));
        peak.createPeakFilter(44100.0f, 800.0f, 1.0f, 0.0f);
        peak.addGainControl(&tone, GainHelperV2(0, 5, 10, -6, 0, 6));
        lp.createLPF(44100.0f, 6000.0f, 0.0f, 4);
        lp.addQControl(&tone, GainHelperV2(0, 5, 10, 0.7f, 1, 3));
        softClip.addInputGainControl(&drive, GainHelperV2(0, 5, 10, -12, 0, 24));
        hardClip.addOutputGainControl(&drive, GainHelperV2(0, 5, 10, 6, 0, -6));
        rovan.addDistControl(&drive, GainHelperV2(0, 5, 10, -1, 0, 0));
        // The three clippers are not added as sub-processors themselves: bands gets their models,
        // and oversampled wraps bands. The ranges adjoin at 700 and 3000.
        bands.addBandCompressor(&softClip.getModel(), 20.0f, 700.0f);
        bands.addBandCompressor(&hardClip.getModel(), 700.0f, 3000.0f);
        bands.addBandCompressor(&rovan.getModel(), 3000.0f, 20000.0f);
        for (auto* p :
             std::initializer_list<AmpProcessor*> { &pre, &hp, &peak, &oversampled, &selector, &lp, &delay, &level })
            addSubProcessor(p);
        selector.selectNode(0);
    }

    // The cast holds because softClip is built with a CMModel; giving it another kind of model
    // means changing this too.
    CMModel& softClipModel() noexcept { return static_cast<CMModel&>(softClip.getModel()); }

    // Declared before the nodes that take their addresses, so the controls are built before those
    // nodes and destroyed after them.
    SingleValueControl drive { 5.0f }, tone { 5.0f };
    NXAmpGainWrap pre { &drive, GainHelperV2(0, 5, 10, -12, 0, 12) };
    NXAmpFilter hp, peak, lp;
    NXAmpCompressorWrap softClip { std::make_unique<CMModel>(-12.0f) };
    NXAmpCompressorWrap hardClip { std::make_unique<CMHKModel>(0.5f) };
    NXAmpCompressorWrap rovan { std::make_unique<RovanModel>() };
    MultiBandDist bands;
    NXOverSamplingProcessor oversampled { &bands };
    CMModelARSmooth smoothClip { -6.0f, 0.01f, 0.1f, 8000.0f };
    CMHKModelARSmooth smoothHardClip { -9.0f, 0.02f, 0.2f, true, 9000.0f };
    ANModel soft;
    SwitchableNodes selector { { &smoothClip, &smoothHardClip, &soft } };
    StereoDelay delay;
    MasterControl level { GainHelperV2(0, 5, 10, -18, 0, 9), 5.0f };
};

/** Rebuilds the soft clipper's curve table from its own thread, as the parameter thread does. */
class ThresholdMover
{
public:
    // The thread starts inside the initialiser list, so thread must stay the last member: model
    // and stopping have to be ready before run() reads them.
    explicit ThresholdMover(CMModel& target) : model(target), thread([this] { run(); }) {}
    ~ThresholdMover()
    {
        stopping = true;
        thread.join();
    }

private:
    void run()
    {
        for (int k = 0; !stopping; ++k)
        {
            // Steps from -6 down to -35 and starts over: k = 29 gives -35, k = 30 gives -6 again.
            model.setThreshold(-6.0f - static_cast<float>(k % 30));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    CMModel& model;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

constexpr int blocksPerRun = 3000;

long run(double rate, int blockSize)
{
    EveryNodeAmp amp;
    AmpChain chain(amp);
    // A block size of 0 stands for varying sizes: the buffers hold 1024 samples and each block
    // takes 1 to 1024 of them.
    const int maximum = blockSize > 0 ? blockSize : 1024;
    chain.prepareToPlay(rate, maximum);
    chain.post<&SwitchableAmpProcessor::setEnabled>(amp, 1.0f);
    // Seeding from the rate and maximum gives a combination the same random numbers each time it
    // is run.
    juce::Random random(static_cast<juce::int64>(rate) + maximum);
    std::vector<float> left(static_cast<size_t>(maximum)), right(static_cast<size_t>(maximum));
    float* channels[2] = { left.data(), right.data() };
    // Declared after amp, so its destructor joins the thread before the model it writes to is
    // destroyed.
    ThresholdMover mover(amp.softClipModel());
    AudioThreadCounts total;
    for (int block = 0; block < blocksPerRun; ++block)
    {
        const int n = blockSize > 0 ? blockSize : 1 + random.nextInt(maximum);
        for (int i = 0; i < n; ++i)
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = random.nextFloat() * 2 - 1;
        chain.post<&SingleValueControl::setValue>(amp.drive, random.nextFloat() * 10);
        chain.post<&SingleValueControl::setValue>(amp.tone, random.nextFloat() * 10);
        if (block % 50 == 0)
            chain.post<&SwitchableNodes::selectNode>(amp.selector, static_cast<float>(random.nextInt(3)));
        // Posts 1 at block 0, 0 at block 170 and 1 again at block 340, so enabled and bypassed
        // stretches alternate.
        if (block % 170 == 0)
            chain.post<&SwitchableAmpProcessor::setEnabled>(amp, static_cast<float>(block % 340 == 0));
        if (block % 90 == 0)
            chain.post<&MasterControl::setExtraGain>(amp.level, static_cast<float>(block % 180 == 0));
        countBlock(chain, n, channels, block % 7 == 0 ? 1 : 2, total);
    }
    return reportRun(rate, blockSize, blocksPerRun, total, "amp chain: every node kind");
}
} // namespace

void countBlock(AmpChain& chain, int n, float* const* channels, int numChannels, AudioThreadCounts& total)
{
    // The counts are cleared for each block but the recorded stacks are not, so reportRun() gets
    // the first ones of the whole run.
    threadCounts() = {};
    {
        CountingScope audioThread;
        chain.process(n, channels, numChannels);
    }
    const auto counts = threadCounts();
    total.allocations += counts.allocations;
    total.frees += counts.frees;
    total.locks += counts.locks;
}

long reportRun(double rate, int blockSize, int blocks, const AudioThreadCounts& total, const char* what)
{
    std::cout << std::setw(7) << rate << std::setw(7) << (blockSize > 0 ? std::to_string(blockSize) : "1-1024")
              << std::setw(8) << blocks << std::setw(13) << total.allocations << std::setw(7) << total.frees
              << std::setw(7) << total.locks << "  (" << what << ")" << std::endl;
    // Taking the stacks also empties their store, which leaves room for the next run's findings.
    for (const auto& stack : takeFindingStacks())
        std::cout << stack;
    return total.total();
}

long checkAmpChains()
{
    long findings = 0;
    for (const auto& [rate, blockSize] : ratesAndBlocks({ 44100.0, 48000.0, 96000.0 }, { 1, 64, 512, 4096, 0 },
                                                        { { 44100.0, 1 }, { 48000.0, 4096 }, { 96000.0, 0 } }))
        findings += run(rate, blockSize);
    return findings;
}
