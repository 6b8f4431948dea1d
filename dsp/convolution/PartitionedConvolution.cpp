#include "dsp/convolution/PartitionedConvolution.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace
{
/** Work per step, in butterflies: transform slices are cut to this size, bin ranges to twice it. */
constexpr int sliceButterflies = 1024;
constexpr int partitionsPerSweep = 4;
/** Values of a transform that one step takes through all the stages whose groups fit in them (4 KiB
    of both arrays): those stages touch the arrays once instead of once a stage. Between two of a
    job's steps a host runs every other instance's block, which evicts what the step left. */
constexpr int runValues = 512;

int channelOf(const juce::AudioBuffer<float>& response, int side) noexcept
{
    return std::min(side, response.getNumChannels() - 1);
}

/** One side's spectra meeting in a multiply sweep: input spectra x and partition spectra h, each
    `bins` real parts and, a stride further on, `bins` imaginary parts. */
struct Operands
{
    const float* x[4];
    const float* h[4];
};

// The arrays of one multiply sweep never overlap: the loop may run on vectors.
#if defined(__clang__)
#define ZORV_INDEPENDENT_ITERATIONS _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define ZORV_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#else
#define ZORV_INDEPENDENT_ITERATIONS
#endif

/** y += the sum of x[p] h[p] over `count` partitions and bins [first, last); each imaginary part
    lies `stride` values behind its real part. */
template <int count> void multiplyAdd(const Operands& o, int stride, float* y, int first, int last) noexcept
{
    const float* __restrict xr[count];
    const float* __restrict xi[count];
    const float* __restrict hr[count];
    const float* __restrict hi[count];
    for (int p = 0; p < count; ++p)
    {
        xr[p] = o.x[p];
        xi[p] = o.x[p] + stride;
        hr[p] = o.h[p];
        hi[p] = o.h[p] + stride;
    }
    float* __restrict yr = y;
    float* __restrict yi = y + stride;
    ZORV_INDEPENDENT_ITERATIONS
    for (int b = first; b < last; ++b)
    {
        float re = yr[b], im = yi[b];
        for (int p = 0; p < count; ++p)
        {
            re += xr[p][b] * hr[p][b] - xi[p][b] * hi[p][b];
            im += xr[p][b] * hi[p][b] + xi[p][b] * hr[p][b];
        }
        yr[b] = re;
        yi[b] = im;
    }
}

/** y[i] = sum over k of h[k] x[i + k], tap by tap so that the samples of a block run on vectors.
    Sixteen outputs at a time keep their sums in registers through all the taps instead of reading
    and writing them once per tap; the sums add the same products in the same order. */
void directFilter(const float* __restrict h, int taps, const float* __restrict x, float* __restrict y, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
    {
        __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
        for (int k = 0; k < taps; ++k)
        {
            const __m128 hk = _mm_set1_ps(h[k]);
            const float* xk = x + i + k;
            s0 = _mm_add_ps(s0, _mm_mul_ps(hk, _mm_loadu_ps(xk)));
            s1 = _mm_add_ps(s1, _mm_mul_ps(hk, _mm_loadu_ps(xk + 4)));
            s2 = _mm_add_ps(s2, _mm_mul_ps(hk, _mm_loadu_ps(xk + 8)));
            s3 = _mm_add_ps(s3, _mm_mul_ps(hk, _mm_loadu_ps(xk + 12)));
        }
        _mm_storeu_ps(y + i, s0);
        _mm_storeu_ps(y + i + 4, s1);
        _mm_storeu_ps(y + i + 8, s2);
        _mm_storeu_ps(y + i + 12, s3);
    }
#endif
    std::fill(y + i, y + n, 0.0f);
    for (int k = 0; k < taps; ++k)
        for (int j = i; j < n; ++j)
            y[j] += h[k] * x[j + k];
}

/** The rates at which a response plays at the energy the effects' gains were set for. */
constexpr double lowestLevelRate = 44100.0, highestLevelRate = 48000.0;

/** At most two channels of a response, resampled from its rate to another. */
juce::AudioBuffer<float> resampled(const juce::AudioBuffer<float>& view, double responseRate, double rate)
{
    juce::AudioBuffer<float> response(std::min(view.getNumChannels(), 2), view.getNumSamples());
    for (int c = 0; c < response.getNumChannels(); ++c)
        response.copyFrom(c, 0, view, c, 0, view.getNumSamples());
    if (responseRate == rate)
        return response;
    const double ratio = responseRate / rate;
    juce::MemoryAudioSource source(response, false);
    juce::ResamplingAudioSource resampler(&source, false, response.getNumChannels());
    juce::AudioBuffer<float> out(response.getNumChannels(),
                                 juce::roundToInt(std::max(1.0, response.getNumSamples() / ratio)));
    resampler.setResamplingRatio(ratio);
    resampler.prepareToPlay(out.getNumSamples(), responseRate);
    resampler.getNextAudioBlock(juce::AudioSourceChannelInfo(out));
    return out;
}

/** The energy of the louder channel. */
float loudestEnergy(const juce::AudioBuffer<float>& response)
{
    float energy = 0.0f;
    for (int c = 0; c < response.getNumChannels(); ++c)
    {
        float sum = 0.0f;
        for (int i = 0; i < response.getNumSamples(); ++i)
            sum += response.getSample(c, i) * response.getSample(c, i);
        energy = std::max(energy, sum);
    }
    return energy;
}

void clear(std::vector<float>& v) noexcept
{
    std::fill(v.begin(), v.end(), 0.0f);
}

/** At least `bins` values, a whole number of vectors. Runs of 4 KiB and more, which would meet
    in the same cache sets at a stride of `bins`, are padded to an odd number of cache lines. */
int strideFor(int bins) noexcept
{
    constexpr int vector = 4, line = 16, page = 1024;
    if (bins < page)
        return (bins + vector - 1) / vector * vector;
    const int lines = (bins + line - 1) / line;
    return line * (lines % 2 == 1 ? lines : lines + 1);
}
} // namespace

