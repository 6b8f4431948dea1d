// zorv-bench-dsp: the cost of the amp DSP building blocks, beside JUCE's own equivalent where one
// exists, in one run.
//
//   zorv-bench-dsp
//
// Prints nanoseconds per sample frame (stereo, 44.1 kHz) for blocks of 64 and 512 frames: our
// block, then JUCE's (same job, same settings) and their ratio. Each figure is the best of five
// runs over one second of noise (44100 frames). Blocks without a JUCE counterpart show "-".

#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/DspFilter.h"
#include "dsp/framework/CircularBuffer.h"
#include "dsp/framework/NXOverSamplingProcessor.h"
#include "dsp/framework/SwitchableNodes.h"
#include "dsp/shapers/Clippers.h"
#include "dsp/shapers/MultiBandDist.h"
#include <chrono>
#include <cstdio>
#include <functional>
#include <juce_dsp/juce_dsp.h>

namespace
{
// The literals 4410, 8820 and 308 further down are frame counts worked out by hand from this rate
// (0.1 s, 0.2 s and 7 ms), and the printed heading names it too, so changing it means changing
// those as well.
constexpr double rate = 44100.0;
using Block = std::function<void(int n, float* const* channels)>;

/** Best nanoseconds per frame over five runs of one second of audio each. */
double nsPerFrame(const Block& block, int blockSize)
{
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    // The fixed seed gives each measurement the same starting noise. It is made once, before any
    // clock is read, so the cost of the generator never enters a figure.
    juce::Random random(1);
    for (int i = 0; i < blockSize; ++i)
        left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = random.nextFloat() - 0.5f;
    float* channels[2] = { left.data(), right.data() };
    // Whole blocks only: 44100 / 64 gives 689 blocks and 44100 / 512 gives 86. The lower bound of
    // 1 keeps a block longer than a second from leaving nothing to time.
    const int blocks = std::max(1, static_cast<int>(rate) / blockSize);
    double best = 1e30;
    // The minimum is kept because other work on the machine can only add time to a run. The same
    // Block goes through all five runs, so its processor keeps its state from one run to the next.
    for (int run = 0; run < 5; ++run)
    {
        // steady_clock is monotonic, so an adjustment of the system time cannot distort a run. The
        // clock is read once around the whole run, not per block, which keeps its own cost out of
        // the figure.
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
            block(blockSize, channels);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        // Divides by the frames really processed, not by the nominal second: at 64 frames that is
        // 689 * 64 = 44096, at 512 it is 86 * 512 = 44032.
        best = std::min(best, ns / (static_cast<double>(blocks) * blockSize));
    }
    return best;
}

// One row of the table. It holds factories instead of ready Blocks, so building the list creates
// no processor: each one is constructed, outside the timed part, when main calls its factory, and
// goes away after its measurement.
struct Case
{
    const char* name;
    std::function<Block()> ours;
    // Printed only when the juce factory is set. Cases without a counterpart pass an empty text
    // here, and main prints dashes instead.
    const char* juceName;
    std::function<Block()> juce; // empty: no equivalent
};

juce::dsp::ProcessSpec spec(int blockSize)
{
    return { rate, static_cast<juce::uint32>(blockSize), 2 };
}

/** JUCE's stereo IIR cascade from a list of coefficient sets. */
Block juceCascade(juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>> sets, int blockSize)
{
    // Held through a shared_ptr because std::function copies its callable: every copy of the Block
    // then works on the same filters, and their state carries on from block to block.
    auto filters = std::make_shared<std::vector<juce::dsp::IIR::Filter<float>>>();
    // An IIR::Filter handles a single channel, so each side gets filters of its own. They are
    // stored channel by channel: with two sets, 0 and 1 are the left cascade, 2 and 3 the right.
    // Both sides refer to the same coefficient objects, which the filters keep alive by reference
    // count after the array is gone.
    for (int c = 0; c < 2; ++c)
        for (auto* set : sets)
            filters->emplace_back(set);
    for (auto& f : *filters)
        f.prepare({ rate, static_cast<juce::uint32>(blockSize), 1 });
    const size_t perChannel = static_cast<size_t>(sets.size());
    return [filters, perChannel](int n, float* const* x)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            // A one-channel view onto x[c], without a copy. The sections run in place, so each one
            // filters what the section before it wrote.
            juce::dsp::AudioBlock<float> block(&x[c], 1, static_cast<size_t>(n));
            juce::dsp::ProcessContextReplacing<float> context(block);
            for (size_t s = 0; s < perChannel; ++s)
                (*filters)[c * perChannel + s].process(context);
        }
    };
}

