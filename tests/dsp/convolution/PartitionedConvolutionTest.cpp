// The partitioned convolution against the plain sum it stands for, over every way a host can cut
// the signal into blocks, its transform against the discrete Fourier transform, and the amp
// stage's convolution taking a new response over on it; engines of one response sharing its spectra.

#include "dsp/convolution/PartitionedConvolution.h"
#include "dsp/convolution/ConvolutionProcessor.h"
#include <ZorvImpulseResponses.h>
#include <chrono>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace
{
std::vector<float> noise(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = u(random);
    return x;
}

/** A response whose tail decays, as a room's does, so late partitions carry small values. */
juce::AudioBuffer<float> decayingResponse(int channels, int length, int silence = 0)
{
    juce::AudioBuffer<float> h(channels, length);
    for (int c = 0; c < channels; ++c)
    {
        const auto x = noise(length, 11u + static_cast<unsigned>(c));
        for (int i = 0; i < length; ++i)
            h.setSample(c, i,
                        i < silence ? 0.0f
                                    : x[static_cast<size_t>(i)] * std::exp(-3.0f * static_cast<float>(i) / length));
    }
    return h;
}

std::vector<double> direct(const std::vector<float>& x, const float* h, int length)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t t = 0; t < x.size(); ++t)
        for (int k = 0; k < length && static_cast<size_t>(k) <= t; ++k)
            y[t] += static_cast<double>(h[k]) * x[t - static_cast<size_t>(k)];
    return y;
}
} // namespace

// A run of values taken through the stages that fit it gives each value to the bit what the whole
// transform gives it: the convolution schedules its steps so, and renders must not change.
TEST(StagedFft, RunsThroughTheStagesThatFitThemGiveTheWholeTransformToTheBit)
{
    for (const int n : { 8, 128, 2048, 32768 })
        for (const int run : { 8, 64, 512 })
        {
            if (run > n)
                continue;
            const StagedFft fft(n);
            const int stages = fft.getNumStages();
            auto re = noise(n, 3), im = noise(n, 4);
            auto runRe = re, runIm = im;
            int firstLocal = stages;
            while (firstLocal > 0 && fft.getGroupSize(firstLocal - 1, false) <= run)
                --firstLocal;
            fft.forward(re.data(), im.data());
            for (int stage = 0; stage < firstLocal; ++stage)
                fft.forwardStage(stage, 0, fft.getStageLength(stage, false), runRe.data(), runIm.data());
            for (int first = 0; first < n; first += run)
                fft.runStages(false, firstLocal, stages, first, run, runRe.data(), runIm.data());
            EXPECT_EQ(re, runRe) << n << " " << run;
            EXPECT_EQ(im, runIm) << n << " " << run;

            fft.inverse(re.data(), im.data());
            for (int first = 0; first < n; first += run)
                fft.runStages(true, 0, stages - firstLocal, first, run, runRe.data(), runIm.data());
            for (int stage = stages - firstLocal; stage < stages; ++stage)
                fft.inverseStage(stage, 0, fft.getStageLength(stage, true), runRe.data(), runIm.data());
            EXPECT_EQ(re, runRe) << n << " " << run;
            EXPECT_EQ(im, runIm) << n << " " << run;
        }
}

TEST(StagedFft, ForwardGivesTheTransformInBitReversedOrderAndInverseUndoesIt)
{
    constexpr int n = 64;
    StagedFft fft(n);
    auto re = noise(n, 1), im = noise(n, 2);
    const auto re0 = re, im0 = im;
    fft.forward(re.data(), im.data());
    for (int p = 0; p < n; ++p)
    {
        int k = 0;
        for (int bit = 0; bit < 6; ++bit)
            k |= ((p >> bit) & 1) << (5 - bit);
        std::complex<double> sum;
        for (int t = 0; t < n; ++t)
            sum += std::complex<double>(re0[static_cast<size_t>(t)], im0[static_cast<size_t>(t)]) *
                   std::polar(1.0, -2.0 * M_PI * k * t / n);
        EXPECT_NEAR(re[static_cast<size_t>(p)], sum.real(), 1e-4) << p;
        EXPECT_NEAR(im[static_cast<size_t>(p)], sum.imag(), 1e-4) << p;
        const int mirror = StagedFft::mirrorOf(p);
        int km = 0;
        for (int bit = 0; bit < 6; ++bit)
            km |= ((mirror >> bit) & 1) << (5 - bit);
        EXPECT_EQ(km, (n - k) % n) << p;
    }
    fft.inverse(re.data(), im.data());
    for (int t = 0; t < n; ++t)
    {
        EXPECT_NEAR(re[static_cast<size_t>(t)] / n, re0[static_cast<size_t>(t)], 1e-5);
        EXPECT_NEAR(im[static_cast<size_t>(t)] / n, im0[static_cast<size_t>(t)], 1e-5);
    }
}

