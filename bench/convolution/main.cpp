// zorv-bench-convolution: what the amp stage's convolutions cost (two cabinet microphones and the
// room, each stereo, as the amp module runs them, on the partitioned engine the reverb uses too),
// beside JUCE's uniform convolution doing the same work with JUCE's own transforms and with FFTW's,
// in one run.
//
//   zorv-bench-convolution [--instances [COUNT]]
//
// Prints nanoseconds per stereo frame at 48 kHz for host blocks of 1, 16, 64, 256 and 512 frames,
// the best of five runs over one second of noise. The FFTW figures come from a twin of this program
// (zorv-bench-convolution-fftw) whose copy of JUCE's DSP module takes its transforms from libfftw3f;
// this program runs it and prints its line after its own. The product keeps JUCE's transforms:
// JUCE's FFTW path frees memory inside its transforms, on the audio thread.
//
// --instances [COUNT] measures instead what the convolutions of COUNT instances (16 unless given) cost
// each against one instance's: the memory they cycle through grows with the count, and with it the
// share that comes from beyond the core's own cache.

#include <ZorvImpulseResponses.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <juce_dsp/juce_dsp.h>
#ifndef ZORV_BENCH_TWIN
#include "dsp/convolution/ConvolutionProcessor.h"
#include "dsp/convolution/PartitionedConvolution.h"
#endif

namespace
{
constexpr double rate = 48000.0;
const int blockSizes[] = { 1, 16, 64, 256, 512 };
using Block = std::function<void(int n, float* const* channels)>;

struct Response
{
    const void* data;
    int size;
};

/** The amp module's default convolutions: a microphone on each of two cabinets, and the room. */
const Response responses[] = { { ZorvIR::_57Deluxe4212_wav, ZorvIR::_57Deluxe4212_wavSize },
                               { ZorvIR::_65Twin572_wav, ZorvIR::_65Twin572_wavSize },
                               { ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize } };

double nsPerFrame(const Block& block, int blockSize)
{
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    juce::Random random(1);
    float* channels[2] = { left.data(), right.data() };
    const int blocks = std::max(1, static_cast<int>(rate) / blockSize);
    double best = 1e30;
    for (int run = 0; run < 5; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = random.nextFloat() - 0.5f;
            block(blockSize, channels);
        }
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ns / (static_cast<double>(blocks) * blockSize));
    }
    return best;
}

/** JUCE's zero-latency uniform convolution prepared for the host's block, one per response. */
Block juceUniform(int blockSize)
{
    auto convolutions = std::make_shared<std::vector<std::unique_ptr<juce::dsp::Convolution>>>();
    for (const auto& response : responses)
    {
        auto& convolution = *convolutions->emplace_back(std::make_unique<juce::dsp::Convolution>());
        convolution.loadImpulseResponse(response.data, static_cast<size_t>(response.size),
                                        juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                        juce::dsp::Convolution::Normalise::yes);
        convolution.prepare({ rate, static_cast<juce::uint32>(blockSize), 2 });
    }
    return [convolutions](int n, float* const* channels)
    {
        for (auto& convolution : *convolutions)
        {
            juce::dsp::AudioBlock<float> block(channels, 2, static_cast<size_t>(n));
            convolution->process(juce::dsp::ProcessContextReplacing<float>(block));
        }
    };
}

void printRow(const char* name, const std::function<Block(int)>& make)
{
    std::printf("%-44s", name);
    for (int blockSize : blockSizes)
        std::printf(" %9.1f", nsPerFrame(make(blockSize), blockSize));
    std::printf("\n");
}

#ifndef ZORV_BENCH_TWIN
/** The amp stage: our convolution processors, told the host's largest block. */
Block cabinetStage(int blockSize)
{
    auto processors = std::make_shared<std::vector<std::unique_ptr<ConvolutionProcessor>>>();
    for (const auto& response : responses)
    {
        auto& processor =
            *processors->emplace_back(std::make_unique<ConvolutionProcessor>(response.data, response.size));
        processor.setSampleRate(static_cast<float>(rate));
        processor.setMaximumBlockSize(blockSize);
    }
    return [processors](int n, float* const* channels)
    {
        for (auto& processor : *processors)
            processor->process(n, channels);
    };
}

