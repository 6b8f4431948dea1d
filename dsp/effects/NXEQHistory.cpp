/*
 * Turns audio blocks into smoothed spectrum frames and peak values for a display. updateHistory
 * passes channel 0 to the pre or post input buffer; once capture reports a full hop, analyse
 * transforms that buffer in place, resamples the bins onto the display points, blends them with
 * the previous frame and publishes the result in the matching ring, from which getHistoryData
 * reads. interpolator.reInit must run before the input buffers are made, because they take their
 * size from it.
 */
#include "dsp/effects/NXEQHistory.h"
#include <cmath>

namespace
{
constexpr float minFreqInLog10 = 1.30103f, maxFreqInLog10 = 4.30103f;

// The size grows with the rate so that a bin stays about 22 Hz wide: 44100 / 2048 = 21.5 Hz, 96000
// / 4096 = 23.4 Hz. A rate that matches no case, such as 64000, gets 8192.
int fftSizeFor(float rate) noexcept
{
    const auto near = [rate](float r) { return std::abs(rate - r) < 0.1f; };
    if (rate < 44100.0f - 0.1f)
        return 1024;
    if (near(44100.0f) || near(48000.0f))
        return 2048;
    if (near(88200.0f) || near(96000.0f))
        return 4096;
    return 8192;
}
} // namespace

// The buffer holds 2 * n floats because JUCE's real-only transform works in place and needs that
// room for its complex output.
FFTInputBuffer::FFTInputBuffer(float rate, int n)
    : samples(static_cast<size_t>(2 * n), 0.0f), hop(static_cast<int>(rate / 15.0f)), fftSize(n)
{
}

bool FFTInputBuffer::capture(const float* x, int n) noexcept
{
    // t is the position in the hop after this block. At 44100 Hz, H = 2940 and N = 2048, so the
    // first 892 samples of a hop lie before the window and are only counted.
    const int H = hop, N = fftSize, t = count + n;
    if (t <= H - N)
    {
        count = t;
        return false;
    }
    if (t > H)
    {
        const int o = t - H;
        const int k = std::min(n - o, N);
        if (k > 0)
            std::copy(x + n - k, x + n, samples.begin() + (N - k));
        count = o < H ? o : 0;
        return true;
    }
    // w is how much of the window is filled after this block. From count 800, 512 samples give t =
    // 1312 and w = 420, so the last 420 go to the start of the window; the next 512 follow on at
    // 420.
    const int w = t - (H - N);
    const int k = std::min(w, n);
    std::copy(x + n - k, x + n, samples.begin() + (w - k));
    if (t == H)
    {
        count = 0;
        return true;
    }
    count = t;
    return false;
}

FFTBuffer::FFTBuffer(int points, int slotCount, double initial)
    : numSlots(slotCount),
      slots(static_cast<size_t>(slotCount), std::vector<double>(static_cast<size_t>(points), initial)),
      numPoints(points)
{
}

std::vector<double>* FFTBuffer::freeSlot() noexcept
{
    // One slot stays empty so that equal indices can only mean an empty ring; four slots hold at
    // most three waiting frames.
    const int w = writeIndex.load(), r = readIndex.load();
    return (w + 1) % numSlots == r ? nullptr : &slots[static_cast<size_t>(w)];
}

bool FFTBuffer::read(std::vector<EQHistoryData>& out) noexcept
{
    const int r = readIndex.load();
    if (r == writeIndex.load())
        return false;
    const auto& slot = slots[static_cast<size_t>(r)];
    const size_t n = std::min(out.size(), slot.size());
    for (size_t i = 0; i < n; ++i)
        out[i].magnitude = static_cast<float>(slot[i]);
    // Moving the index only after the copy keeps the writer off this slot while it is being read.
    readIndex.store((r + 1) % numSlots);
    return true;
}

void FFTResultInterpolator::reInit()
{
    fftSize = fftSizeFor(sampleRate);
    fft = std::make_unique<juce::dsp::FFT>(static_cast<int>(std::log2(fftSize)));
    window = std::make_unique<juce::dsp::WindowingFunction<float>>(
        static_cast<size_t>(fftSize), juce::dsp::WindowingFunction<float>::blackmanHarris, true);
    hertzPerBin = sampleRate / static_cast<float>(fftSize);
    binsPerHertz = 1.0f / hertzPerBin;
    pointFrequencies.resize(static_cast<size_t>(numPoints));
    pointBins.resize(static_cast<size_t>(numPoints));
    // The grid is even in log10: 3 / 500 = 0.006 per step, about 1.4 % in frequency. numPoints
    // must be at least 2 for the division.
    const float step = (maxFreqInLog10 - minFreqInLog10) / static_cast<float>(numPoints - 1);
    float e = minFreqInLog10;
    for (int k = 0; k < numPoints; ++k, e += step)
    {
        pointFrequencies[static_cast<size_t>(k)] = std::pow(10.0f, e);
        pointBins[static_cast<size_t>(k)] =
            static_cast<int>(std::floor(pointFrequencies[static_cast<size_t>(k)] * binsPerHertz));
    }
    crossoverBin = static_cast<int>(static_cast<float>(crossoverFrequency) * binsPerHertz);
}