PartitionedConvolution::PartitionedConvolution(int head, int largest, int growthFactor)
    : headSize(head), largestPartition(largest), growth(growthFactor)
{
}

juce::AudioBuffer<float> PartitionedConvolution::playableResponse(const juce::AudioBuffer<float>& view,
                                                                  double responseRate, double rate)
{
    auto response = resampled(view, responseRate, rate);
    // Resampled to r times its rate, a response sums r times as many samples: r times the pass-band
    // gain, about r times the energy. The gains were set with the energy normalised at 44.1 or 48 kHz;
    // elsewhere the response keeps the pass-band gain it has at the nearest of those rates.
    const double levelRate = std::clamp(rate, lowestLevelRate, highestLevelRate);
    const float energy =
        levelRate == rate ? loudestEnergy(response) : loudestEnergy(resampled(view, responseRate, levelRate));
    if (energy >= 1e-8f)
        response.applyGain(0.125f / std::sqrt(energy) * static_cast<float>(levelRate / rate));
    return response;
}

void PartitionedConvolution::load(const juce::AudioBuffer<float>& response)
{
    responseLength = response.getNumChannels() > 0 ? response.getNumSamples() : 0;
    // Silence in front of the response (a pre-delay) delays the input instead of being convolved:
    // it costs nothing, and the output stays exactly silent until the response begins.
    silence = 0;
    while (silence < responseLength && response.getSample(0, silence) == 0.0f &&
           response.getSample(channelOf(response, 1), silence) == 0.0f)
        ++silence;
    if (silence == responseLength)
        responseLength = silence = 0;
    for (int side = 0; side < 2; ++side)
    {
        head[side].assign(static_cast<size_t>(headSize), 0.0f);
        for (int i = 0; i < std::min(headSize, responseLength - silence); ++i)
            head[side][static_cast<size_t>(headSize - 1 - i)] =
                response.getSample(channelOf(response, side), silence + i);
    }
    levels.clear();
    // The first level starts right behind the head and has no slack; each later one starts at
    // twice its size, where the levels before it end.
    for (int size = headSize, start = headSize; start < responseLength - silence;
         start += levels.back().count * size, size = std::min(growth * size, largestPartition))
    {
        auto& level = levels.emplace_back();
        level.size = size;
        level.start = start;
        level.slack = start - size;
        const int left = (responseLength - silence - start + size - 1) / size;
        const int next = std::min(growth * size, largestPartition);
        level.count = size == largestPartition ? left : std::min(left, (2 * next - start) / size);
        allocateLevel(level);
    }
    spectra =
        levels.empty() ? nullptr : ConvolutionSpectra::obtain(keyOf(response), [&] { return buildSpectra(response); });
    for (size_t i = 0; i < levels.size(); ++i)
    {
        levels[i].fft = spectra->transforms[i].get();
        levels[i].response = spectra->partitions[i].data();
        buildSteps(levels[i]);
    }
    const int longestWindow = levels.empty() ? 0 : 2 * levels.back().size;
    // A whole number of heads: a chunk of input never wraps.
    ringSize = (silence + longestWindow + 2 * headSize + headSize - 1) / headSize * headSize;
    for (auto& r : ring)
        r = std::vector<float>(static_cast<size_t>(ringSize + 2 * headSize),
                               0.0f); // an emptied engine lets go of its ring
    // A sample leaves the ring after ringSize; it reaches the last history slot no later than the
    // pre-delay, the response and a window later, whose job ends within its slack.
    const int largest = levels.empty() ? headSize : levels.back().size;
    quietAfter = static_cast<std::int64_t>(ringSize) + silence + responseLength + 3 * largest;
    reset();
}