/** A stereo response of `length` samples: noise that dies away by 60 dB. */
juce::AudioBuffer<float> decayingNoise(int length)
{
    juce::AudioBuffer<float> response(2, length);
    juce::Random random(2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            response.setSample(c, i, (random.nextFloat() - 0.5f) * std::pow(0.001f, static_cast<float>(i) / length));
    return response;
}

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/** The convolutions of one instance playing: the reverb's and a cabinet's, on responses of their
    default lengths (2 s and 50 ms at 48 kHz); the cost depends on the lengths alone. Instances of
    one process share the responses' spectra, as the plug-in's do. */
class InstanceConvolutions
{
public:
    explicit InstanceConvolutions(const std::vector<juce::AudioBuffer<float>>& responses)
    {
        for (const auto& response : responses)
            engines.emplace_back(std::make_unique<PartitionedConvolution>())->load(response);
    }

    void process(const float* const* input, int n)
    {
        for (auto& engine : engines)
            engine->process(input, output, 2, n);
    }

private:
    std::vector<std::unique_ptr<PartitionedConvolution>> engines;
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);
    float* output[2] = { left.data(), right.data() };
};

/** One instance's convolutions against each of `count` instances', at 64-frame blocks on one core, in
    turns as zorv-bench-scan --turns-at measures the whole plug-in: the first plays a second alone,
    then all play as long in CPU, 60 times; the first blocks of each part refill the caches untimed. */
void printInstances(int count)
{
    constexpr int block = 64, turns = 60;
    const std::vector<juce::AudioBuffer<float>> responses { decayingNoise(96000), decayingNoise(2400) };
    std::vector<std::unique_ptr<InstanceConvolutions>> instances;
    for (int k = 0; k < count; ++k)
        instances.push_back(std::make_unique<InstanceConvolutions>(responses));
    std::vector<float> noise(1 << 16);
    juce::Random random(1);
    for (auto& value : noise)
        value = random.nextFloat() - 0.5f;
    size_t at = 0;
    const auto play = [&](int playing, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            for (int k = 0; k < playing; ++k)
            {
                at = (at + 2 * block) % (noise.size() - 2 * block);
                const float* input[2] = { noise.data() + at, noise.data() + at + block };
                instances[static_cast<size_t>(k)]->process(input, block);
            }
    };
    const auto timed = [&](int playing, int blocks)
    {
        const double start = processCpuSeconds();
        play(playing, blocks);
        return (processCpuSeconds() - start) / (static_cast<double>(playing) * blocks * block) * 1e9;
    };
    play(count, static_cast<int>(2.0 * rate) / block);
    const int oneBlocks = static_cast<int>(rate) / block, allBlocks = std::max(2, oneBlocks / count);
    std::vector<double> one, all, ratios;
    for (int turn = 0; turn < turns; ++turn)
    {
        play(1, oneBlocks / 8);
        one.push_back(timed(1, oneBlocks - oneBlocks / 8));
        play(count, 1);
        all.push_back(timed(count, allBlocks - 1));
        ratios.push_back(all.back() / one.back());
    }
    std::printf("reverb and cabinet convolutions at 64 frames, in turns on one core: 1 instance %.1f ns per "
                "frame, each of %d %.1f; median of the turns' ratios %.2fx\n",
                median(one), count, median(all), median(ratios));
}

void runTwin()
{
    juce::ChildProcess twin;
    if (!twin.start(ZORV_TWIN, juce::ChildProcess::wantStdOut))
    {
        std::printf("(the twin %s did not start)\n", ZORV_TWIN);
        return;
    }
    std::printf("%s", twin.readAllProcessOutput().toRawUTF8());
}
#endif
} // namespace

int main(int argc, char* argv[])
{
#ifndef ZORV_BENCH_TWIN
    if (argc > 1 && std::strcmp(argv[1], "--instances") == 0)
    {
        printInstances(argc > 2 ? std::max(1, std::atoi(argv[2])) : 16);
        return 0;
    }
#else
    juce::ignoreUnused(argc, argv);
#endif
#ifdef ZORV_BENCH_TWIN
    printRow("JUCE uniform convolution, FFTW", juceUniform);
#else
    std::printf("ns per stereo frame at %.0f Hz (three stereo convolutions)\n%-44s", rate, "host block");
    for (int blockSize : blockSizes)
        std::printf(" %9d", blockSize);
    std::printf("\n");
    printRow("amp stage (cabinet, cabinet, room)", cabinetStage);
    printRow("JUCE uniform convolution, JUCE's FFT", juceUniform);
    runTwin();
#endif
    return 0;
}