struct Cut
{
    const char* name;
    int channels, responseChannels, responseLength;
    std::vector<int> blocks; // repeated until the signal ends
    bool inPlace;
    int silence = 0; // zeros in front of the response (a pre-delay)
};

class PartitionedConvolutionTest : public ::testing::TestWithParam<Cut>
{
};

TEST_P(PartitionedConvolutionTest, MatchesTheDirectSumWithoutLatency)
{
    const auto& cut = GetParam();
    // Small partitions (head 16, up to 256) so that a short test crosses every level many times.
    PartitionedConvolution convolution(16, 256);
    const auto h = decayingResponse(cut.responseChannels, cut.responseLength, cut.silence);
    convolution.load(h);
    constexpr int length = 6000;
    std::vector<std::vector<float>> x, y;
    for (int c = 0; c < cut.channels; ++c)
    {
        x.push_back(noise(length, 100u + static_cast<unsigned>(c)));
        // A burst, then silence: the output stays exactly silent until the response begins.
        if (cut.silence > 0)
            std::fill(x.back().begin() + 100, x.back().end(), 0.0f);
        y.emplace_back(length, 0.0f);
    }
    for (int done = 0, b = 0; done < length; ++b)
    {
        const int n = std::min(cut.blocks[static_cast<size_t>(b) % cut.blocks.size()], length - done);
        const float* in[2] = { x[0].data() + done, x[static_cast<size_t>(cut.channels - 1)].data() + done };
        float* out[2] = { y[0].data() + done, y[static_cast<size_t>(cut.channels - 1)].data() + done };
        if (cut.inPlace)
        {
            for (int c = 0; c < cut.channels; ++c)
                std::copy_n(in[c], n, out[c]);
            convolution.process(out, out, cut.channels, n);
        }
        else
            convolution.process(in, out, cut.channels, n);
        done += n;
    }
    for (int c = 0; c < cut.channels; ++c)
    {
        const auto expected = direct(x[static_cast<size_t>(c)], h.getReadPointer(std::min(c, h.getNumChannels() - 1)),
                                     cut.responseLength);
        for (int t = 0; t < cut.silence; ++t)
            ASSERT_EQ(y[static_cast<size_t>(c)][static_cast<size_t>(t)], 0.0f) << "channel " << c << ", sample " << t;
        for (int t = 0; t < length; ++t)
            ASSERT_NEAR(y[static_cast<size_t>(c)][static_cast<size_t>(t)], expected[static_cast<size_t>(t)], 2e-4)
                << "channel " << c << ", sample " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, PartitionedConvolutionTest,
                         ::testing::Values(Cut { "OneSampleBlocks", 2, 2, 3000, { 1 }, false },
                                           Cut { "BlocksOfTheHeadSize", 2, 2, 3000, { 16 }, false },
                                           Cut { "RaggedBlocks", 2, 2, 3000, { 7, 300, 1, 64, 33, 1024 }, false },
                                           Cut { "InPlace", 2, 2, 3000, { 100, 5 }, true },
                                           Cut { "MonoSignal", 1, 2, 3000, { 50 }, false },
                                           Cut { "MonoResponseFeedsBothSides", 2, 1, 3000, { 256 }, false },
                                           Cut { "ResponseShorterThanTheHead", 2, 2, 10, { 3, 40 }, false },
                                           Cut { "ResponseEndingInsideALevel", 2, 2, 333, { 17 }, false },
                                           Cut { "ResponseBehindSilence", 2, 2, 3000, { 64, 1 }, false, 1700 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PartitionedConvolution, ResetForgetsTheInputAndAnEmptyResponseIsSilent)
{
    PartitionedConvolution convolution(16, 64);
    std::vector<float> left(500, 1.0f), right(500, 1.0f);
    float* io[2] = { left.data(), right.data() };
    convolution.process(io, io, 2, 500);
    EXPECT_EQ(left[499], 0.0f) << "nothing loaded";

    convolution.load(decayingResponse(2, 400));
    std::fill(left.begin(), left.end(), 1.0f);
    convolution.process(io, io, 2, 500);
    convolution.reset();
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    convolution.process(io, io, 2, 500);
    for (float v : left)
        ASSERT_EQ(v, 0.0f);
}

TEST(ConvolutionSpectra, EnginesOfOneResponseShareOneSetOfSpectraUntilTheLastLetsGo)
{
    int builds = 0;
    const auto build = [&builds]
    {
        ++builds;
        return std::make_unique<ConvolutionSpectra>();
    };
    const auto h = decayingResponse(2, 500);
    ConvolutionSpectra::Key key { ConvolutionSpectra::hashSamples(h.getReadPointer(0), 500, 1u), 500, 2, 16, 64, 4 };
    auto first = ConvolutionSpectra::obtain(key, build);
    // Instances load on threads of their own: all of them get the one set, made once.
    std::vector<std::shared_ptr<const ConvolutionSpectra>> others(4);
    std::vector<std::thread> loaders;
    for (auto& other : others)
        loaders.emplace_back([&] { other = ConvolutionSpectra::obtain(key, build); });
    for (auto& loader : loaders)
        loader.join();
    for (const auto& other : others)
        EXPECT_EQ(other, first);
    EXPECT_EQ(builds, 1);

    auto otherKey = key;
    otherKey.length = 499;
    EXPECT_NE(ConvolutionSpectra::obtain(otherKey, build), first) << "another response has spectra of its own";
    EXPECT_EQ(builds, 2);

    first.reset();
    others.clear();
    ConvolutionSpectra::obtain(key, build);
    EXPECT_EQ(builds, 3) << "the last holder freed them";
}

TEST(PartitionedConvolution, SoundAfterALongSilenceIsTheSoundOfAFreshStartToTheBit)
{
    // An engine that idles through silence must come back with exactly what it would have computed:
    // here, what a fresh engine computes for the same input at the same alignment (16384 is a
    // multiple of every partition and of the input ring).
    const auto h = decayingResponse(2, 3000, 200);
    PartitionedConvolution idled(16, 256), fresh(16, 256);
    idled.load(h);
    fresh.load(h);
    const auto run = [](PartitionedConvolution& engine, std::vector<float> x, bool ragged)
    {
        std::vector<float> left = x, right = std::move(x);
        juce::FloatVectorOperations::multiply(right.data(), -0.5f, static_cast<int>(right.size()));
        const int sizes[] = { 7, 300, 1, 64, 1024 };
        for (int done = 0, b = 0; done < static_cast<int>(left.size()); ++b)
        {
            const int n = std::min(ragged ? sizes[b % 5] : 512, static_cast<int>(left.size()) - done);
            float* io[2] = { left.data() + done, right.data() + done };
            engine.process(io, io, 2, n);
            done += n;
        }
        return left;
    };
    auto before = noise(16384, 5u);
    std::fill(before.begin() + 2000, before.end(), 0.0f);
    const auto tail = run(idled, before, false);
    for (size_t t = 12000; t < tail.size(); ++t)
        ASSERT_EQ(tail[t], 0.0f) << t;
    auto after = noise(6000, 6u);
    std::fill_n(after.begin(), 37, 0.0f);
    std::fill(after.begin() + 3000, after.end(), 0.0f);
    const auto resumed = run(idled, after, true);
    const auto expected = run(fresh, after, true);
    for (size_t t = 0; t < after.size(); ++t)
        ASSERT_EQ(resumed[t], expected[t]) << t;
}

TEST(ConvolutionProcessor, ARequestedResponseTakesOverAndThenPlaysAsItsOwnProcessorDoes)
{
    ConvolutionProcessor cabinet(ZorvIR::_57Deluxe4212_wav, ZorvIR::_57Deluxe4212_wavSize);
    ConvolutionProcessor reference(ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize);
    for (auto* p : { &cabinet, &reference })
    {
        p->setSampleRate(48000.0f);
        p->setMaximumBlockSize(64);
    }
    cabinet.request(ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize);
    EXPECT_FALSE(cabinet.isRequestLoaded());
    std::vector<float> left(64), right(64);
    float* io[2] = { left.data(), right.data() };
    // The loader builds the response in the background; the audio thread never waits for it.
    for (int block = 0; block < 5000 && !cabinet.isRequestLoaded(); ++block)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        cabinet.process(64, io);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(cabinet.isRequestLoaded());

    // Once the crossfade has ended, an impulse sounds as through the response's own processor (to a
    // rounding: the two engines' partitions fall at other times).
    std::vector<float> refLeft(64), refRight(64);
    float* ref[2] = { refLeft.data(), refRight.data() };
    for (int block = 0; block < 100; ++block)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        std::fill(refLeft.begin(), refLeft.end(), 0.0f);
        std::fill(refRight.begin(), refRight.end(), 0.0f);
        if (block == 0)
            left[0] = right[0] = refLeft[0] = refRight[0] = 1.0f;
        cabinet.process(64, io);
        reference.process(64, ref);
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_NEAR(left[static_cast<size_t>(i)], refLeft[static_cast<size_t>(i)], 1e-6f) << block << ", " << i;
            ASSERT_NEAR(right[static_cast<size_t>(i)], refRight[static_cast<size_t>(i)], 1e-6f) << block << ", " << i;
        }
    }
}

TEST(ConvolutionProcessor, OneBuiltAtPreparationPlaysTheLatestRequestFromItsFirstBlock)
{
    // The plug-in's: a host that only scans the instance never pays for the engine, and a response
    // asked for before the preparation (a restored cabinet) is the one built, with no crossfade.
    ConvolutionProcessor deferred(ZorvIR::_57Deluxe4212_wav, ZorvIR::_57Deluxe4212_wavSize,
                                  AmpProcessor::Build::atPreparation);
    ConvolutionProcessor direct(ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize);
    deferred.request(ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize);
    deferred.reset();
    EXPECT_FALSE(deferred.isRequestLoaded());
    for (auto* p : { &deferred, &direct })
    {
        p->setSampleRate(48000.0f);
        p->setMaximumBlockSize(64);
    }
    EXPECT_TRUE(deferred.isRequestLoaded());
    std::vector<float> left(64), right(64), refLeft(64), refRight(64);
    float* io[2] = { left.data(), right.data() };
    float* ref[2] = { refLeft.data(), refRight.data() };
    for (int block = 0; block < 100; ++block)
    {
        for (auto* channel : { &left, &right, &refLeft, &refRight })
            std::fill(channel->begin(), channel->end(), block == 0 ? 0.5f : 0.0f);
        deferred.process(64, io);
        direct.process(64, ref);
        ASSERT_EQ(left, refLeft) << block;
        ASSERT_EQ(right, refRight) << block;
    }
}

TEST(ConvolutionProcessor, AnOfflineRenderTakesUpEachResponseAtTheSameSampleHoweverBusyTheLoaderIs)
{
    // Offline the audio thread waits for what it asked for: a cabinet chosen while the previous
    // choice still fades in plays from the block after that fade, even when the loader is still
    // building another processor's hall as the fade ends; every export of the session is the same.
    constexpr int block = 64;
    const int fadeBlocks = static_cast<int>(std::ceil(ConvolutionProcessor::crossfadeSeconds * 48000.0 / block));
    const auto input = noise(3 * fadeBlocks * block, 21u);
    auto render = [&](bool busyLoader)
    {
        ConvolutionProcessor cabinet(ZorvIR::_57Deluxe4212_wav, ZorvIR::_57Deluxe4212_wavSize);
        ConvolutionProcessor neighbour(ZorvIR::_57Deluxe572_wav, ZorvIR::_57Deluxe572_wavSize);
        for (auto* p : { &cabinet, &neighbour })
        {
            p->setSampleRate(48000.0f);
            p->setMaximumBlockSize(block);
        }
        std::vector<float> out(input.size());
        for (int b = 0; b < 3 * fadeBlocks; ++b)
        {
            if (b == 0)
                cabinet.request(ZorvIR::_65Twin4212_wav, ZorvIR::_65Twin4212_wavSize);
            if (b == 2)
                cabinet.request(ZorvIR::_65Twin572_wav, ZorvIR::_65Twin572_wavSize);
            if (busyLoader && b == fadeBlocks - 1) // the block whose end ends the first fade
                neighbour.request(ZorvIR::LargeHall01L_wav, ZorvIR::LargeHall01L_wavSize);
            cabinet.awaitRequestOffline();
            float* io = out.data() + b * block;
            std::copy_n(input.begin() + b * block, block, io);
            cabinet.process(block, io);
        }
        EXPECT_TRUE(cabinet.isRequestLoaded());
        return out;
    };
    const auto idle = render(false);
    for (int run = 0; run < 3; ++run)
    {
        const auto busy = render(true);
        const auto differs = std::mismatch(busy.begin(), busy.end(), idle.begin()).first - busy.begin();
        ASSERT_EQ(differs, static_cast<long>(busy.size())) << "run " << run << " differs from sample " << differs;
    }
}
