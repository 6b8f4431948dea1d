// zorv-bench-convolution: what the amp stage's convolutions cost (two cabinet microphones and the
// room, each stereo, as the amp module runs them, on the partitioned engine the reverb uses too),
// beside JUCE's uniform convolution doing the same work with JUCE's own transforms and with FFTW's,
// in one run.
//
//   zorv-bench-convolution
//
// Prints nanoseconds per stereo frame at 48 kHz for host blocks of 1, 16, 64, 256 and 512 frames,
// the best of five runs over one second of noise. The FFTW figures come from a twin of this program
// (zorv-bench-convolution-fftw) whose copy of JUCE's DSP module takes its transforms from libfftw3f;
// this program runs it and prints its line after its own. The product keeps JUCE's transforms:
// JUCE's FFTW path frees memory inside its transforms, on the audio thread.

#include <ZorvImpulseResponses.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <juce_dsp/juce_dsp.h>
#ifndef ZORV_BENCH_TWIN
#include "dsp/convolution/ConvolutionProcessor.h"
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

int main()
{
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