// Wraps a processor whose process takes the frame count and the channel pointers. Capturing the
// shared_ptr by value keeps the processor alive as long as the Block.
template <class T> Block processorBlock(std::shared_ptr<T> p)
{
    return [p](int n, float* const* x) { p->process(n, x); };
}

std::vector<Case> cases(int blockSize)
{
    std::vector<Case> list;
    list.push_back({ "4x oversampler (up, down)",
                     []
                     {
                         // The oversampler is given a plain pointer to inner, so the closure below
                         // holds inner as well to keep it alive between calls.
                         auto inner = std::make_shared<AmpProcessor>();
                         auto os = std::make_shared<NXOverSamplingProcessor>(inner.get());
                         return Block([inner, os](int n, float* const* x) { os->process(n, x); });
                     },
                     "dsp::Oversampling",
                     [blockSize]
                     {
                         // The first 2 is the channel count, the second the number of doubling
                         // stages: 2^2 = 4x. The final true asks for the higher filter quality.
                         auto os = std::make_shared<juce::dsp::Oversampling<float>>(
                             2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
                         // Allocates the buffers for blocks of up to this length, so it has to
                         // come before the first processSamplesUp.
                         os->initProcessing(static_cast<size_t>(blockSize));
                         return Block(
                             [os](int n, float* const* x)
                             {
                                 juce::dsp::AudioBlock<float> block(x, 2, static_cast<size_t>(n));
                                 // The upsampled block that this returns is not touched: going
                                 // straight back down times the resampling filters alone.
                                 os->processSamplesUp(block);
                                 os->processSamplesDown(block);
                             });
                     } });
    list.push_back({ "biquad peak",
                     []
                     {
                         auto f = std::make_shared<BiquadFilter>();
                         f->prepare(rbjPeak, static_cast<float>(rate), 1000.0f, 1.0f, 6.0f);
                         return processorBlock(f);
                     },
                     "dsp::IIR::Filter",
                     [blockSize]
                     {
                         // makePeakFilter takes the gain as a linear factor, not in decibels: 2.0
                         // is about 6.02 dB. It yields one second-order section, so the cascade
                         // has one filter per channel.
                         juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>> sets;
                         sets.add(juce::dsp::IIR::Coefficients<float>::makePeakFilter(rate, 1000.0f, 0.7071f, 2.0f));
                         return juceCascade(sets, blockSize);
                     } });
    list.push_back({ "Butterworth low-pass order 4",
                     []
                     {
                         auto f = std::make_shared<Dsp::LowPassSmoothed>(2048);
                         auto p = f->getDefaultParams();
                         p[1] = 4;
                         p[2] = 1000;
                         f->setParams(p);
                         return processorBlock(f);
                     },
                     "dsp::IIR::Filter x2",
                     [blockSize]
                     {
                         // An order-4 Butterworth design comes back as two second-order sections,
                         // hence "x2" in the name: juceCascade builds four filters, two per side.
                         return juceCascade(juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod(
                                                1000.0f, rate, 4),
                                            blockSize);
                     } });
    list.push_back({ "Butterworth low-pass gliding",
                     []
                     {
                         auto f = std::make_shared<Dsp::LowPassSmoothed>(2048);
                         auto p = f->getDefaultParams();
                         f->setParams(p);
                         auto count = std::make_shared<int>(0);
                         return Block(
                             [f, p, count](int n, float* const* x) mutable
                             {
                                 // A new glide starts only when the last one has finished, and
                                 // this is checked once per block, so a glide ending inside a
                                 // block leaves the rest of that block steady.
                                 if (f->getRemainingTransitionSamples() == 0)
                                 {
                                     // The counter is raised first, so the first glide heads for
                                     // 3000, the second for 1000, and so on in turn.
                                     p[2] = (++*count % 2) ? 3000.0 : 1000.0;
                                     f->setParams(p);
                                 }
                                 f->process(n, x);
                             });
                     },
                     "",
                     {} });
    list.push_back({ "ramped gain (always ramping)",
                     []
                     {
                         auto g = std::make_shared<NXAmpGain>();
                         return Block(
                             [g](int n, float* const* x)
                             {
                                 // The target alternates between 1.0 and 0.5. Comparing with 0.75,
                                 // midway between them, avoids testing floats for equality.
                                 if (!g->isSmoothing())
                                     g->setTargetValue(g->getTargetValue() > 0.75f ? 0.5f : 1.0f);
                                 g->process(n, x);
                             });
                     },
                     "SmoothedValue::applyGain",
                     []
                     {
                         auto g = std::make_shared<juce::SmoothedValue<float>>(1.0f);
                         // 4410 steps make a ramp of 0.1 s. At 64 frames it ends in the 69th
                         // block, 58 frames in, and the remaining 6 frames hold the target until
                         // the next block starts a new ramp.
                         g->reset(4410);
                         return Block(
                             [g](int n, float* const* x)
                             {
                                 if (!g->isSmoothing())
                                     g->setTargetValue(g->getTargetValue() > 0.75f ? 0.5f : 1.0f);
                                 // One ramp for both channels, as ours: ramp a gain buffer, then apply it.
                                 float gains[4096];
                                 // getNextValue moves the ramp on by one step, so it is called
                                 // once per frame, not once per channel. The array limits n to
                                 // 4096 frames; main uses 64 and 512.
                                 for (int i = 0; i < n; ++i)
                                     gains[i] = g->getNextValue();
                                 juce::FloatVectorOperations::multiply(x[0], gains, n);
                                 juce::FloatVectorOperations::multiply(x[1], gains, n);
                             });
                     } });
    list.push_back({ "soft clip x/(1+|x|)", [] { return processorBlock(std::make_shared<ANModel>()); },
                     "dsp::WaveShaper",
                     [blockSize]
                     {
                         auto w = std::make_shared<juce::dsp::WaveShaper<float, float (*)(float)>>();
                         // A lambda without captures converts to the plain function pointer the
                         // shaper is declared with. The divisor is at least 1, so silence gives 0,
                         // and 0.5 gives 0.5 / 1.5 = 0.333.
                         w->functionToUse = [](float v) { return v / (std::abs(v) + 1.0f); };
                         w->prepare(spec(blockSize));
                         return Block(
                             [w](int n, float* const* x)
                             {
                                 juce::dsp::AudioBlock<float> block(x, 2, static_cast<size_t>(n));
                                 w->process(juce::dsp::ProcessContextReplacing<float>(block));
                             });
                     } });
    list.push_back(
        { "CMModel table clipper", [] { return processorBlock(std::make_shared<CMModel>(-20.0f)); }, "", {} });
    list.push_back({ "CMModelARSmooth",
                     [] { return processorBlock(std::make_shared<CMModelARSmooth>(-12.0f, 0.01f, 0.1f, 8000.0f)); },
                     "",
                     {} });
    list.push_back({ "CMHKModel hard clip", [] { return processorBlock(std::make_shared<CMHKModel>(0.2f)); }, "", {} });
    list.push_back({ "RovanModel", [] { return processorBlock(std::make_shared<RovanModel>()); }, "", {} });
    list.push_back({ "MultiBandDist 3 bands",
                     []
                     {
                         // Each band has a model of its own, so no model is run for two bands.
                         // MultiBandDist receives plain pointers, which is why the Block captures
                         // all three beside it.
                         auto a = std::make_shared<RovanModel>(), b = std::make_shared<RovanModel>(),
                              c = std::make_shared<RovanModel>();
                         auto d = std::make_shared<MultiBandDist>();
                         // Neighbouring bands meet at the same edges, 700 and 3000; moving one
                         // edge means changing it in two calls.
                         d->addBandCompressor(a.get(), 20, 700);
                         d->addBandCompressor(b.get(), 700, 3000);
                         d->addBandCompressor(c.get(), 3000, 20000);
                         return Block([a, b, c, d](int n, float* const* x) { d->process(n, x); });
                     },
                     "",
                     {} });
    list.push_back({ "switch: hold + crossfade",
                     []
                     {
                         auto a = std::make_shared<AmpProcessor>(), b = std::make_shared<AmpProcessor>();
                         auto s = std::make_shared<SwitchableNodes>(std::vector<AmpProcessor*> { a.get(), b.get() });
                         s->selectNode(0);
                         // Frames since the last switch. The test runs once per block and the
                         // excess is dropped, so the real interval is a whole number of blocks:
                         // 138 * 64 = 8832 frames, or 18 * 512 = 9216.
                         auto done = std::make_shared<int>(0);
                         return Block(
                             [a, b, s, done](int n, float* const* x)
                             {
                                 // A new switch as soon as one has held and faded (0.2 s): always switching.
                                 if ((*done += n) >= 8820)
                                 {
                                     *done = 0;
                                     // 1 - selected flips between 0 and 1, which works only while
                                     // the list has exactly two nodes.
                                     s->selectNode(1 - s->getSelected());
                                 }
                                 s->process(n, x);
                             });
                     },
                     "",
                     {} });
    list.push_back({ "7 ms stereo delay",
                     []
                     {
                         auto line = std::make_shared<CircularBufferStereo>(static_cast<float>(rate), 0.007f);
                         return Block([line](int n, float* const* x) { line->process(n, x); });
                     },
                     "dsp::DelayLine",
                     [blockSize]
                     {
                         auto line = std::make_shared<juce::dsp::DelayLine<float>>(2048);
                         line->prepare(spec(blockSize));
                         // 7 ms at 44.1 kHz is 308.7 frames; the whole part is used, so the read
                         // position needs no interpolation between samples. It must stay within
                         // the 2048 frames the line was built for.
                         line->setDelay(308.0f);
                         return Block(
                             [line](int n, float* const* x)
                             {
                                 juce::dsp::AudioBlock<float> block(x, 2, static_cast<size_t>(n));
                                 line->process(juce::dsp::ProcessContextReplacing<float>(block));
                             });
                     } });
    return list;
}
} // namespace