void PartitionedConvolution::allocateLevel(Level& level)
{
    const int n = 2 * level.size;
    level.bins = level.size + 1;
    level.stride = strideFor(level.bins);
    level.window.assign(static_cast<size_t>(Level::imaginaryOffset(level.size) + n), 0.0f);
    level.history.assign(static_cast<size_t>(4 * level.stride * level.count), 0.0f);
    level.sum.assign(static_cast<size_t>(4 * level.stride), 0.0f);
    level.out.assign(static_cast<size_t>(4 * level.size), 0.0f);
}

ConvolutionSpectra::Key PartitionedConvolution::keyOf(const juce::AudioBuffer<float>& response) const noexcept
{
    ConvolutionSpectra::Key key { 14695981039346656037ull, responseLength, response.getNumChannels(), headSize,
                                  largestPartition,        growth };
    for (int c = 0; c < response.getNumChannels(); ++c)
        key.hash = ConvolutionSpectra::hashSamples(response.getReadPointer(c), responseLength, key.hash);
    return key;
}

std::unique_ptr<ConvolutionSpectra> PartitionedConvolution::buildSpectra(const juce::AudioBuffer<float>& response)
{
    auto made = std::make_unique<ConvolutionSpectra>();
    for (auto& level : levels)
    {
        const int n = 2 * level.size;
        auto fft = std::make_unique<const StagedFft>(n);
        auto& partitions = made->partitions.emplace_back(static_cast<size_t>(4 * level.stride * level.count), 0.0f);
        for (int p = 0; p < level.count; ++p)
        {
            // The level's own buffers are the scratch: every job's gather overwrites them.
            std::fill_n(level.re(), n, 0.0f);
            std::fill_n(level.im(), n, 0.0f);
            const int from = silence + level.start + p * level.size;
            const int length = std::min(level.size, responseLength - from);
            std::copy_n(response.getReadPointer(channelOf(response, 0), from), length, level.re());
            std::copy_n(response.getReadPointer(channelOf(response, 1), from), length, level.im());
            fft->forward(level.re(), level.im());
            float* spectrum = partitions.data() + 4 * level.stride * p;
            split(level, spectrum);
            // Neither transform scales: the partition's spectrum carries the 1/N (the gaps stay 0).
            juce::FloatVectorOperations::multiply(spectrum, 1.0f / static_cast<float>(n), 4 * level.stride);
        }
        made->transforms.push_back(std::move(fft));
    }
    return made;
}