NXEQHistory::NXEQHistory() : leftLevel(50.0f, -70.0f, 0.00031622776f), rightLevel(50.0f, -70.0f, 0.00031622776f)
{
    interpolator.reInit();
    preInput = std::make_unique<FFTInputBuffer>(44100.0f, interpolator.fftSize);
    postInput = std::make_unique<FFTInputBuffer>(44100.0f, interpolator.fftSize);
    scratch.resize(static_cast<size_t>(numPoints));
    preRing = std::make_unique<FFTBuffer>(numPoints, 4, 1e-12);
    postRing = std::make_unique<FFTBuffer>(numPoints, 4, 1e-12);
    preDisplay.assign(static_cast<size_t>(numPoints), 0.0);
    postDisplay.assign(static_cast<size_t>(numPoints), 0.0);
    magnitudes.reserve(static_cast<size_t>(8192 / 2 + 1));
    // The largest crossover bin (5 kHz at the rates with the finest bins) and a margin.
    spline.reserve(static_cast<size_t>(8192 / 2 + 1));
}

void NXEQHistory::setAnalyserSampleRate(float rate)
{
    if (interpolator.sampleRate != rate)
    {
        interpolator.sampleRate = rate;
        interpolator.reInit();
    }
    // Made again even at an unchanged rate, which drops a partly collected window.
    preInput = std::make_unique<FFTInputBuffer>(rate, interpolator.fftSize);
    postInput = std::make_unique<FFTInputBuffer>(rate, interpolator.fftSize);
    attackDetector.setSampleRate(rate);
    releaseDetector.setSampleRate(rate);
}

void NXEQHistory::updateLevels(const float* const* x, int numChannels, int start, int n) noexcept
{
    if (numChannels != 1 && numChannels != 2)
        return;
    for (int i = start; i < start + n; ++i)
    {
        leftLevel.runningPeak = std::max(leftLevel.runningPeak, x[0][i]);
        if (numChannels == 2)
            rightLevel.runningPeak = std::max(rightLevel.runningPeak, x[1][i]);
        // The counter runs on across blocks and serves both channels, so left and right values are
        // inserted at the same sample.
        if (++levelCounter < leftLevel.getSamplesPerValue())
            continue;
        levelCounter = 0;
        leftLevel.insert();
        if (numChannels == 2)
            rightLevel.insert();
    }
}

void NXEQHistory::updateHistory(const float* const* x, int numChannels, int start, int n, bool pre) noexcept
{
    if (levelsOn && !pre)
        updateLevels(x, numChannels, start, n);
    if (!spectrumOn.load(std::memory_order_relaxed) || numChannels < 1)
        return;
    auto& input = pre ? *preInput : *postInput;
    if (input.capture(x[0] + start, n))
        analyse(input, pre ? preDisplay : postDisplay, pre ? *preRing : *postRing);
}

void NXEQHistory::analyse(FFTInputBuffer& input, std::vector<double>& display, FFTBuffer& ring) noexcept
{
    // With no free slot the frame is dropped before the costly transform, and display keeps its
    // last state.
    auto* slot = ring.freeSlot();
    if (slot == nullptr)
        return;
    const int N = input.fftSize;
    float* data = input.samples.data();
    interpolator.window->multiplyWithWindowingTable(data, static_cast<size_t>(N));
    interpolator.fft->performRealOnlyForwardTransform(data, true);
    // Bin 0 is overwritten with a tiny value so that a DC offset does not lift the low end of the
    // curve.
    data[0] = 1e-14f;
    data[1] = 0.0f;
    const int c = interpolator.crossoverBin;
    magnitudes.resize(static_cast<size_t>(c + 1));
    // This check has to precede any change to display: the smoothing feeds each frame into the
    // next, so a NaN would stay there for good.
    for (int j = 0; j <= c; ++j)
    {
        const float m = std::hypot(data[2 * j], data[2 * j + 1]);
        // A NaN or an infinity in the signal has no spectrum to show: such a frame is dropped.
        if (!std::isfinite(m))
            return;
        magnitudes[static_cast<size_t>(j)] = m;
    }
    if (!spline.fit(magnitudes.data(), magnitudes.size(), 0.0, static_cast<double>(interpolator.hertzPerBin)))
        return;
    for (int k = 0; k < numPoints; ++k)
    {
        const float f = interpolator.pointFrequencies[static_cast<size_t>(k)];
        // The transform yields bins up to N / 2. At 32000 Hz a bin is 31.25 Hz, so 20 kHz would
        // need about bin 640 and is held at 512.
        const int bin = std::min(interpolator.pointBins[static_cast<size_t>(k)], N / 2);
        scratch[static_cast<size_t>(k)] = f <= static_cast<float>(interpolator.crossoverFrequency)
                                              ? static_cast<float>(spline(f))
                                              : std::hypot(data[2 * bin], data[2 * bin + 1]);
    }
    const double a = attackDetector.getCoeff(), r = releaseDetector.getCoeff();
    for (size_t i = 0; i < scratch.size(); ++i)
    {
        const double fresh = scratch[i], old = display[i];
        // k is the weight of the new value: with k = 0.25, a point rising from 1 to 2 shows 1.25.
        const double k = fresh > old ? a : r;
        (*slot)[i] = fresh * k + old * (1.0 - k);
    }
    display = *slot;
    ring.publish();
}

bool NXEQHistory::getHistoryData(std::vector<EQHistoryData>& pre, std::vector<EQHistoryData>& post) noexcept
{
    // Both reads run before the test, since a short-circuited || would leave the post frame
    // waiting whenever a pre frame arrived.
    const bool gotPre = preRing->read(pre);
    const bool gotPost = postRing->read(post);
    return gotPre || gotPost;
}