int main()
{
    // Flushes denormals to zero on this thread until main returns. Decaying filter tails would
    // otherwise reach such tiny values, which many processors handle far more slowly, and the
    // timings would show that instead of the algorithm.
    juce::ScopedNoDenormals noDenormals;
    std::printf("ns per stereo frame at 44.1 kHz (best of 5 runs over 1 s of audio)\n");
    // The column widths repeat those of the two row formats below; change all three together.
    std::printf("%-6s %-32s %10s   %-26s %10s %8s\n", "block", "ours", "ns", "JUCE", "ns", "ratio");
    // The list is built anew for each size because the JUCE factories capture the block size to
    // prepare their processors with it.
    for (const int blockSize : { 64, 512 })
        for (const auto& c : cases(blockSize))
        {
            const double ours = nsPerFrame(c.ours(), blockSize);
            if (!c.juce)
            {
                std::printf("%-6d %-32s %10.2f   %-26s %10s %8s\n", blockSize, c.name, ours, "-", "-", "-");
                continue;
            }
            const double theirs = nsPerFrame(c.juce(), blockSize);
            // The ratio is our time over JUCE's: 5 ns against 10 ns prints 0.50, so below 1 ours
            // is the faster.
            std::printf("%-6d %-32s %10.2f   %-26s %10.2f %8.2f\n", blockSize, c.name, ours, c.juceName, theirs,
                        ours / theirs);
        }
    return 0;
}