void PartitionedConvolution::buildSteps(Level& level)
{
    const int n = 2 * level.size;
    float cost = 0.0f;
    const auto add = [&](Step::Kind kind, int a, int b, int c, float work)
    {
        cost += work;
        level.steps.push_back({ kind, a, b, c, cost });
    };
    const int run = std::min(n, runValues);
    const int stages = level.fft->getNumStages();
    const auto addSlices = [&](Step::Kind kind, int stage)
    {
        const bool inverse = kind == Step::inverseSlice;
        const int length = level.fft->getStageLength(stage, inverse);
        const float unitCost = level.fft->getUnitCost(stage, inverse);
        const int slice = std::max(1, static_cast<int>(sliceButterflies / unitCost));
        for (int first = 0; first < length; first += slice)
            add(kind, stage, first, std::min(length, first + slice),
                unitCost * static_cast<float>(std::min(slice, length - first)));
    };
    // The forward transform's groups shrink from stage to stage and the inverse's grow: the stages
    // that fit a run are the forward's last and the inverse's first.
    const auto addRuns = [&](Step::Kind kind, int firstStage, int endStage)
    {
        const bool inverse = kind == Step::inverseRun;
        float cost = 0.0f;
        for (int stage = firstStage; stage < endStage; ++stage)
            cost += level.fft->getUnitCost(stage, inverse) *
                    static_cast<float>(level.fft->getStageLength(stage, inverse)) * static_cast<float>(run) /
                    static_cast<float>(n);
        for (int first = 0; first < n && firstStage < endStage; first += run)
            add(kind, firstStage, endStage, first, cost);
    };
    int firstLocal = stages;
    while (firstLocal > 0 && level.fft->getGroupSize(firstLocal - 1, false) <= run)
        --firstLocal;
    level.steps.clear();
    add(Step::gather, 0, 0, 0, 0.25f * n);
    for (int stage = 0; stage < firstLocal; ++stage)
        addSlices(Step::forwardSlice, stage);
    addRuns(Step::forwardRun, firstLocal, stages);
    add(Step::split, 0, 0, 0, 0.5f * n);
    for (int p = 0; p < level.count; p += partitionsPerSweep)
        for (int first = 0; first < level.bins; first += sliceButterflies / 2)
            add(Step::multiply, p, first, std::min(level.bins, first + sliceButterflies / 2),
                static_cast<float>(std::min(p + partitionsPerSweep, level.count) - p) *
                    static_cast<float>(std::min(sliceButterflies / 2, level.bins - first)));
    add(Step::merge, 0, 0, 0, 0.5f * n);
    addRuns(Step::inverseRun, 0, stages - firstLocal);
    for (int stage = stages - firstLocal; stage < stages; ++stage)
        addSlices(Step::inverseSlice, stage);
    add(Step::scatter, 0, 0, 0, 0.25f * n);
}

void PartitionedConvolution::reset() noexcept
{
    for (auto& r : ring)
        clear(r);
    for (auto& level : levels)
    {
        clear(level.history);
        clear(level.out);
        level.jobStart = -1;
        level.nextStep = level.steps.size();
    }
    now = 0;
    silentRun = 0;
}

// Bins of one side are kept as [re | im] of `bins` values each, DC and Nyquist first, then for each
// block [2^j, 2^(j+1)) of the bit-reversed order the first half of it; the other half holds the
// mirror bins, which for a real signal are conjugates.
//
//   spectrum: [ left re | left im | right re | right im ], each run a stride long
void PartitionedConvolution::split(Level& level, float* spectrum) noexcept
{
    const int n = 2 * level.size, s = level.stride;
    const float* re = level.re();
    const float* im = level.im();
    float *lr = spectrum, *li = spectrum + s, *rr = spectrum + 2 * s, *ri = spectrum + 3 * s;
    for (int p = 0; p < 2; ++p)
    {
        lr[p] = re[p];
        rr[p] = im[p];
        li[p] = ri[p] = 0.0f;
    }
    for (int block = 2; block < n; block *= 2)
    {
        const int half = block / 2, q = half + 1;
        for (int j = 0; j < half; ++j)
        {
            const int p = block + j, m = 2 * block - 1 - j;
            lr[q + j] = 0.5f * (re[p] + re[m]);
            li[q + j] = 0.5f * (im[p] - im[m]);
            rr[q + j] = 0.5f * (im[p] + im[m]);
            ri[q + j] = 0.5f * (re[m] - re[p]);
        }
    }
}

void PartitionedConvolution::merge(Level& level) noexcept
{
    const int n = 2 * level.size, s = level.stride;
    float* re = level.re();
    float* im = level.im();
    const float *lr = level.sum.data(), *li = lr + s, *rr = lr + 2 * s, *ri = lr + 3 * s;
    for (int p = 0; p < 2; ++p)
    {
        re[p] = lr[p];
        im[p] = rr[p];
    }
    for (int block = 2; block < n; block *= 2)
    {
        const int half = block / 2, q = half + 1;
        for (int j = 0; j < half; ++j)
        {
            const int p = block + j, m = 2 * block - 1 - j;
            re[p] = lr[q + j] - ri[q + j];
            im[p] = li[q + j] + rr[q + j];
            re[m] = lr[q + j] + ri[q + j];
            im[m] = rr[q + j] - li[q + j];
        }
    }
}

void PartitionedConvolution::multiply(Level& level, int partition, int first, int last) noexcept
{
    const int k = level.stride;
    // Up to four partitions at a time: the sum is read and written once for all of them.
    const int count = std::min(partitionsPerSweep, level.count - partition);
    for (int side = 0; side < 2; ++side)
    {
        const int at = 2 * side * k;
        Operands o {};
        for (int p = 0; p < count; ++p)
        {
            const int slot =
                static_cast<int>(((level.jobIndex - partition - p) % level.count + level.count) % level.count);
            o.x[p] = level.spectrum(level.history, slot) + at;
            o.h[p] = level.partition(partition + p) + at;
        }
        float* y = level.sum.data() + at;
        if (partition == 0)
            std::fill(y + first, y + last, 0.0f), std::fill(y + k + first, y + k + last, 0.0f);
        switch (count)
        {
        case 1:
            multiplyAdd<1>(o, k, y, first, last);
            break;
        case 2:
            multiplyAdd<2>(o, k, y, first, last);
            break;
        case 3:
            multiplyAdd<3>(o, k, y, first, last);
            break;
        default:
            multiplyAdd<4>(o, k, y, first, last);
            break;
        }
    }
}

int PartitionedConvolution::ringIndex(std::int64_t time) const noexcept
{
    const auto index = static_cast<int>(time % ringSize);
    return index < 0 ? index + ringSize : index;
}

const float* PartitionedConvolution::ringAt(int channel, std::int64_t time) const noexcept
{
    return ring[channel].data() + ringIndex(time);
}

void PartitionedConvolution::runStep(Level& level, const Step& step) noexcept
{
    const int n = 2 * level.size;
    switch (step.kind)
    {
    case Step::gather:
    {
        const int from = ringIndex(level.jobStart - silence - n), first = std::min(n, ringSize - from);
        for (int side = 0; side < 2; ++side)
        {
            float* to = side == 0 ? level.re() : level.im();
            std::copy_n(ring[side].data() + from, first, to);
            std::copy_n(ring[side].data(), n - first, to + first);
        }
        break;
    }
    case Step::forwardSlice:
        level.fft->forwardStage(step.a, step.b, step.c, level.re(), level.im());
        break;
    case Step::forwardRun:
    case Step::inverseRun:
        level.fft->runStages(step.kind == Step::inverseRun, step.a, step.b, step.c, std::min(n, runValues), level.re(),
                             level.im());
        break;
    case Step::split:
        split(level, level.spectrum(level.history, static_cast<int>(level.jobIndex % level.count)));
        break;
    case Step::multiply:
        multiply(level, step.a, step.b, step.c);
        break;
    case Step::merge:
        merge(level);
        break;
    case Step::inverseSlice:
        level.fft->inverseStage(step.a, step.b, step.c, level.re(), level.im());
        break;
    case Step::scatter:
    {
        // Overlap-save: the second half of the window is the level's output.
        float* out = level.out.data() + 2 * level.size * (level.jobIndex & 1);
        std::copy_n(level.re() + level.size, level.size, out);
        std::copy_n(level.im() + level.size, level.size, out + level.size);
        break;
    }
    }
}

void PartitionedConvolution::advance(Level& level, std::int64_t until) noexcept
{
    if (level.jobStart < 0)
        return;
    const float total = level.steps.back().costUntilEnd;
    const float due =
        level.slack == 0 ? total : total * static_cast<float>(until - level.jobStart) / static_cast<float>(level.slack);
    // A step runs once the work before it is due; the last block before the deadline runs the rest.
    while (level.nextStep < level.steps.size() &&
           (due >= total || (level.nextStep == 0 ? 0.0f : level.steps[level.nextStep - 1].costUntilEnd) < due))
        runStep(level, level.steps[level.nextStep++]);
}

void PartitionedConvolution::writeInput(const float* const* input, int numChannels, int offset, int n) noexcept
{
    const int index = ringIndex(now);
    for (int side = 0; side < 2; ++side)
    {
        float* at = ring[side].data() + index;
        if (side < numChannels)
            std::copy_n(input[side] + offset, n, at);
        else
            std::fill_n(at, n, 0.0f);
        if (index < 2 * headSize)
            std::copy_n(at, n, at + ringSize);
    }
}

void PartitionedConvolution::addHead(float* const* output, int numChannels, int offset, int n) noexcept
{
    for (int side = 0; side < numChannels; ++side)
        directFilter(head[side].data(), headSize, ringAt(side, now - silence - headSize + 1), output[side] + offset, n);
}

void PartitionedConvolution::addLevels(float* const* output, int numChannels, int offset, int n) noexcept
{
    for (auto& level : levels)
    {
        const std::int64_t t = now - level.slack;
        if (t < 0)
            continue;
        const std::int64_t job = t / level.size;
        const float* out = level.out.data() + 2 * level.size * (job & 1) + (t - job * level.size);
        for (int side = 0; side < numChannels; ++side)
            juce::FloatVectorOperations::add(output[side] + offset, out + side * level.size, n);
    }
}

void PartitionedConvolution::process(const float* const* input, float* const* output, int numChannels,
                                     int numSamples) noexcept
{
    if (responseLength == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::clear(output[c], numSamples);
        return;
    }
    if (staysQuiet(input, numChannels, numSamples))
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::clear(output[c], numSamples);
        now += numSamples;
        return;
    }
    // Chunks never cross a multiple of the head size, where levels start their jobs.
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min(numSamples - done, headSize - static_cast<int>(now % headSize));
        writeInput(input, numChannels, done, n);
        for (auto& level : levels)
            if (now % level.size == 0)
            {
                advance(level, level.jobStart + level.slack); // finishes a late job (never expected)
                level.jobStart = now;
                level.jobIndex = now / level.size;
                level.nextStep = 0;
            }
        for (auto& level : levels)
            advance(level, now + n);
        addHead(output, numChannels, done, n);
        addLevels(output, numChannels, done, n);
        now += n;
        done += n;
    }
}

bool PartitionedConvolution::staysQuiet(const float* const* input, int numChannels, int numSamples) noexcept
{
    int last = -1;
    for (int c = 0; c < numChannels; ++c)
        for (int i = numSamples - 1; i > last; --i)
            if (input[c][i] != 0.0f)
            {
                last = i;
                break;
            }
    if (last >= 0)
    {
        silentRun = numSamples - 1 - last;
        return false;
    }
    const bool quiet = silentRun >= quietAfter;
    silentRun += numSamples;
    return quiet;
}
